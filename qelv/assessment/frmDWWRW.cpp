/*
 * Edits which pollutants, at which outlet, each enterprise discharges. The upper grid browses the
 * register (dw) and the lower grid the related assignment rows (dwwrw), both drawn through one
 * parent/child recordset pair on the enterprise file. A row's button column opens a hidden list of
 * the pollutant file's entries, and clicking an entry writes it into the current assignment row or
 * a new one. Every assignment write passes a row check that refuses discharge-table name
 * collisions. The create-database command writes any pending edit and builds the discharge
 * template; closing also writes pending edits and asks whether data changed.
 */
#include "qelv/assessment/frmDWWRW.h"

#include "platform/db/error.h"
#include "platform/error/error.h"
#include "platform/settings/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/field_text.h"
#include "platform/ui/fixed_dialog.h"
#include "platform/ui/twips.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/core/key_preview.h"
#include "qelv/core/navigation.h"
#include "qelv/core/typed_keys.h"
#include "qelv/domain/data_files.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Layout is in twips; barHeight is the height of the record bars and of their picture buttons.
constexpr int barHeight = 300;
constexpr int clientWidth = 9600;
constexpr int clientHeight = 7200;

// Picture buttons take barHeight as their height so that they line up with the record bars.
QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, int left, int top)
{
    return ui::pictureButton(parent, name, picture, left, top, barHeight);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width = 1095)
{
    return ui::commandButton(parent, name, left, top, width, 375, caption);
}

} // namespace

