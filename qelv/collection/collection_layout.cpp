/*
 * Reads a collection print layout from a layout file: fields and labels come from wt, each kind
 * ordered by id, and the paper from the first row of wtPaperSize. The file turns the paper's
 * hundredths of a millimetre into twips, scaled from picture units to paper, and places each item
 * by that scale. layoutProblems gathers every reason the layout cannot print rather than stopping
 * at the first. It checks exactly the values that paperScale and gapOf later divide by or convert.
 */
#include "qelv/collection/collection_layout.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QSet>

namespace collection {

namespace {

// A Null column reads as 0, so a missing size, font size, ID or alignment becomes 0 rather than
// failing the read.
double orZero(const QVariant& v)
{
    return v.isNull() ? 0.0 : convert::toDouble(v);
}

// The kind is matched against ZiDuanBiaoQian. Name stays a QVariant, so a Null name is still seen
// as Null by layoutProblems.
QList<LayoutItem> itemsOf(db::Connection& layoutFile, const QString& kind)
{
    QList<LayoutItem> items;
    auto rs = layoutFile.openRecordset(QStringLiteral("Select * from wt where ZiDuanBiaoQian = ? order by id asc"),
                                       {kind}, db::LockType::ReadOnly);
    for (; !rs->isEOF(); rs->moveNext()) {
        LayoutItem item;
        item.id = convert::toInt32(orZero(rs->value(QStringLiteral("ID"))));
        item.name = rs->value(QStringLiteral("Name"));
        item.left = orZero(rs->value(QStringLiteral("Left")));
        item.top = orZero(rs->value(QStringLiteral("Top")));
        item.width = orZero(rs->value(QStringLiteral("Width")));
        item.height = orZero(rs->value(QStringLiteral("Height")));
        item.fontSize = orZero(rs->value(QStringLiteral("FontSize")));
        item.align = convert::toInt32(orZero(rs->value(QStringLiteral("Align"))));
        items << item;
    }
    return items;
}

// The paper control's value of a paper size: tenths of a millimetre in 16 bits.
bool controlTakes(double hundredths)
{
    // The size is held in hundredths of a millimetre, and dividing by 10 gives the control's
    // tenths. 21000 (210 mm) becomes 2100 and fits, while 400000 becomes 40000, which is past
    // 32767, so toInt16 throws.
    try {
        convert::toInt16(hundredths / 10);
        return true;
    } catch (const convert::Error&) {
        return false;
    }
}

} // namespace

CollectionLayout CollectionLayout::read(db::Connection& layoutFile)
{
    CollectionLayout layout;
    layout.fields = itemsOf(layoutFile, QStringLiteral("字段"));
    layout.labels = itemsOf(layoutFile, QStringLiteral("标签"));
    auto paper = layoutFile.openRecordset(QStringLiteral("Select * from wtPaperSize"), {}, db::LockType::ReadOnly);
    // A wtPaperSize with no rows leaves paper empty, and layoutProblems reports that. Only the
    // first row is read.
    if (!paper->isEOF())
        layout.paper = LayoutPaper{
            orZero(paper->value(QStringLiteral("PaperWidth"))), orZero(paper->value(QStringLiteral("Paperheigth"))),
            orZero(paper->value(QStringLiteral("PictureWidth"))), orZero(paper->value(QStringLiteral("PictureHeigth"))),
            paper->value(QStringLiteral("JianXi"))};
    return layout;
}

// A Null gap is refused in the same way as an out-of-range gap: both throw convert::Error, which
// layoutProblems catches to report the gap.
int gapOf(const LayoutPaper& paper)
{
    if (paper.gap.isNull())
        throw convert::Error(QStringLiteral("无效使用 Null"));
    return convert::toInt16(convert::toDouble(paper.gap));
}

// The gap is read only for single sheets, so a continuous-paper layout with a bad gap still
// scales. The x scale is paper width over picture width, per hundredth of a millimetre, in twips.
// A paper width of 21000 with a picture width of 10500 gives a ratio of 2, so an item at left 1000
// lands 20 mm in.
PaperScale paperScale(const LayoutPaper& p, bool singleSheets)
{
    PaperScale s;
    // placeOnPaper subtracts this from every item's top, moving the whole sheet up by the gap.
    s.gap = singleSheets ? gapOf(p) / 100.0 * twipsPerMm : 0.0;
    s.x = static_cast<float>(p.paperWidth / p.pictureWidth / 100 * twipsPerMm);
    s.y = static_cast<float>(p.paperHeight / p.pictureHeight / 100 * twipsPerMm);
    return s;
}

QSizeF paperTwips(const LayoutPaper& p)
{
    return QSizeF(p.paperWidth / 100 * twipsPerMm, p.paperHeight / 100 * twipsPerMm);
}

// Each edge is rounded to whole twips by toInt32 after scaling. Top is scaled first and the gap is
// then taken from it.
QRect placeOnPaper(const LayoutItem& item, const PaperScale& s)
{
    return QRect(convert::toInt32(item.left * double(s.x)), convert::toInt32(item.top * double(s.y) - s.gap),
                 convert::toInt32(item.width * double(s.x)), convert::toInt32(item.height * double(s.y)));
}

QStringList layoutProblems(const CollectionLayout& layout, const QStringList& documentColumns, bool singleSheets)
{
    QStringList problems;
    if (!layout.paper)
        problems << QStringLiteral("托收打印格式没有纸张尺寸（wtPaperSize 中没有行）。");
    else {
        const LayoutPaper& p = *layout.paper;
        // The range check runs only when both sizes are positive, so a zero size gives one
        // problem, not two.
        if (p.paperWidth <= 0 || p.paperHeight <= 0)
            problems << QStringLiteral("托收打印格式的纸张宽度和高度都要大于零。");
        else if (!controlTakes(p.paperWidth) || !controlTakes(p.paperHeight))
            problems << QStringLiteral("托收打印格式的纸张尺寸超出了打印机能设置的范围。");
        // paperScale divides by these two values, so a zero or negative picture size is reported
        // here.
        if (p.pictureWidth <= 0 || p.pictureHeight <= 0)
            problems << QStringLiteral("托收打印格式的图片宽度和高度都要大于零。");
        // The gap is checked only when it will be used, matching paperScale.
        if (singleSheets) {
            try {
                gapOf(p);
            } catch (const convert::Error&) {
                problems << QStringLiteral("托收打印格式的非连续纸张偏移值“%1”不是 -32768 到 32767 之间的数。")
                                .arg(p.gap.toString());
            }
        }
    }
    if (layout.fields.size() > maxFields)
        problems << QStringLiteral("托收打印格式有 %1 个字段，委托单最多只能放 %2 个。")
                        .arg(layout.fields.size())
                        .arg(maxFields);
    if (layout.labels.size() > maxLabels)
        problems << QStringLiteral("托收打印格式有 %1 个标签，委托单最多只能放 %2 个。")
                        .arg(layout.labels.size())
                        .arg(maxLabels);

    // Field names are matched to the document's columns case-insensitively. For example, a field
    // named "ZHANGHAO" matches a column "ZhangHao".
    QSet<QString> columns;
    for (const QString& c : documentColumns)
        columns.insert(c.toLower());
    for (const LayoutItem& f : layout.fields) {
        // A Null name and an empty name are reported the same way.
        const QString name = f.name.isNull() ? QString() : f.name.toString();
        if (name.isEmpty())
            problems << QStringLiteral("托收打印格式第 %1 号字段没有名称。").arg(f.id);
        else if (!columns.contains(name.toLower()))
            problems
                << QStringLiteral(
                       "托收打印格式第 %1 号字段“%2”不是委托单打印文件中的列：请在“托收打印格式”中重新生成委托单结构。")
                       .arg(f.id)
                       .arg(name);
    }
    // Fields and labels share one alignment rule, so any value outside 0 to 2 is named by its
    // item's id.
    for (const QList<LayoutItem>* items : {&layout.fields, &layout.labels})
        for (const LayoutItem& item : *items)
            if (item.align < 0 || item.align > 2)
                problems << QStringLiteral("托收打印格式第 %1 号的对齐方式 %2 不是 0、1 或 2。")
                                .arg(item.id)
                                .arg(item.align);
    return problems;
}

} // namespace collection
