/*
 * Lays out and prints the collection documents over the bank's form. WTForm's nullptr constructor
 * builds a fixed design of hidden text boxes and labels, and DataReport_Initialize moves and shows
 * them from a CollectionLayout through placeOnPaper. PrintCollectionDocuments reads the layout
 * once and hands printRun::run two steps. The check opens the month's print file, splits WTDW's
 * documents into printable and changed, and throws every problem as one error. The render builds a
 * fresh form over the printable rows only. After a printed run the printable invoices are marked
 * in the late-fee ledgers and the changed documents are listed.
 */
#include "qelv/collection/collection_report.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/files/files.h"
#include "platform/report/report_data.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/data_env.h"
#include "qelv/core/error_sink.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/domain/collection_invoices.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>

namespace collection {

namespace {

using report::Control;
using report::ControlKind;
using report::SectionKind;

// DataReport_Initialize tells the detail section from the others by this name, and looks it up by
// it.
const char* const detailName = "Command3_Detail";
// The report's width takes 56.66 twips to a millimetre, its positions and heights twipsPerMm.
constexpr double widthTwipsPerMm = 56.66;

// Every control starts hidden at 1000 by 300 twips; only the ones DataReport_Initialize places
// become visible.
Control designed(const QString& name, ControlKind kind)
{
    Control c;
    c.name = name;
    c.kind = kind;
    c.visible = false;
    c.width = 1000;
    c.height = 300;
    // The voucher's boxes are printed where they are: a text too long for its box is printed smaller.
    c.shrinkToFit = true;
    return c;
}

QString textBoxName(int n)
{
    return QStringLiteral("Text%1").arg(n);
}

// Label names are offset by two: k = 1 gives "Label3" and k = 10 gives "Label12". "Label2" is the
// page footer's dot label.
QString labelName(int k)
{
    return QStringLiteral("Label%1").arg(k + 2);
}

// A font size of 0 or less is stored as 0, which keeps the report's font. The alignment number is
// cast to report::Alignment as stored.
void place(Control& c, const LayoutItem& item, const PaperScale& s)
{
    const QRect box = placeOnPaper(item, s);
    c.left = box.left();
    c.top = box.top();
    c.width = box.width();
    c.height = box.height();
    c.fontSize = item.fontSize > 0 ? item.fontSize : 0;
    c.alignment = static_cast<report::Alignment>(item.align);
}

// A document that prints: its enterprise and the invoice it was made from.
struct Document {
    QString enterprise;
    QString number;
    QDate invoiceDate; // the invoice's own, which tells it from another year's of the same number
};

// Marks each document's invoice in its enterprise's ledger: the row of that number and that invoice
// date, never a row of another year that carries the same number.
void markInvoices(const QList<Document>& documents)
{
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    const lateFeeLedger::File file{ledgers, QString()};
    // A throw from any single mark leaves through inTransaction, and PrintCollectionDocuments
    // reports it as invoices not marked.
    db::inTransaction(ledgers, [&] {
        for (const Document& d : documents)
            lateFeeLedger::markCollected(file, d.enterprise, {d.number, d.invoiceDate});
    });
}

// The month's documents, sorted by whether their invoice is still the one each was made from.
struct Sorted {
    QStringList fields; // WTDW's columns
    std::vector<QVariantList> rows; // the documents that print, in WTDW's order
    QList<Document> printable; // the same, with their invoices
    QStringList changed; // each other document, named with what became of its invoice
    // Counts every WTDW row, printable or not, so the check can tell a month with no documents (0)
    // from one whose documents all changed.
    int total = 0;
};

// A document prints only while the billing row holds its invoice as the document was made from it.
Sorted sortDocuments(db::Connection& print, const QDate& workMonth)
{
    Sorted out;
    auto all = print.openRecordset(QStringLiteral("Select * from WTDW"), {}, db::LockType::ReadOnly);
    out.fields = all->fieldNames();
    // Columns are found regardless of case. A missing column gives -1, and its value then reads as
    // an empty string for every row.
    const auto at = [&fields = out.fields](const QString& name) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const int enterpriseAt = at(QStringLiteral("DanWeiBianHao"));
    const int numberAt = at(QStringLiteral("委托号码"));
    const int nameAt = at(QStringLiteral("付款人单位"));
    const QList<collectionInvoices::Invoice> madeFrom = collectionInvoices::read(print);
    std::optional<db::Connection> billing;
    // Without the year's billing file, billed is never asked, and change receives nullopt for
    // every document.
    if (const QString year = dataFiles::billing(workMonth.year()); files::exists(files::dataFile(year)))
        billing.emplace(db::DataFile{year});

    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    for (; !all->isEOF(); all->moveNext()) {
        ++out.total;
        QVariantList row;
        // Values are copied in field order, so each row lines up with fields when TableRows prints
        // them.
        for (int i = 0; i < all->fieldCount(); ++i)
            row << all->value(i);
        const QString enterprise = enterpriseAt < 0 ? QString() : text(row[enterpriseAt]);
        const QString number = numberAt < 0 ? QString() : text(row[numberAt]);
        // Finds the first recorded invoice whose enterprise and number equal the document's
        // exactly, case included.
        const auto made = std::find_if(madeFrom.cbegin(), madeFrom.cend(), [&](const collectionInvoices::Invoice& i) {
            return i.enterprise == enterprise && i.number == number;
        });
        QString reason;
        if (made == madeFrom.cend())
            reason = QStringLiteral("没有它生成时的发票记录（由早先的版本生成）");
        else
            reason = collectionInvoices::change(
                *made, billing ? collectionInvoices::billed(*billing, enterprise, workMonth.month()) : std::nullopt);
        // An empty reason means the invoice is as the document was made. Here made is always a
        // found invoice, because the not-found branch sets a non-empty reason.
        if (reason.isEmpty()) {
            out.printable << Document{enterprise, number, made->date};
            out.rows.push_back(row);
        } else {
            const QString name = nameAt < 0 ? QString() : text(row[nameAt]);
            // Each entry is the enterprise number, then the value of the column at nameAt, then
            // the reason.
            out.changed << QStringLiteral("%1 %2：%3").arg(enterprise, name, reason);
        }
    }
    return out;
}

const char* const changedNote =
    "以下委托单的发票已不是生成委托单时的发票，这些委托单没有打印，发票也没有标记为已开委托。"
    "请重新生成委托：";

} // namespace

// Sections are added in the order they print. The detail section's designed height of 5669.3 twips
// is 100 mm at twipsPerMm (100 × 56.693).
WTForm::WTForm(std::nullptr_t)
{
    title = QStringLiteral("委托单");
    font = report::Font{report::printFontFamily(), 9, false};
    addSection(QStringLiteral("ReportHeader"), SectionKind::ReportHeader, 0);
    addSection(QStringLiteral("PageHeader"), SectionKind::PageHeader, 0);
    report::Section& detail = addSection(QString::fromLatin1(detailName), SectionKind::Detail, 5669.3);
    for (int n = 1; n <= maxFields; ++n)
        detail.controls.push_back(designed(textBoxName(n), ControlKind::TextBox));
    for (int k = 1; k <= maxLabels; ++k)
        detail.controls.push_back(designed(labelName(k), ControlKind::Label));
    // The footer holds the one visible control of the design: a one-point "." of 200 by 50 twips
    // in a 50-twip footer.
    Control stop = designed(QStringLiteral("Label2"), ControlKind::Label);
    stop.caption = QStringLiteral(".");
    stop.visible = true;
    stop.width = 200;
    stop.height = 50;
    stop.fontSize = 1;
    addSection(QStringLiteral("PageFooter"), SectionKind::PageFooter, 50).controls = {stop};
    addSection(QStringLiteral("ReportFooter"), SectionKind::ReportFooter, 0);
}

// The design is built first, then laid out. The layout file's connection lives only until this
// constructor ends.
WTForm::WTForm(bool singleSheets)
    : WTForm(nullptr)
{
    db::Connection layoutFile(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
    DataReport_Initialize(CollectionLayout::read(layoutFile), singleSheets);
}

void WTForm::DataReport_Initialize(const CollectionLayout& layout, bool singleSheets)
{
    if (!layout.paper)
        return;
    const LayoutPaper& p = *layout.paper;
    // The three size and count checks and the scale all come before the first assignment, so a
    // throw leaves the report as designed.
    if (p.paperWidth <= 0 || p.paperHeight <= 0 || p.pictureWidth <= 0 || p.pictureHeight <= 0)
        throw report::Error(QStringLiteral("委托单的纸张和图片尺寸都要大于零。"));
    if (layout.fields.size() > maxFields)
        throw report::Error(QStringLiteral("委托单上没有第 %1 个字段的位置。").arg(maxFields + 1));
    if (layout.labels.size() > maxLabels)
        throw report::Error(QStringLiteral("委托单上没有第 %1 个标签的位置。").arg(maxLabels + 1));
    PaperScale s;
    try {
        s = paperScale(p, singleSheets);
    } catch (const convert::Error& e) {
        throw report::Error(QStringLiteral("非连续纸张偏移值不能用：%1").arg(e.description()));
    }

    // Width and height use different factors. For a PaperWidth of 21000 (210 mm), the width is 210
    // × 56.66 = 11898.6 before toInt32. For a Paperheigth of 29700, the detail section is 297 ×
    // 56.693 = 16837.821 twips.
    width = convert::toInt32(p.paperWidth / 100 * widthTwipsPerMm);
    paper = paperTwips(p);
    orientation = report::Orientation::Portrait;
    leftMargin = rightMargin = topMargin = bottomMargin = 0;
    // Every section but the detail is hidden at height 0. The page header and the 50-twip footer
    // are then shown again, so a page is the detail plus the footer's dot.
    for (report::Section& section : sections()) {
        const bool detail = section.name == QLatin1String(detailName);
        section.height = detail ? p.paperHeight / 100 * twipsPerMm : 0;
        section.visible = detail;
    }
    section(QStringLiteral("PageHeader")).visible = true;
    report::Section& footer = section(QStringLiteral("PageFooter"));
    footer.visible = true;
    footer.height = 50;

    report::Section& detail = section(QString::fromLatin1(detailName));
    // With no field rows the text boxes keep their design. For example, with 12 fields Text1 to
    // Text12 are shown, and Text13 to Text50 take Text12's place and column but stay hidden.
    if (!layout.fields.isEmpty()) {
        for (int n = 1; n <= maxFields; ++n) {
            const bool placed = n <= layout.fields.size();
            const LayoutItem& item = placed ? layout.fields[n - 1] : layout.fields.back();
            Control& c = detail.control(textBoxName(n));
            place(c, item, s);
            c.dataField = item.name.toString();
            c.visible = placed;
        }
    }
    if (!layout.labels.isEmpty()) {
        for (int k = 1; k <= maxLabels; ++k) {
            const bool placed = k <= layout.labels.size();
            const LayoutItem& item = placed ? layout.labels[k - 1] : layout.labels.back();
            Control& c = detail.control(labelName(k));
            place(c, item, s);
            c.caption = item.name.toString();
            c.visible = placed;
        }
    }
}

printRun::PaperRequest paperRequest(const CollectionLayout& layout)
{
    printRun::PaperRequest request{1, QStringLiteral("UserDefine"), 0, 0, 256};
    if (!layout.paper)
        return request;
    try {
        // Hundredths of a millimetre divided by 10 give tenths. For example, 29700 by 21000
        // becomes a request of 2970 by 2100.
        request.paperLength = convert::toInt16(layout.paper->paperHeight / 10);
        request.paperWidth = convert::toInt16(layout.paper->paperWidth / 10);
    } catch (const convert::Error&) {
        // The run's check says so before the control is touched.
        request.paperLength = request.paperWidth = 0;
    }
    return request;
}

printRun::Outcome PrintCollectionDocuments(QWidget* window, const Session& session, bool singleSheets,
                                           const QList<QWidget*>& commands)
{
    const bool lateFeeOn = session.lateFee.on;
    const ErrorSink errors = messageBoxSink(window);
    // Closed however the run ends.
    std::unique_ptr<frmMsgBox> progress(new frmMsgBox(window));
    progress->showText(QStringLiteral("正在打印委托..."));

    // A layout that cannot be read is reported and the run never starts, so nothing is loaded,
    // checked or printed.
    CollectionLayout layout;
    try {
        db::Connection layoutFile(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
        layout = CollectionLayout::read(layoutFile);
    } catch (const std::exception& e) {
        errors(platform::describe(e));
        return printRun::Outcome::Failed;
    }

    // Loaded by the run's first step that reads it, so a run refused before its check leaves the
    // environment alone; unloaded however the run ends.
    std::optional<DataEnv::Loaded> loaded;
    const auto env = [&loaded, &session]() -> DataEnv& {
        if (!loaded)
            loaded.emplace(session.workMonth);
        return **loaded;
    };
    // The documents read once, by the check: the report prints the rows it found printable and no others.
    Sorted documents;
    printRun::Request request;
    request.paper = paperRequest(layout);
    request.check = [&] {
        db::Connection& print = env().Conn2.open();
        const QString table = QStringLiteral("WTDW");
        // A missing WTDW throws at once, because neither the column check nor the document read
        // can run without it.
        if (!print.tableExists(table))
            throw report::Error(
                QStringLiteral("委托单不能打印：委托单打印文件中没有 WTDW 表，请先在“托收打印格式”中生成委托单结构。"));
        QStringList columns;
        for (const db::ColumnDef& c : print.columns(table))
            columns << c.name;
        // Layout problems, the document count and missing ledgers go into one list and are thrown
        // together, so the operator sees every reason at once.
        QStringList problems = layoutProblems(layout, columns, singleSheets);
        documents = sortDocuments(print, session.workMonth);
        if (documents.total == 0)
            problems << QStringLiteral("本月还没有委托单：请先生成委托。");
        else if (documents.printable.isEmpty())
            problems << QString::fromUtf8(changedNote) + QLatin1Char('\n') + documents.changed.join(QLatin1Char('\n'));
        if (lateFeeOn && !documents.printable.isEmpty()) {
            db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
            const lateFeeLedger::Names names(ledgers);
            QSet<QString> seen;
            // Each enterprise is checked once, keyed by db::nocaseKey, so names that differ only
            // in case count as one.
            for (const Document& d : documents.printable)
                if (!seen.contains(db::nocaseKey(d.enterprise))) {
                    seen.insert(db::nocaseKey(d.enterprise));
                    if (names.find(d.enterprise).isEmpty())
                        problems << QStringLiteral("单位 %1 没有滞纳金表（%2），它的发票无法标记为已开委托。")
                                        .arg(d.enterprise, lateFeeLedger::tableName(d.enterprise));
                }
        }
        if (!problems.isEmpty())
            throw report::Error(QStringLiteral("委托单不能打印：\n") + problems.join(QLatin1Char('\n')));
    };
    // Each call builds a new form from the layout read at the start and binds it to the rows the
    // check found printable, with WTDW's column names.
    request.render = [&] {
        WTForm form(nullptr);
        form.DataReport_Initialize(layout, singleSheets);
        report::TableRows printed(documents.fields, documents.rows);
        return form.render(printed);
    };
    request.showPrintDialog = false;
    request.progress = [&progress](int pending) { progress->setText(QStringLiteral("正在打印委托 %1").arg(pending)); };
    request.window = window;
    request.commands = commands;
    request.errors = errors;
    const printRun::Outcome outcome = printRun::run(request);
    // The data environment and the progress window go before the ledgers are opened and any
    // message appears.
    loaded.reset();
    progress.reset();

    // Marking follows only a printed run. If marking fails it is reported, but the outcome stays
    // Printed.
    if (outcome == printRun::Outcome::Printed && lateFeeOn) {
        try {
            markInvoices(documents.printable);
        } catch (const std::exception& e) {
            errors(QStringLiteral("委托单已经打印，但它们的发票没有在滞纳金表中标记为已开委托：%1")
                       .arg(platform::describe(e)));
        }
    }
    // The changed documents are listed only after a printed run; otherwise the check's own error
    // has already named them when none could print.
    if (outcome == printRun::Outcome::Printed && !documents.changed.isEmpty())
        ui::inform(QString::fromUtf8(changedNote) + QLatin1Char('\n') + documents.changed.join(QLatin1Char('\n')),
                   window);
    return outcome;
}

} // namespace collection