frmDWWRW::frmDWWRW(QWidget* owner)
    : Form(owner)
{
    ui::setUpFixedDialog(this,
                         {.formName = formName,
                          .caption = QStringLiteral("排污单位排放污染物"),
                          .clientWidth = clientWidth,
                          .clientHeight = clientHeight,
                          .modal = true});

    DataGrid1Caption = ui::control<QLabel>(this, "DataGrid1Caption", 120, 60, 4500, 255, QStringLiteral("排污单位"));
    DataGrid1 = ui::control<ui::DataGrid>(this, "DataGrid1", 120, 315, 4500, 2640);
    // The enterprise grid takes no edits; it only selects the enterprise whose assignments the
    // lower grid shows.
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    enterpriseModel_ = new ui::RecordsetModel(this);
    enterpriseModel_->setColumns({{QStringLiteral("DanWeiBianHao"), QStringLiteral("单位编号"), 1200},
                                  {QStringLiteral("DanWeiQuangCheng"), QStringLiteral("单位全称 "), 2800}});

    Command4 = pictureButton(this, "Command4", QStyle::SP_MediaSkipBackward, 120, 3015);
    Command5 = pictureButton(this, "Command5", QStyle::SP_MediaSeekBackward, 465, 3015);
    Label1 = ui::control<QLabel>(this, "Label1", 870, 3015, 3000, barHeight);
    Command6 = pictureButton(this, "Command6", QStyle::SP_MediaSeekForward, 3930, 3015);
    Command7 = pictureButton(this, "Command7", QStyle::SP_MediaSkipForward, 4275, 3015);

    grdDataGridCaption =
        ui::control<QLabel>(this, "grdDataGridCaption", 120, 3390, 7500, 255, QStringLiteral("单位污染物"));
    grdDataGrid = ui::control<ui::DataGrid>(this, "grdDataGrid", 120, 3645, 7500, 2640);
    assignmentModel_ = new ui::RecordsetModel(this);
    assignmentModel_->setColumns({{QStringLiteral("WuRanWuBianHao"), QStringLiteral("污染物编号"), 1300},
                                  {QStringLiteral("WuRanWuMingCheng"), QStringLiteral("污染物名称 "), 2200},
                                  {QStringLiteral("LeiXing"), QStringLiteral("污染物类型"), 1100},
                                  {QStringLiteral("PaiWuKou"), QStringLiteral("排污口"), 900},
                                  {QStringLiteral("FenLei"), QStringLiteral("分类"), 900}});
    // The assignment grid offers an empty new row; the row adder installed in Form_Load, only when
    // enterprises exist, supplies the record for it.
    assignmentModel_->setNewRowOffered(true);
    assignmentModel_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
    typedKeys::guardKeyColumns(*assignmentModel_);
    // Column 0, the pollutant number, carries the button that opens the pollutant list.
    grdDataGrid->setButtonColumns({0});

    Command1 = button(this, "Command1", QStringLiteral("删除"), 7800, 3645);
    Command2 = button(this, "Command2", QStringLiteral("关闭"), 7800, 4125);
    Command3 = button(this, "Command3", QStringLiteral("创建数据库"), 7800, 4605, 1455);

    // The pollutant list floats over the right part of the form, starts hidden, and is shown only
    // while a pick is made.
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ui::placeTwips(ListView1, 4740, 315, 4740, 3000);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("污染物编号"), QStringLiteral("污染物全称"),
                                QStringLiteral("污染物类型"), QStringLiteral("分类")});
    ListView1->hide();

    // cmdClose sits just above the status bar: 7200 - 2 × 300 - 75 = 6525 twips from the top.
    cmdClose = button(this, "cmdClose", QStringLiteral("关闭(&C)"), 4675, clientHeight - 2 * barHeight - 75);
    picStatBox = new QWidget(this);
    picStatBox->setObjectName(QStringLiteral("picStatBox"));
    ui::placeTwips(picStatBox, 0, clientHeight - barHeight, clientWidth, barHeight);
    cmdFirst = pictureButton(picStatBox, "cmdFirst", QStyle::SP_MediaSkipBackward, 0, 0);
    cmdPrevious = pictureButton(picStatBox, "cmdPrevious", QStyle::SP_MediaSeekBackward, 345, 0);
    lblStatus = ui::control<QLabel>(picStatBox, "lblStatus", 690, 0, 3360, barHeight);
    cmdNext = pictureButton(picStatBox, "cmdNext", QStyle::SP_MediaSeekForward, 4200, 0);
    cmdLast = pictureButton(picStatBox, "cmdLast", QStyle::SP_MediaSkipForward, 4545, 0);

    connect(Command1, &QPushButton::clicked, this, &frmDWWRW::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDWWRW::Command2_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmDWWRW::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmDWWRW::Command3_Click);
    // Each navigation action has two buttons, one under the enterprise grid and one in the status
    // bar, both wired to the same slot.
    for (auto [b, slot] :
         {std::pair{Command4, &frmDWWRW::Command4_Click}, std::pair{cmdFirst, &frmDWWRW::Command4_Click},
          std::pair{Command5, &frmDWWRW::Command5_Click}, std::pair{cmdPrevious, &frmDWWRW::Command5_Click},
          std::pair{Command6, &frmDWWRW::Command6_Click}, std::pair{cmdNext, &frmDWWRW::Command6_Click},
          std::pair{Command7, &frmDWWRW::Command7_Click}, std::pair{cmdLast, &frmDWWRW::Command7_Click}})
        connect(b, &QPushButton::clicked, this, slot);
    // The button signal's column is ignored, since only column 0 has a button.
    connect(grdDataGrid, &ui::DataGrid::buttonClick, this, [this](int) { ShowPollutantPicker(); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { PickPollutantForRow(); });

    keys_ = new KeyPreview(this, [this](QObject* receiver, int key, Qt::KeyboardModifiers shift) {
        // The keys of the pollutant list choose in the list.
        auto* w = qobject_cast<QWidget*>(receiver);
        if (w && (w == ListView1 || ListView1->isAncestorOf(w)))
            return false;
        return Form_KeyDown(key, shift);
    });
    ui::centreOnScreen(this);
    Form_Load();
}

