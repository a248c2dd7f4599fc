/*
 * Builds the month's invoice print file from the print layout. EnsureMonthFile gives the month a
 * file, copied from the template if it has none. RebuildPrintTables reads the layout's fields and
 * stops if they cannot be read or have problems. Otherwise it hands printFiles::rebuild the file
 * paths, the question to ask before replacing generated invoices, and two callbacks: one makes
 * KPDW and MX from headerColumns and lineColumns, the other takes out the month's earlier invoice
 * run.
 */
#include "qelv/invoicing/invoice_print_db.h"

#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/generation_run.h"
#include "qelv/domain/late_fee_ledger.h"
#include "qelv/domain/print_file_rebuild.h"

#include <QVariant>
#include <exception>

namespace invoicing {

const char* const replaceGeneratedQuestion =
    "本月的发票打印文件中有已生成的发票。重新生成发票结构将删除这些发票，之后需要重新生成。是否继续？";

namespace {

const char* const notBuilt = "\n发票结构没有生成。";

using printFiles::textColumn;

void appendFields(QList<db::ColumnDef>& columns, const QList<LayoutField>& fields)
{
    for (const LayoutField& f : fields)
        columns << textColumn(f.name.toString(), 100);
}

} // namespace

// Copies the template only when the month's file does not exist; an existing file is left
// untouched.
void EnsureMonthFile(const QDate& workMonth)
{
    const QString month = files::dataFile(dataFiles::monthInvoices(workMonth));
    if (!files::exists(month))
        files::copy(programData().file(dataFiles::invoiceTemplate), month);
}

// KPDW columns: the enterprise number as 50-character text, then each header and footer field of
// the layout as 100-character text.
QList<db::ColumnDef> headerColumns(const InvoiceLayout& layout)
{
    QList<db::ColumnDef> columns{textColumn(QStringLiteral("DanWeiBianHao"), 50)};
    appendFields(columns, layout.fieldsOf({Header, Footer}));
    return columns;
}

// MX columns: a short-integer ID, the enterprise number, then each line-band field as
// 100-character text.
QList<db::ColumnDef> lineColumns(const InvoiceLayout& layout)
{
    db::ColumnDef id;
    id.name = QStringLiteral("ID");
    id.type = db::ColumnType::Short;
    QList<db::ColumnDef> columns{id, textColumn(QStringLiteral("DanWeiBianHao"), 50)};
    appendFields(columns, layout.fieldsOf({Line}));
    return columns;
}

bool RebuildPrintTables(db::Connection& layoutFile, const QDate& workMonth, const Confirm& confirmReplace)
{
    InvoiceLayout layout;
    QStringList problems;
    // A layout that cannot be read becomes NotRebuilt, and one with problems becomes a Refusal.
    // Both messages end with notBuilt, so the operator is told no structure was made.
    try {
        layout.fields = InvoiceLayout::readFields(layoutFile);
        problems = layoutProblems(layout, LayoutUse::PrintTables);
    } catch (const std::exception& e) {
        throw printFiles::NotRebuilt(platform::describe(e) + QString::fromUtf8(notBuilt));
    }
    if (!problems.isEmpty())
        throw platform::Refusal(problems.join(QLatin1Char('\n')) + QString::fromUtf8(notBuilt));
    try {
        printFiles::Rebuild r;
        const dataFiles::Folder folder = programData();
        r.blank = folder.file(dataFiles::blankDatabase);
        r.month = folder.file(dataFiles::monthInvoices(workMonth));
        r.templ = folder.file(dataFiles::invoiceTemplate);
        r.transient = folder.file(dataFiles::printTablesTransient);
        r.kept = folder.file(dataFiles::printFileKept);
        r.documentTables = {QStringLiteral("KPDW"), QStringLiteral("MX")};
        r.replaceQuestion = QString::fromUtf8(replaceGeneratedQuestion);
        // Captures layout by reference, which stays valid because rebuild runs before this
        // function returns.
        r.makeTables = [&layout](db::Connection& conn) {
            conn.createTable(QStringLiteral("KPDW"), headerColumns(layout));
            conn.createTable(QStringLiteral("MX"), lineColumns(layout));
        };
        // Uses its own connection to the month file with the late-fee ledgers attached, so the
        // earlier run's MX and KPDW rows and its late-fee charges are taken out together.
        r.throwAway = [&] {
            db::Connection month;
            month.openPath(r.month);
            const lateFeeLedger::Attached ledgers(month, files::resolve(folder.file(dataFiles::lateFeeLedgers)));
            generationRun::takeOutEarlier(month, lateFeeCharges::Kind::Invoice, workMonth,
                                          {QStringLiteral("MX"), QStringLiteral("KPDW")});
        };
        return printFiles::rebuild(r, confirmReplace);
    } catch (const std::exception& e) {
        throw printFiles::NotRebuilt(platform::describe(e) + QString::fromUtf8(notBuilt));
    }
}

} // namespace invoicing
