/*
 * Backs the layout design windows. It provides a scrolling canvas that shows a chosen picture with
 * up to boxCount numbered text boxes placed on it from a layout table, helpers for the grid that
 * edits that table, and a reader for numeric setting boxes. A picture is read into a hidden label
 * first and copied to the shown one only by fitToImage(), which also records that there is a size
 * to save. placeBoxes() walks every row, refuses any row it cannot place, and writes corrected
 * Width and Height values back. The picker helpers drop a list under the grid's current cell and
 * write the chosen text into it.
 */
#include "qelv/core/layout_canvas.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/settings/settings.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <cmath>

namespace layoutDesign {

namespace {

// Matches the field case-insensitively against the grid's fields, so messages name a column by its
// caption; an unknown field is named as it is.
QString captionOf(const QList<ui::GridColumn>& columns, const QString& field)
{
    for (const ui::GridColumn& c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.caption;
    return field;
}

// Align codes: 1 is right, 2 is centred, anything else is left. placeBoxes lets only 0 to 2
// through.
Qt::Alignment alignmentOf(int align)
{
    switch (align) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// Stored positions are hundredths of a millimetre: 2500 becomes 25 mm, then twips through
// boxTwipsPerMm.
double toTwips(double hundredths)
{
    return hundredths / 100 * boxTwipsPerMm;
}

// The picture's size goes back to hundredths through pictureTwipsPerMm, not through the boxes'
// factor.
double pictureHundredths(double twips)
{
    return convert::fifteenDigits(twips / pictureTwipsPerMm * 100);
}

LayoutCanvas::LayoutCanvas(QWidget* window, const char* pictureName)
    : QScrollArea(window)
{
    // Not resizable: picture_ keeps the picture's own size, and the area scrolls when that size is
    // larger than the view.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Dark);
    picture_ = new QLabel;
    picture_->setObjectName(QString::fromLatin1(pictureName));
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setAutoFillBackground(true);
    // Zero size until a picture is fitted, so nothing shows before then.
    picture_->resize(0, 0);
    setWidget(picture_);

    // Image1 only holds the picture as loaded; the area shows it.
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->hide();

    // The boxes are children of picture_, so they scroll with it. They stay hidden until
    // placeBoxes() shows the ones a row names.
    for (int i = 0; i < boxCount; ++i) {
        auto* box = new QLineEdit(picture_);
        box->setObjectName(QStringLiteral("Text1%1").arg(i));
        // Flat, with a single-line border.
        box->setFrame(false);
        box->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; background: white; padding: 0px; }"));
        box->setText(QString::number(i));
        box->hide();
        boxes_ << box;
    }
}

void LayoutCanvas::loadPicture(const QString& path)
{
    // The same resolved name is both tested and read, while messages quote the path as it was
    // given.
    const QString file = files::resolve(path);
    if (!files::exists(file))
        throw files::Error(QStringLiteral("文件未找到：%1").arg(path));
    QImageReader reader(file);
    const QImage read = reader.read();
    if (read.isNull())
        throw files::Error(QStringLiteral("无法读取图片：%1（%2）").arg(path, reader.errorString()));
    // Only the hidden label changes here; the visible picture waits for fitToImage().
    image_->setPixmap(QPixmap::fromImage(read));
    image_->resize(read.size());
}

void LayoutCanvas::fitToImage()
{
    // Sets fitted_, so that from now on savePaperRow() also writes the picture's size.
    picture_->setPixmap(image_->pixmap());
    picture_->resize(image_->size());
    fitted_ = true;
}

void LayoutCanvas::showSavedPicture(const QString& setting, const QString& defaultFile)
{
    // Without a saved setting, the default file under the program's pic folder is used. A failing
    // load throws before fitToImage(), so the old picture stays.
    loadPicture(settings::get(setting, files::appPath() + QStringLiteral("/pic/") + defaultFile));
    fitToImage();
}

void LayoutCanvas::chooseAnotherPicture(const QString& setting, QWidget* parent)
{
    const QString chosen = ui::openFileName(QStringLiteral("打开图片"), parent);
    // Cancelling the dialog changes nothing.
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    loadPicture(path);
    fitToImage();
    // Saved only after the picture has loaded, because loadPicture throws first on a bad file, so
    // a bad file is never remembered.
    settings::save(setting, path);
}

void LayoutCanvas::savePaperRow(db::Connection& layoutFile, const QString& table, double paperWidth, double paperHeight,
                                double gap) const
{
    const QString name = db::quoteIdentifier(table);
    if (fitted_)
        layoutFile.execute(QStringLiteral("Update %1 Set PaperWidth = ?, Paperheigth = ?, PictureWidth = ?, "
                                          "PictureHeigth = ?, JianXi = ?")
                               .arg(name),
                           {paperWidth, paperHeight, pictureHundredths(pictureWidthTwips()),
                            pictureHundredths(pictureHeightTwips()), gap});
    else
        // Without a picture there is no size to save: the row keeps the one it has.
        layoutFile.execute(QStringLiteral("Update %1 Set PaperWidth = ?, Paperheigth = ?, JianXi = ?").arg(name),
                           {paperWidth, paperHeight, gap});
}

double LayoutCanvas::pictureWidthTwips() const
{
    // The shown picture's pixel size in twips, which savePaperRow turns into hundredths through
    // pictureHundredths.
    return ui::twips(picture_->width());
}

double LayoutCanvas::pictureHeightTwips() const
{
    return ui::twips(picture_->height());
}

void LayoutCanvas::placeBoxes(db::Recordset& rows, const QList<ui::GridColumn>& columns)
{
    if (rows.recordCount() == 0)
        return;
    // The current row is bookmarked and returned to at the end only when absolutePosition() is
    // above zero; otherwise the walk leaves the recordset at its end.
    const bool onRow = rows.absolutePosition() > 0;
    const db::Bookmark start = onRow ? rows.bookmark() : 0;
    rows.moveFirst();
    // All boxes are hidden first, so a box that no row names stays hidden.
    for (QLineEdit* box : boxes_)
        box->hide();
    const QString idField = QStringLiteral("ID");
    for (; !rows.isEOF(); rows.moveNext()) {
        const QVariant idValue = rows.value(idField);
        if (idValue.isNull())
            throw platform::Refusal(QStringLiteral("有一行没有“%1”，无法放置。").arg(captionOf(columns, idField)));
        // A value that toInt16 rejects leaves id at -1, so it meets the same range refusal as a
        // value such as boxCount itself.
        const double idNumber = convert::toDouble(idValue);
        int id = -1;
        try {
            id = convert::toInt16(idNumber);
        } catch (const convert::Error&) {
        }
        if (id < 0 || id >= boxCount)
            throw platform::Refusal(QStringLiteral("“%1”为 %2 的行无法放置：“%1”必须在 0 到 %3 之间。")
                                        .arg(captionOf(columns, idField), convert::plainNumber(idNumber))
                                        .arg(boxCount - 1));
        // Reads a field that must have a value; otherwise it refuses the row, naming the row's ID
        // and the field's caption.
        auto required = [&](const char* name) {
            const QString field = QString::fromLatin1(name);
            const QVariant v = rows.value(field);
            if (v.isNull())
                throw platform::Refusal(QStringLiteral("“%1”为 %2 的行没有“%3”，无法放置。")
                                            .arg(captionOf(columns, idField))
                                            .arg(id)
                                            .arg(captionOf(columns, field)));
            return convert::toDouble(v);
        };
        QLineEdit* box = boxes_[id];
        const double left = toTwips(required("Left"));
        const double top = toTwips(required("Top"));
        const QVariant width = rows.value(QStringLiteral("Width"));
        // A missing or too small Width is raised to smallestWidth and written to the row before
        // placing, and the box then reads the corrected value back.
        if (width.isNull() || convert::toDouble(width) < smallestWidth) {
            rows.setValue(QStringLiteral("Width"), smallestWidth);
            rows.update();
        }
        const double height = required("Height");
        const double alignValue = required("Align");
        const int align = static_cast<int>(alignValue);
        // Align must be a whole number from 0 to 2: 1.5 fails the first test, and 3 fails the
        // range test.
        if (alignValue != align || align < 0 || align > 2)
            throw platform::Refusal(QStringLiteral("“%1”为 %2 的行的“%3”必须是 0、1 或 2。")
                                        .arg(captionOf(columns, idField))
                                        .arg(id)
                                        .arg(captionOf(columns, QStringLiteral("Align"))));

        const double asked = toTwips(height);
        ui::placeTwips(box, left, top, toTwips(convert::toDouble(rows.value(QStringLiteral("Width")))), asked);
        // The box takes whole pixels; the row keeps the height it really has.
        const double taken = ui::twips(box->height());
        // When the whole-pixel box differs from the truncated twips asked for, Height is stored
        // back in hundredths from the twips actually taken.
        if (taken != std::trunc(asked)) {
            rows.setValue(QStringLiteral("Height"), taken * 100 / boxTwipsPerMm);
            rows.update();
        }
        const QVariant fontSize = rows.value(QStringLiteral("FontSize"));
        // A missing, zero or negative FontSize keeps the box's current font.
        if (!fontSize.isNull() && convert::toDouble(fontSize) > 0) {
            QFont font = box->font();
            font.setPointSizeF(convert::toDouble(fontSize));
            box->setFont(font);
        }
        box->setText(QString::number(id));
        box->setAlignment(alignmentOf(align));
        box->show();
    }
    if (onRow)
        rows.setBookmark(start);
}

void writeGridEdit(ui::DataGrid& grid, db::Recordset* rows)
{
    // Commits the grid's pending edit first, then updates the recordset only if it is still
    // editing; with a null rows pointer it only commits.
    grid.commitEdit();
    if (rows && rows->editMode() != db::EditMode::None)
        rows->update();
}

QListWidget* makePicker(QWidget* window, const char* name, const QStringList& items, double heightTwips)
{
    auto* list = new QListWidget(window);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    list->setStyleSheet(QStringLiteral("QListWidget { background-color: rgb(192, 192, 255); }"));
    list->setCursor(Qt::PointingHandCursor);
    // Only the height is set here; dropPicker sets the width when the list is shown.
    list->resize(list->width(), ui::px(heightTwips));
    list->hide();
    return list;
}

void dropPicker(QListWidget* list, const ui::DataGrid& grid, int column)
{
    // The distance from one row to the next, grid line included.
    const double rowHeight = grid.rowHeightTwips() + (grid.showGrid() ? ui::twipsPerPixel : 0);
    // A negative visibleRow counts as row 0. The list goes one row below it: with a rowHeight of
    // 240 and row 0, its top is 240 + columnTop() + 60.
    const int row = qMax(0, grid.visibleRow());
    ui::placeTwips(list, grid.columnLeft(column) + 30, rowHeight * (row + 1) + grid.columnTop() + 60,
                   grid.columnWidthTwips(column), ui::twips(list->height()));
    list->show();
    list->raise();
    // Focus moves to the list so that keyboard choices go to it.
    list->setFocus();
}

void choosePicked(QListWidget* list, ui::DataGrid& grid, int column)
{
    QListWidgetItem* item = list->currentItem();
    // Without a current item, nothing is written and the list stays shown.
    if (!item)
        return;
    grid.setText(column, item->text());
    list->hide();
}

std::optional<QList<double>> readNumberBoxes(const QList<NumberBox>& boxes, QString* problem)
{
    QList<double> values;
    for (const NumberBox& b : boxes) {
        const QString text = b.box->text();
        // A non-numeric text counts as 0 so the rule checks can run, but fits stays false and the
        // box is refused.
        bool fits = convert::isNumeric(text);
        const double value = fits ? convert::toDouble(text) : 0;
        QString why;
        switch (b.rule) {
        case NumberBox::Number:
            why = QStringLiteral("“%1”必须是数字。").arg(b.caption);
            break;
        case NumberBox::AboveZero:
            fits = fits && value > 0;
            why = QStringLiteral("“%1”必须是大于 0 的数字。").arg(b.caption);
            break;
        case NumberBox::SixteenBit:
            try {
                // toInt16 is called only to see whether it throws: 40000 fails, while the double
                // value itself is what gets kept.
                if (fits)
                    convert::toInt16(value);
            } catch (const convert::Error&) {
                fits = false;
            }
            why = QStringLiteral("“%1”必须是 -32768 到 32767 之间的数字。").arg(b.caption);
            break;
        }
        // Stops at the first failing box in list order and sets problem only when a pointer was
        // given; no values are returned then.
        if (!fits) {
            if (problem)
                *problem = why;
            return std::nullopt;
        }
        values << value;
    }
    return values;
}

} // namespace layoutDesign
