#include "qelv/domain/data_layouts.h"

#include "platform/db/connection.h"
#include "platform/db/layouts.h"
#include "platform/db/schema.h"
#include "qelv/domain/late_fee_charges.h"

#include <QFileInfo>
#include <vector>

namespace dataLayouts {

namespace {

using dataFiles::Kind;
using db::ColumnType;

// A step brings a file from one version to the next.
using Step = void (*)(db::Connection&);

const char* const enterpriseKey = "DanWeiBianHao";

db::ColumnDef nullable(const char* name, ColumnType type, int size = 0)
{
    return db::column(QString::fromLatin1(name), type, size);
}

// The index of a table read one enterprise at a time, when the file holds the table and it has no index
// led by the enterprise's number yet (the register's own unique number is one).
void indexByEnterprise(db::Connection& file, const QString& table)
{
    const QString key = QString::fromLatin1(enterpriseKey);
    // A table the file lacks has no columns here.
    if (file.scalar(QStringLiteral("select count(*) from pragma_table_info(?) where name = ? collate nocase"),
                    {table, key})
            .toInt() == 0)
        return;
    if (file.scalar(QStringLiteral("select count(*) from pragma_index_list(?) as l, pragma_index_info(l.name) as i "
                                   "where i.seqno = 0 and i.name = ? collate nocase"),
                    {table, key})
            .toInt() > 0)
        return;
    file.execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(db::quoteIdentifier(table + QLatin1Char('_') + key), db::quoteIdentifier(table),
                          db::quoteIdentifier(key)));
}

void tableWhenMissing(db::Connection& file, const char* name, const QList<db::ColumnDef>& columns)
{
    if (!file.tableExists(QString::fromLatin1(name)))
        file.createTable(QString::fromLatin1(name), columns);
}

// --- qelvSetUp.mdb --------------------------------------------------------------------------------------

// 2: the operators' passwords are kept as salted hashes, longer than the 50 characters the column took.
void setUpHashedPasswords(db::Connection& file)
{
    constexpr int width = 255;
    const QString table = file.tableSpelling(QStringLiteral("User"));
    if (table.isEmpty())
        return;
    QList<db::ColumnDef> columns = file.columns(table);
    bool narrow = false;
    for (db::ColumnDef& c : columns)
        if (c.name.compare(QLatin1String("PassWord"), Qt::CaseInsensitive) == 0 && c.type == ColumnType::Text &&
            c.size > 0 && c.size < width) {
            c.size = width;
            narrow = true;
        }
    if (!narrow)
        return;
    // The passwords of such a file are in plain: the pages the old table leaves are overwritten, so that
    // none stays in the file's free space.
    file.scalar(QStringLiteral("PRAGMA secure_delete = ON"));
    // SQLite cannot change a column's type: the table is made again beside the old one and takes its
    // place. The rows keep their row ids, which give the table its order.
    QStringList names;
    for (const db::ColumnDef& c : columns)
        names << db::quoteIdentifier(c.name);
    const QString list = names.join(QStringLiteral(", "));
    const QString widened = table + QStringLiteral("_widened");
    file.createTable(widened, columns);
    file.execute(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3")
                     .arg(db::quoteIdentifier(widened), list, db::quoteIdentifier(table)));
    file.dropTable(table);
    file.execute(
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(db::quoteIdentifier(widened), db::quoteIdentifier(table)));
}

// --- qelvdw.mdb -----------------------------------------------------------------------------------------

// 2: the assignments are read by enterprise; a renumbering or a removal of an enterprise's data keeps a
// record of itself (XGDWWBH) until it is made in every year's billing file.
void enterprisesIndexedWithRenumberingRecord(db::Connection& file)
{
    indexByEnterprise(file, QStringLiteral("dwwrw"));
    tableWhenMissing(file, "XGDWWBH",
                     {nullable("ID", ColumnType::Counter), nullable("CaoZuo", ColumnType::Text, 10),
                      nullable("YuanBianHao", ColumnType::Text, 50), nullable("XinBianHao", ColumnType::Text, 50),
                      nullable("NianFen", ColumnType::Memo)});
}

// --- QELVKZTMP.MDB, qelvkz<year>.mdb --------------------------------------------------------------------

// 2: the billing rows are read by enterprise; the statistics have their tables in the year's file: tjktmp,
// KPKZK's columns and the enterprise's name, industry type, squad, year amount and month count, and tjk,
// the rows of the last query, of the same columns.
void billingIndexedWithStatistics(db::Connection& file)
{
    const QString billing = QStringLiteral("KPKZK");
    indexByEnterprise(file, billing);
    if (!file.tableExists(billing))
        return;
    QList<db::ColumnDef> statistics = file.columns(billing);
    statistics << nullable("DanWeiQuangCheng", ColumnType::Text, 100) << nullable("HangYeLeiXing", ColumnType::Text, 50)
               << nullable("DanWeiFenQu", ColumnType::Text, 50) << nullable("JinE", ColumnType::Currency)
               << nullable("SumMonth", ColumnType::Long);
    if (!file.tableExists(QStringLiteral("tjktmp"))) {
        file.createTable(QStringLiteral("tjktmp"), statistics);
        indexByEnterprise(file, QStringLiteral("tjktmp"));
    }
    tableWhenMissing(file, "tjk", statistics);
}

// --- qelvDataPrint.mdb, qelvdataPrint<y>_<m>.mdb ---------------------------------------------------------

// 2: the fee list's lines are read by enterprise.
void feeListIndexed(db::Connection& file)
{
    indexByEnterprise(file, QStringLiteral("ShuJu"));
}

// --- the invoice and the notice print files ---------------------------------------------------------------

// The late payments a generation run marked as charged, as layout 2 listed them (layout 3 moves them
// into the ledger file): the enterprise, the ledger row by its invoice number and date, and for an
// invoice run what it knew of the enterprise's invoice.
QList<db::ColumnDef> chargedLatePayments()
{
    return {nullable("DanWeiBianHao", ColumnType::Text, 50),     nullable("FaPiaoBianHao", ColumnType::Text, 50),
            nullable("KaiPiaoRiQi", ColumnType::DateTime),       nullable("FaPiao", ColumnType::Byte),
            nullable("YuanFaPiaoBianHao", ColumnType::Text, 50), nullable("YuanKaiPiaoRiQi", ColumnType::DateTime),
            nullable("YuanFaPiaoJinE", ColumnType::Currency),    nullable("YuanZNJ", ColumnType::Currency),
            nullable("FaPiaoJinE", ColumnType::Currency),        nullable("ZNJ", ColumnType::Currency)};
}

// 2: headers and lines are read by enterprise; a run lists the late payments it charged (YiShouZNJ).
void invoicesIndexedWithCharges(db::Connection& file)
{
    indexByEnterprise(file, QStringLiteral("KPDW"));
    indexByEnterprise(file, QStringLiteral("MX"));
    tableWhenMissing(file, "YiShouZNJ", chargedLatePayments());
}

// 2: headers, lines and detail sheets are read by enterprise; a run lists the late payments it charged.
void noticesIndexedWithCharges(db::Connection& file)
{
    indexByEnterprise(file, QStringLiteral("tzdw"));
    indexByEnterprise(file, QStringLiteral("MX"));
    indexByEnterprise(file, QStringLiteral("WuRanWuMingXi"));
    tableWhenMissing(file, "YiShouZNJ", chargedLatePayments());
}

// 3: which document charges a late payment is the ledger file's to keep (see late_fee_charges.h): the
// run's list moves there, each listed late payment to the document that charges it, and goes. The
// ledger file, and for invoices the year's billing file, are attached as companions (see companions()).
const char* const companionLedgers = "qelv_up_ledgers";
const char* const companionBilling = "qelv_up_billing";

bool isAttached(db::Connection& file, const char* schema)
{
    return file.scalar(QStringLiteral("select count(*) from pragma_database_list where name = ?"),
                       {QString::fromLatin1(schema)})
               .toInt() > 0;
}

void chargesMovedToLedgers(db::Connection& file, lateFeeCharges::Kind kind)
{
    const std::optional<QDate> month = dataFiles::monthOf(QFileInfo(file.path()).fileName());
    const bool ledgers = month && isAttached(file, companionLedgers);
    const bool billing = ledgers && kind == lateFeeCharges::Kind::Invoice && isAttached(file, companionBilling);
    lateFeeCharges::moveEarlierList(file, kind, month.value_or(QDate()),
                                    ledgers ? QString::fromLatin1(companionLedgers) : QString(),
                                    billing ? QString::fromLatin1(companionBilling) : QString());
}

void invoiceChargesMovedToLedgers(db::Connection& file)
{
    chargesMovedToLedgers(file, lateFeeCharges::Kind::Invoice);
}

void noticeChargesMovedToLedgers(db::Connection& file)
{
    chargesMovedToLedgers(file, lateFeeCharges::Kind::Notice);
}

// --- qelvdwznj.mdb --------------------------------------------------------------------------------------

// 2: which document charges each late payment (see late_fee_charges.h); the marks already set stay
// charged, by documents of an earlier version.
void ledgersWithCharges(db::Connection& file)
{
    lateFeeCharges::ensureTable(file);
    lateFeeCharges::keepEarlierMarks(file);
}

// --- qelvwtPrint.mdb, qelvwtPrint<y>_<m>.mdb ----------------------------------------------------------------

// 2: beside the documents (WTDW, the layout's columns) the invoice each was made from, as the billing row
// held it (see collection_invoices.h).
void collectionsWithTheirInvoices(db::Connection& file)
{
    tableWhenMissing(file, "WTFP",
                     {nullable("DanWeiBianHao", ColumnType::Text, 50), nullable("FaPiaoBianHao", ColumnType::Text, 50),
                      nullable("FaPiaoJinE", ColumnType::Currency), nullable("KaiPiaoRiQi", ColumnType::DateTime),
                      nullable("DaoZhangQingKuang", ColumnType::Byte)});
}

// Each kind's steps in order: the first brings version 1 to 2, the next 2 to 3, and so on.
std::vector<Step> stepsOf(Kind kind)
{
    switch (kind) {
    case Kind::SetUp:
        return {setUpHashedPasswords};
    case Kind::Enterprises:
        return {enterprisesIndexedWithRenumberingRecord};
    case Kind::Billing:
        return {billingIndexedWithStatistics};
    case Kind::FeeList:
        return {feeListIndexed};
    case Kind::InvoicePrint:
        return {invoicesIndexedWithCharges, invoiceChargesMovedToLedgers};
    case Kind::NoticePrint:
        return {noticesIndexedWithCharges, noticeChargesMovedToLedgers};
    case Kind::LateFeeLedgers:
        return {ledgersWithCharges};
    case Kind::CollectionPrint:
        return {collectionsWithTheirInvoices};
    case Kind::Pollutants:
    case Kind::SpecialEquivalents:
    case Kind::Blank:
    case Kind::PrintLayouts:
    case Kind::DischargeData:
        return {};
    }
    return {};
}

void runSteps(db::Connection& file, Kind kind, int version)
{
    const std::vector<Step> steps = stepsOf(kind);
    for (std::size_t next = static_cast<std::size_t>(std::max(version, 1)) - 1; next < steps.size(); ++next)
        steps[next](file);
}

class ProgramLayouts : public db::Layouts {
public:
    std::optional<int> current(const QString& fileName) const override
    {
        const std::optional<Kind> kind = dataFiles::kindOf(fileName);
        if (!kind)
            return std::nullopt;
        return dataLayouts::current(*kind);
    }
    void upgrade(db::Connection& file, int version) const override
    {
        if (const std::optional<Kind> kind = dataFiles::kindOf(QFileInfo(file.path()).fileName()))
            runSteps(file, *kind, version);
    }
    // A month's invoice or notice print file that still lists the late payments its runs charged moves
    // the list into the ledger file (step 3), with the year's billing file to tell the printed invoices.
    QList<Companion> companions(const QString& path, int version) const override
    {
        const QFileInfo info(path);
        const std::optional<Kind> kind = dataFiles::kindOf(info.fileName());
        const std::optional<QDate> month = dataFiles::monthOf(info.fileName());
        if (!kind || !month || (*kind != Kind::InvoicePrint && *kind != Kind::NoticePrint) || version >= 3)
            return {};
        db::Connection file;
        file.openPath(path, db::Layout::AsItIs);
        if (!lateFeeCharges::hasEarlierList(file))
            return {};
        const dataFiles::Folder folder(info.absolutePath());
        QList<Companion> out{{folder.file(dataFiles::lateFeeLedgers), QString::fromLatin1(companionLedgers)}};
        if (*kind == Kind::InvoicePrint)
            out << Companion{folder.file(dataFiles::billing(month->year())), QString::fromLatin1(companionBilling)};
        return out;
    }
};

} // namespace

int current(Kind kind)
{
    return 1 + static_cast<int>(stepsOf(kind).size());
}

void bringUp(db::Connection& file, Kind kind, int version)
{
    runSteps(file, kind, version);
    file.execute(QStringLiteral("PRAGMA user_version = %1").arg(current(kind)));
}

const db::Layouts& layouts()
{
    static const ProgramLayouts program;
    return program;
}

void install()
{
    db::useLayouts(&layouts());
}

} // namespace dataLayouts