// After unloadOnce, the grids are cut from the models and the models from the recordsets. pair_
// and the connections are members destroyed right after this body, while the models, as child
// objects, live on until the base destructor, so they must no longer point at the recordsets by
// then.
frmDWWRW::~frmDWWRW()
{
    delete keys_;
    unloadOnce();
    grdDataGrid->setRecordsetModel(nullptr);
    DataGrid1->setRecordsetModel(nullptr);
    assignmentModel_->setRecordset(nullptr);
    enterpriseModel_->setRecordset(nullptr);
}

void frmDWWRW::Form_Load()
{
    try {
        // The row check installed below queries through this same connection.
        conn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        pair_ = std::make_unique<db::RelatedRecordsets>(*conn_,
                                                        db::Relation{.parentSql = QStringLiteral("select * from dw"),
                                                                     .childSql = QStringLiteral("select * from dwwrw "),
                                                                     .parentKey = QStringLiteral("DanWeiBianHao"),
                                                                     .childKey = QStringLiteral("DanWeiBianHao")});
        pair_->setErrorHandler([this](const std::exception& e) { ui::showError(e, this); });
        // An assignment whose discharge table would have another's name is refused before it is
        // written, picked or typed.
        db::Recordset& child = pair_->child();
        // The field positions are looked up once; if any of the four is missing from dwwrw, no row
        // check is installed at all.
        const int id = child.fieldIndex(QStringLiteral("ID"));
        const int enterprise = child.fieldIndex(QStringLiteral("DanWeiBianHao"));
        const int pollutant = child.fieldIndex(QStringLiteral("WuRanWuBianHao"));
        const int outlet = child.fieldIndex(QStringLiteral("PaiWuKou"));
        if (id >= 0 && enterprise >= 0 && pollutant >= 0 && outlet >= 0)
            child.setRowCheck([this, id, enterprise, pollutant, outlet](const QVariantList& values, bool added) {
                // A row being added has no ID yet, so Null is passed and no stored row is
                // excluded; an existing row passes its own ID so that it is not matched against
                // itself.
                discharge::refuseSharedTable(
                    *conn_,
                    discharge::assignmentOf(values.value(enterprise), values.value(pollutant), values.value(outlet)),
                    added ? QVariant() : values.value(id));
            });
        connect(&pair_->parent(), &db::Recordset::moveComplete, this, [this] { adoPrimaryRS_MoveComplete(); });
        enterpriseModel_->setRecordset(&pair_->parent());
        DataGrid1->setRecordsetModel(enterpriseModel_);
        // With no enterprise, the assignment grid gets neither a model nor a row adder, so nothing
        // can be added; the pollutant list is still loaded below.
        if (pair_->parent().recordCount() > 0) {
            assignmentModel_->setRowAdder([this] { pair_->addChild(); });
            assignmentModel_->setRecordset(&pair_->child());
            grdDataGrid->setRecordsetModel(assignmentModel_);
            // Sets the captions for the current enterprise now, since otherwise they change only
            // when the parent moves.
            adoPrimaryRS_MoveComplete();
        } else {
            ui::msgBox(QStringLiteral("请先输入单位!"), ui::Buttons::Ok, ui::Icon::None,
                       QString::fromUtf8(ui::appTitle), this);
        }

        wrwConn_ = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
        auto list = wrwConn_->openRecordset(QStringLiteral("Select * from wrw order by WuRanWuBianHao "), {},
                                            db::LockType::ReadOnly);
        // With no pollutants the list stays empty, so the picker offers nothing to choose.
        if (list->recordCount() == 0) {
            ui::msgBox(QStringLiteral("请先输入污染物!"), ui::Buttons::Ok, ui::Icon::None,
                       QString::fromUtf8(ui::appTitle), this);
            return;
        }
        // Items follow pollutant-number order, and column 0 holds the number that a pick copies
        // into WuRanWuBianHao.
        for (; !list->isEOF(); list->moveNext()) {
            auto* item = new QTreeWidgetItem(ListView1);
            item->setText(0, ui::fieldText(list->value(QStringLiteral("WuRanWuBianHao"))));
            item->setText(1, ui::fieldText(list->value(QStringLiteral("MingCheng"))));
            item->setText(2, ui::fieldText(list->value(QStringLiteral("LeiXing"))));
            item->setText(3, ui::fieldText(list->value(QStringLiteral("FenLei"))));
        }
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

QString frmDWWRW::assignmentCaption() const
{
    return grdDataGridCaption->text();
}

void frmDWWRW::adoPrimaryRS_MoveComplete()
{
    try {
        db::Recordset& rs = pair_->parent();
        // Without a current enterprise (position zero or below) the captions keep their last text.
        if (rs.absolutePosition() <= 0)
            return;
        const QVariant name = rs.value(QStringLiteral("DanWeiQuangCheng"));
        // A Null full name is reported as an error and leaves both captions unchanged.
        if (name.isNull())
            throw platform::Error(QStringLiteral("无效使用 Null"));
        Label1->setText(name.toString());
        grdDataGridCaption->setText(name.toString() + QStringLiteral("污染物种类"));
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmDWWRW::writePendingAssignment()
{
    // The grid's pending cell edit goes into the recordset first; then a row still in edit or add
    // mode is written, which runs the row check and can throw SharedTable.
    grdDataGrid->commitEdit();
    if (!pair_)
        return;
    db::Recordset& rs = pair_->child();
    if (rs.editMode() != db::EditMode::None)
        rs.update();
}

void frmDWWRW::ShowPollutantPicker()
{
    ListView1->show();
    ListView1->raise();
    ListView1->setFocus();
}

void frmDWWRW::PickPollutantForRow()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    const QString s = item ? item->text(0) : QString();
    // An empty selection writes nothing, but the list is still hidden below.
    if (!s.isEmpty()) {
        db::Recordset* rs = nullptr;
        try {
            grdDataGrid->commitEdit();
            if (!pair_ || !grdDataGrid->recordsetModel())
                throw platform::Refusal(QString::fromUtf8(db::messages::noCurrentRecord));
            rs = &pair_->child();
            // On the new row the cursor is past the last record, so a child row is added under the
            // current enterprise to receive the pick.
            if (rs->isEOF())
                pair_->addChild();
            // Empty list text is written as Null.
            auto numberOrNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
            const QVariant current = rs->value(QStringLiteral("WuRanWuBianHao"));
            // A different pollutant replaces the number, the copied name, type and class, and
            // resets the outlet to 1.
            if (current.isNull() || current.toString() != s) {
                rs->setValue(QStringLiteral("WuRanWuBianHao"), s);
                rs->setValue(QStringLiteral("WuRanWuMingCheng"), numberOrNull(item->text(1)));
                rs->setValue(QStringLiteral("LeiXing"), numberOrNull(item->text(2)));
                rs->setValue(QStringLiteral("PaiWuKou"), 1);
                rs->setValue(QStringLiteral("FenLei"), numberOrNull(item->text(3)));
                rs->update();
            } else {
                // Picking the same pollutant again only refreshes the copied fields that differ
                // and puts the outlet back to 1; update runs only if something changed, so an
                // identical pick writes nothing.
                bool changed = false;
                const std::pair<const char*, int> copies[] = {{"WuRanWuMingCheng", 1}, {"LeiXing", 2}, {"FenLei", 3}};
                for (const auto& [name, column] : copies) {
                    const QString field = QString::fromLatin1(name);
                    const QString picked = item->text(column);
                    if (ui::fieldText(rs->value(field)) != picked) {
                        rs->setValue(field, numberOrNull(picked));
                        changed = true;
                    }
                }
                const QVariant outlet = rs->value(QStringLiteral("PaiWuKou"));
                if (outlet.isNull() || outlet.toLongLong() != 1) {
                    rs->setValue(QStringLiteral("PaiWuKou"), 1);
                    changed = true;
                }
                if (changed)
                    rs->update();
            }
        } catch (const std::exception& e) {
            // The grid shows what the file holds, not a pick that was refused.
            if (rs) {
                try {
                    rs->cancelUpdate();
                } catch (const std::exception&) {
                    // The pick's own failure is the one to show.
                    platform::warnDropped("enterprise pollutants: cancelling a refused pick");
                }
            }
            ui::showError(e, this);
        }
    }
    ListView1->hide();
}

void frmDWWRW::Command1_Click()
{
    if (!pair_ || !grdDataGrid->recordsetModel())
        return;
    db::Recordset& rs = pair_->child();
    // An empty grid, or the empty new row, has nothing to delete.
    if (rs.recordCount() == 0 || rs.currentIndex() < 0)
        return;
    try {
        grdDataGrid->discardEdit();
        // A row still being added has no stored record to delete, so its addition is cancelled
        // instead.
        if (rs.editMode() == db::EditMode::Add)
            rs.cancelUpdate();
        else
            rs.deleteCurrent();
        if (rs.recordCount() == 0)
            return;
        // After a delete the cursor moves on to the next row, or back to the last one when the
        // deleted row was at the end.
        if (!rs.isEOF())
            rs.moveNext();
        if (rs.isEOF())
            rs.moveLast();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmDWWRW::Command2_Click()
{
    close();
}

void frmDWWRW::Command3_Click()
{
    try {
        // The pending assignment is written first so that the build reads it; a refused row stops
        // the command before the build starts.
        writePendingAssignment();
        if (!conn_ || !wrwConn_)
            throw platform::Refusal(QString::fromUtf8(db::messages::closed));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor however the block ends, including when buildTemplate
        // throws BuildError.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        discharge::buildTemplate(*conn_, *wrwConn_);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

// Moves the grid's pending edit into the recordset before the enterprise moves; if that throws,
// the error is shown and the move is skipped.
void frmDWWRW::navigate(void (*move)(db::Recordset&))
{
    if (!pair_)
        return;
    try {
        grdDataGrid->commitEdit();
        move(pair_->parent());
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
}

void frmDWWRW::Command4_Click()
{
    navigate([](db::Recordset& rs) { rs.moveFirst(); });
}

void frmDWWRW::Command5_Click()
{
    navigate(navigation::movePreviousOrBeep);
}

void frmDWWRW::Command6_Click()
{
    navigate(navigation::moveNextOrBeep);
}

void frmDWWRW::Command7_Click()
{
    navigate([](db::Recordset& rs) { rs.moveLast(); });
}

bool frmDWWRW::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    // While a cell is being edited, every key goes to the editor, so the navigation keys are off.
    if (grdDataGrid->isEditing())
        return false;
    return navigation::runKey({.close = [this] { Command2_Click(); },
                               .first = [this] { Command4_Click(); },
                               .previous = [this] { Command5_Click(); },
                               .next = [this] { Command6_Click(); },
                               .last = [this] { Command7_Click(); }},
                              keyCode, shift);
}

void frmDWWRW::Form_Resize()
{
    // Refits the status label and the right-hand record buttons to the new width.
    navigation::fitRecordBar(this, 1500, lblStatus, cmdNext, cmdLast);
}

void frmDWWRW::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Form_Resize();
}

void frmDWWRW::Form_Unload()
{
    // Every override cursor still set is restored, however many were pushed.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    try {
        writePendingAssignment();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
    // The question is asked even when writing the pending row failed; only a yes sets
    // ModifyDataDWWRW to 1, and a no leaves the setting as it was.
    if (ui::askYesNo(QStringLiteral("有没有改变数据?改变单击是,没有单击否!"), QString::fromUtf8(ui::appTitle), this)) {
        try {
            settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("1"));
        } catch (const std::exception& e) {
            ui::showError(e, this);
        }
    }
}
