/*
 * Keeps, in the table ZhiNaJinJiShou, one row per late payment a document charges: the enterprise,
 * the payment's invoice number and date, the document's kind and month, whether a generation run
 * made the row (ShengCheng), the printed invoice it went out as, and whether it charges now
 * (JiShou). Charger::charge computes the late fee over an enterprise's ledger, marks the charged
 * ledger rows (ZNJYiShou) and records them here. throwAway, printed, voided and the renumbering
 * calls then keep the two sides in step: wherever a row here stops charging, the ledger's mark is
 * set back. ensureTable must run before any other call reads or writes the table; keepEarlierMarks
 * and moveEarlierList bring in marks made before the table existed.
 */
#include "qelv/domain/late_fee_charges.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "qelv/domain/billing_columns.h"

#include <QStringList>

namespace lateFeeCharges {

// Table name, read as Latin-1 wherever it is turned into a QString.
const char* const table = "ZhiNaJinJiShou";

namespace {

using lateFeeLedger::File;
using lateFeeLedger::InvoiceRow;

// The charges table's name as the file gives it, qualified by the file's schema where it has one.
QString chargesOf(const File& file)
{
    return file.table(QString::fromLatin1(table));
}

// An invalid date binds as Null, so a `date(?)` comparison against it matches no row rather than
// some default day.
QVariant dateValue(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// Null reads as an invalid date; other values go through QVariant's own conversion.
QDate dateOf(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

// Null is false; any number but zero is true, so a Byte column holding 1 or 255 both count.
bool flag(const QVariant& v)
{
    return !v.isNull() && convert::toDouble(v) != 0;
}

// Drops the day: a month given as its 17th becomes its 1st, so every row of one month carries the
// same YueFen.
QDate firstDay(const QDate& month)
{
    return QDate(month.year(), month.month(), 1);
}

// The rows of a month's generated documents of a kind.
const QString ofMonth = QStringLiteral("WenShu = ? AND date(YueFen) = date(?)");
// Binds ofMonth: the kind as its integer, then the month's first day.
QVariantList monthParams(Kind kind, const QDate& month)
{
    return {static_cast<int>(kind), firstDay(month)};
}

// The rows of the enterprise's printed invoice `invoice`.
const QString ofPrinted = QStringLiteral("DanWeiBianHao = ? AND DaYinBianHao = ? AND date(DaYinRiQi) = date(?)");
// Binds ofPrinted in order: enterprise, printed number, printed day (Null when invalid, which then
// matches nothing).
QVariantList printedParams(const QString& enterprise, const InvoiceRow& invoice)
{
    return {enterprise, invoice.number, dateValue(invoice.date)};
}

// The late payment `payment` of the enterprise, as the ledger's own rows are picked.
QString ofPayment()
{
    return QStringLiteral("DanWeiBianHao = ? AND ") + lateFeeLedger::invoiceRowCondition();
}
QVariantList paymentParams(const QString& enterprise, const InvoiceRow& payment)
{
    return QVariantList{enterprise} + lateFeeLedger::invoiceRowParams(payment.number, payment.date);
}

// Sets back the mark of a late payment whose charge has just gone: no document charges it now. A
// ledger gone with its enterprise's data has no mark to set back.
int setBackMark(const File& file, const QString& enterprise, const InvoiceRow& payment)
{
    // Without this check the update would name a ledger table that no longer exists and fail.
    if (!lateFeeLedger::exists(file.conn, enterprise, file.schema))
        return 0;
    return lateFeeLedger::setBack(file.conn, file.ledger(enterprise), {payment});
}

// True when any ledger row picked by the payment's number and date carries a nonzero ZNJYiShou; a
// Null mark counts as zero.
bool marked(const File& file, const QString& enterprise, const InvoiceRow& payment)
{
    if (!lateFeeLedger::exists(file.conn, enterprise, file.schema))
        return false;
    return file.conn
               .scalar(QStringLiteral("select count(*) from %1 where ifnull(ZNJYiShou, 0) <> 0 and %2")
                           .arg(file.ledger(enterprise), lateFeeLedger::invoiceRowCondition()),
                       lateFeeLedger::invoiceRowParams(payment.number, payment.date))
               .toInt() > 0;
}

// Sets the mark on every ledger row the payment's number and date pick, not just one.
void setMark(const File& file, const QString& enterprise, const InvoiceRow& payment)
{
    file.conn.execute(QStringLiteral("Update %1 Set ZNJYiShou = 1 Where %2")
                          .arg(file.ledger(enterprise), lateFeeLedger::invoiceRowCondition()),
                      lateFeeLedger::invoiceRowParams(payment.number, payment.date));
}

// A charges row with its rowid, so that callers can update or delete exactly that row.
struct Row {
    qint64 id = 0;
    Charge charge;
};

// Reads the charges rows matching `condition` in rowid order, so the first one returned is the
// earliest recorded. The selected columns are read by position (0 rowid … 9 JiShou), so a column
// added to the select must keep that order.
QList<Row> rowsWhere(const File& file, const QString& condition, const QVariantList& params)
{
    QList<Row> out;
    auto rows = file.conn.openRecordset(
        QStringLiteral("select rowid, DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, WenShu, YueFen, ShengCheng, "
                       "DaYinBianHao, DaYinRiQi, JiShou from %1 where %2 order by rowid")
            .arg(chargesOf(file), condition),
        params, db::LockType::ForwardOnly);
    for (; !rows->isEOF(); rows->moveNext()) {
        Row r;
        r.id = rows->value(0).toLongLong();
        Charge& c = r.charge;
        c.document.enterprise = rows->value(1).toString();
        c.payment = InvoiceRow{rows->value(2).toString(), dateOf(rows->value(3))};
        c.document.kind = static_cast<Kind>(rows->value(4).toInt());
        c.document.month = dateOf(rows->value(5));
        c.generated = flag(rows->value(6));
        // printedAs stays empty while DaYinBianHao is Null, and a Null there is how the rest of
        // the file tells an unprinted row.
        if (!rows->value(7).isNull())
            c.printedAs = InvoiceRow{rows->value(7).toString(), dateOf(rows->value(8))};
        c.charges = flag(rows->value(9));
        out << r;
    }
    return out;
}

// Deletes by rowid only; any ledger mark the row stood for is left to the caller.
void deleteRow(const File& file, qint64 id)
{
    file.conn.execute(QStringLiteral("delete from %1 where rowid = ?").arg(chargesOf(file)), {id});
}

// The document that charges a late payment, in the operator's words.
QString describe(const Charge& c)
{
    // A printed number wins over the kind: once printed, the operator is shown the invoice number
    // and not the generation month.
    if (c.printedAs)
        return QStringLiteral("发票 %1").arg(c.printedAs->number);
    // A row without a month (as keepEarlierMarks writes them) gives an empty month text.
    const QString month = c.document.month.isValid() ? convert::formatYearMonthCn(c.document.month) : QString();
    switch (c.document.kind) {
    case Kind::Invoice:
        return QStringLiteral("%1生成的发票").arg(month);
    case Kind::Notice:
        return QStringLiteral("%1的通知单").arg(month);
    case Kind::Earlier:
        break;
    }
    return QStringLiteral("以前的单据");
}

// Names the earliest row still charging the payment; with none recorded, the charge is put down to
// earlier documents.
QString chargedBy(const File& file, const QString& enterprise, const InvoiceRow& payment)
{
    const QList<Row> by = rowsWhere(file, ofPayment() + QStringLiteral(" AND JiShou <> 0"),
                                    paymentParams(enterprise, payment));
    return by.isEmpty() ? QStringLiteral("以前的单据") : describe(by.first().charge);
}

} // namespace

// Does nothing when the table is already there, so it can run on every open of the file.
void ensureTable(db::Connection& file)
{
    const QString name = QString::fromLatin1(table);
    if (file.tableExists(name))
        return;
    using db::ColumnType;
    file.createTable(name, {
                               db::column(QStringLiteral("DanWeiBianHao"), ColumnType::Text, 50),
                               db::column(QStringLiteral("FaPiaoBianHao"), ColumnType::Text, 50),
                               db::column(QStringLiteral("KaiPiaoRiQi"), ColumnType::DateTime),
                               db::column(QStringLiteral("WenShu"), ColumnType::Byte),
                               db::column(QStringLiteral("YueFen"), ColumnType::DateTime),
                               db::column(QStringLiteral("ShengCheng"), ColumnType::Byte),
                               db::column(QStringLiteral("DaYinBianHao"), ColumnType::Text, 50),
                               db::column(QStringLiteral("DaYinRiQi"), ColumnType::DateTime),
                               db::column(QStringLiteral("JiShou"), ColumnType::Byte),
                           });
    // Lookups by enterprise are the most common condition here (printed, voided, the renumbering
    // calls).
    file.execute(QStringLiteral("CREATE INDEX %1 ON %2 (DanWeiBianHao)")
                     .arg(db::quoteIdentifier(name + QStringLiteral("_DanWeiBianHao")), db::quoteIdentifier(name)));
}

// Copies every mark found in a ZNJ-prefixed ledger table into the charges table as a charging row
// of kind 0 with no month, not generated and not printed. It inserts without checking for existing
// rows, so running it twice records each mark twice.
void keepEarlierMarks(db::Connection& file)
{
    static const QString prefix = QStringLiteral("ZNJ");
    const File ledgers{file, QString()};
    for (const QString& name : file.tableNames()) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // The enterprise number is whatever follows the prefix, in the table name's own letter
        // case.
        const QString enterprise = name.mid(prefix.size());
        // A table of another shape (made by hand, by another tool) holds no mark to keep.
        QStringList has;
        for (const db::ColumnDef& c : file.columns(name))
            has << c.name.toLower();
        if (!has.contains(QStringLiteral("znjyishou")) || !has.contains(QStringLiteral("fapiaobianhao")) ||
            !has.contains(QStringLiteral("kaipiaoriqi")))
            continue;
        auto rows = file.openRecordset(QStringLiteral("select FaPiaoBianHao, KaiPiaoRiQi from %1 "
                                                      "where ifnull(ZNJYiShou, 0) <> 0 order by rowid")
                                           .arg(db::quoteIdentifier(name)),
                                       {}, db::LockType::ForwardOnly);
        // Number and date are copied as the ledger stores them, a time of day included.
        for (; !rows->isEOF(); rows->moveNext())
            file.execute(QStringLiteral("Insert into %1 (DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, WenShu, ShengCheng, "
                                        "JiShou) values (?, ?, ?, 0, 0, 1)")
                             .arg(chargesOf(ledgers)),
                         {enterprise, rows->value(0), rows->value(1)});
    }
}

// A one-off Charger for a single document; for many enterprises in one run, keeping one Charger
// reuses its insert statement.
Charged charge(const File& file, const Generated& document, const QDate& invoiceDate, const LateFeeTerms& terms)
{
    return Charger(file, document.kind, document.month).charge(document.enterprise, invoiceDate, terms);
}

// The month is stored as its first day, matching what monthParams binds, so throwAway and printed
// find these rows again.
Charger::Charger(const File& file, Kind kind, const QDate& month)
    : file_(file),
      kind_(kind),
      month_(firstDay(month))
{
}

Charger::~Charger() = default;

Charged Charger::charge(const QString& enterprise, const QDate& invoiceDate, const LateFeeTerms& terms)
{
    Charged out;
    // With late fees off, nothing is read, computed or marked and the fee stays zero.
    if (!terms.on)
        return out;
    const QString ledger = file_.ledger(enterprise);
    QList<qint64> ids;
    // `ids` runs parallel to `rows`: the positions compute() returns in `charged` index both, so
    // the ledger row marked is the one computed.
    const QList<lateFee::LedgerRow> rows = lateFeeLedger::rows(file_.conn, ledger, &ids);
    const lateFee::Charge charge = lateFee::compute(rows, invoiceDate, terms);
    out.fee = charge.fee;
    // No late payment to charge: the fee is returned, and neither the ledger nor the charges table
    // is touched.
    if (charge.charged.isEmpty())
        return out;
    // Prepared on each call because every enterprise has its own ledger table.
    db::PreparedStatement mark(file_.conn, QStringLiteral("Update %1 Set ZNJYiShou = 1 Where rowid = ?").arg(ledger));
    // Made on first use and kept on the Charger, since the charges table is the same for every
    // enterprise of the run.
    if (!record_) {
        record_ = std::make_unique<db::PreparedStatement>(
            file_.conn, QStringLiteral("Insert into %1 (DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, WenShu, YueFen, "
                                       "ShengCheng, DaYinBianHao, DaYinRiQi, JiShou) values (?, ?, ?, ?, ?, 1, NULL, "
                                       "NULL, 1)")
                            .arg(chargesOf(file_)));
        // Every value comes from a column of the same definition (the register's number, the ledger's
        // row) or is the run's own: checking each again would only cost its time, a row at a time over
        // the whole county.
        record_->trustValues();
    }
    for (const qsizetype i : charge.charged) {
        // The charge is recorded by the invoice's day only; a time of day the ledger kept is
        // dropped.
        const InvoiceRow payment{rows.at(i).number, rows.at(i).invoiced.day()};
        mark.run({ids.at(i)});
        record_->run({enterprise, payment.number, dateValue(payment.date), static_cast<int>(kind_), month_});
        out.rows << payment;
    }
    return out;
}

// Withdraws the unprinted charges of a month's documents of one kind and returns how many ledger
// marks were set back. Printed rows are kept, no longer counted as generated; unprinted charging
// rows get their marks set back before every unprinted row of that month and kind is deleted.
int throwAway(const File& file, Kind kind, const QDate& month)
{
    // A printed invoice went out: it keeps charging what its paper carries.
    file.conn.execute(QStringLiteral("update %1 set ShengCheng = 0 where %2 and DaYinBianHao is not null")
                          .arg(chargesOf(file), ofMonth),
                      monthParams(kind, month));
    // Only charging rows are set back; an unprinted row with JiShou 0 has no mark of its own to
    // release.
    const QList<Row> gone =
        rowsWhere(file, ofMonth + QStringLiteral(" and DaYinBianHao is null and JiShou <> 0"), monthParams(kind, month));
    int setBack = 0;
    if (!gone.isEmpty()) {
        // The ledgers' names read once: a county's run sets back a late payment of many enterprises.
        const lateFeeLedger::Names ledgers(file.conn, file.schema);
        for (const Row& r : gone) {
            // An empty name means the enterprise has no ledger now, and its mark is skipped.
            const QString ledger = ledgers.find(r.charge.document.enterprise);
            if (!ledger.isEmpty())
                setBack += lateFeeLedger::setBack(file.conn, file.table(ledger), {r.charge.payment});
        }
    }
    // Removes the unprinted rows whether they charged or not, after their marks are handled above.
    file.conn.execute(QStringLiteral("delete from %1 where %2 and DaYinBianHao is null").arg(chargesOf(file), ofMonth),
                      monthParams(kind, month));
    return setBack;
}

// Lists the payments that this enterprise's generated but not-charging invoice rows of the month
// cover and that a ledger mark shows charged elsewhere; an empty result allows printing. Example:
// after voided() resets a row to JiShou 0 and another document then marks the same payment,
// printing would charge it twice, so it is refused.
QString printRefusal(const File& file, const QString& enterprise, const QDate& month)
{
    QStringList taken;
    for (const Row& r :
         rowsWhere(file, ofMonth + QStringLiteral(" and DanWeiBianHao = ? and ShengCheng <> 0 and JiShou = 0"),
                   monthParams(Kind::Invoice, month) + QVariantList{enterprise}))
        if (marked(file, enterprise, r.charge.payment))
            taken << QStringLiteral("发票 %1 的逾期到账滞纳金已由%2计收")
                         .arg(r.charge.payment.number, chargedBy(file, enterprise, r.charge.payment));
    if (taken.isEmpty())
        return QString();
    return QStringLiteral("单位 %1 的发票作废以后，它所计收的%2：这张发票不能再打印，"
                          "请重新生成这个单位本月的发票后再打印。")
        .arg(enterprise, taken.join(QStringLiteral("，")));
}

// Records that the enterprise's generated invoice for the month went out as `invoice`, replacing
// the paper `earlier`. It throws the refusal before any write, so a refused print changes nothing.
void printed(const File& file, const QString& enterprise, const QDate& month, const InvoiceRow& invoice,
             const InvoiceRow& earlier)
{
    if (const QString refusal = printRefusal(file, enterprise, month); !refusal.isEmpty())
        throw db::Error(refusal);
    // What the earlier paper carried beyond the generated invoice printed now is charged by nothing
    // that stands any more.
    if (!earlier.number.isEmpty())
        for (const Row& r : rowsWhere(file, ofPrinted + QStringLiteral(" and ShengCheng = 0"),
                                      printedParams(enterprise, earlier))) {
            if (r.charge.charges)
                setBackMark(file, enterprise, r.charge.payment);
            deleteRow(file, r.id);
        }
    // Each generated row of the month is marked in the ledger if it had stopped charging, then
    // stamped with the printed number and date and set charging again.
    for (const Row& r : rowsWhere(file, ofMonth + QStringLiteral(" and DanWeiBianHao = ? and ShengCheng <> 0"),
                                  monthParams(Kind::Invoice, month) + QVariantList{enterprise})) {
        if (!r.charge.charges)
            setMark(file, enterprise, r.charge.payment);
        file.conn.execute(
            QStringLiteral("update %1 set DaYinBianHao = ?, DaYinRiQi = ?, JiShou = 1 where rowid = ?").arg(chargesOf(file)),
            {invoice.number, dateValue(invoice.date), r.id});
    }
}

// Undoes a printed invoice's charges and returns how many ledger marks were set back. A generated
// row goes back to unprinted and not charging, so a later print may charge it again after
// printRefusal's check; a row from elsewhere is deleted.
int voided(const File& file, const QString& enterprise, const InvoiceRow& invoice)
{
    int setBack = 0;
    for (const Row& r : rowsWhere(file, ofPrinted, printedParams(enterprise, invoice))) {
        if (r.charge.charges)
            setBack += setBackMark(file, enterprise, r.charge.payment);
        if (r.charge.generated)
            file.conn.execute(
                QStringLiteral("update %1 set JiShou = 0, DaYinBianHao = NULL, DaYinRiQi = NULL where rowid = ?")
                    .arg(chargesOf(file)),
                {r.id});
        else
            deleteRow(file, r.id);
    }
    return setBack;
}

// The number changes in both places it can stand: as the printed invoice, and as a late payment
// some document charges.
void invoiceRenumbered(const File& file, const QString& enterprise, const InvoiceRow& invoice, const QString& newNumber)
{
    file.conn.execute(QStringLiteral("update %1 set DaYinBianHao = ? where %2").arg(chargesOf(file), ofPrinted),
                      QVariantList{newNumber} + printedParams(enterprise, invoice));
    file.conn.execute(QStringLiteral("update %1 set FaPiaoBianHao = ? where %2").arg(chargesOf(file), ofPayment()),
                      QVariantList{newNumber} + paymentParams(enterprise, invoice));
}

// When only the letter case changes, rows are just renamed. Otherwise unprinted rows are dropped
// with their marks set back, looked up under the old number, and printed rows stop counting as
// generated before the rename.
void enterpriseRenumbered(const File& file, const QString& oldNumber, const QString& newNumber, bool caseOnly)
{
    if (!caseOnly) {
        for (const Row& r : rowsWhere(file, QStringLiteral("DanWeiBianHao = ? and DaYinBianHao is null"), {oldNumber})) {
            if (r.charge.charges)
                setBackMark(file, oldNumber, r.charge.payment);
            deleteRow(file, r.id);
        }
        file.conn.execute(QStringLiteral("update %1 set ShengCheng = 0 where DanWeiBianHao = ?").arg(chargesOf(file)),
                          {oldNumber});
    }
    file.conn.execute(QStringLiteral("update %1 set DanWeiBianHao = ? where DanWeiBianHao = ?").arg(chargesOf(file)),
                      {newNumber, oldNumber});
}

// Drops every charges row of the enterprise; ledger marks are left as they are.
void enterpriseRemoved(const File& file, const QString& number)
{
    file.conn.execute(QStringLiteral("delete from %1 where DanWeiBianHao = ?").arg(chargesOf(file)), {number});
}

// Takes over a charge recorded by an earlier document for the given document, but only when the
// ledger still marks the payment. An existing record of another kind keeps the charge and nothing
// is written.
void adoptEarlier(const File& file, const Generated& document, const InvoiceRow& payment,
                  const std::optional<InvoiceRow>& printedAs, bool generated)
{
    if (!marked(file, document.enterprise, payment))
        return;
    const QList<Row> known =
        rowsWhere(file, ofPayment() + QStringLiteral(" and JiShou <> 0"), paymentParams(document.enterprise, payment));
    // Only the earliest charging row decides; rows of the earlier kind are replaced together
    // below.
    if (!known.isEmpty() && known.first().charge.document.kind != Kind::Earlier)
        return;
    for (const Row& r : known)
        deleteRow(file, r.id);
    // JiShou is always 1: an adopted charge charges from the start; a Null printed number keeps it
    // unprinted.
    file.conn.execute(QStringLiteral("Insert into %1 (DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, WenShu, YueFen, "
                                     "ShengCheng, DaYinBianHao, DaYinRiQi, JiShou) values (?, ?, ?, ?, ?, ?, ?, ?, 1)")
                          .arg(chargesOf(file)),
                      {document.enterprise, payment.number, dateValue(payment.date), static_cast<int>(document.kind),
                       firstDay(document.month), generated ? 1 : 0,
                       printedAs ? QVariant(printedAs->number) : QVariant(),
                       printedAs ? dateValue(printedAs->date) : QVariant()});
}

namespace {

// The list an earlier run left in the print file: per enterprise the charged payment, the invoice
// it made, and the billing row's values before that run.
const QString earlierList = QStringLiteral("YiShouZNJ");

// An invoice as the earlier list or the billing row recorded it.
struct ListedInvoice {
    QString number;
    QDate date;
    std::optional<convert::Currency> amount;
    std::optional<convert::Currency> lateFee;

    bool operator==(const ListedInvoice&) const = default;
};

ListedInvoice listedInvoice(const QVariant& number, const QVariant& date, const QVariant& amount, const QVariant& fee)
{
    return {number.isNull() ? QString() : number.toString().trimmed(), dateOf(date),
            lateFeeLedger::storedAmount(amount), lateFeeLedger::storedAmount(fee)};
}

// Whether the earlier run's invoice went out in print: the billing row records under a number the
// amount and late fee the run's invoice carried, and not the invoice the run found.
std::optional<InvoiceRow> printedAs(const ListedInvoice& now, const ListedInvoice& before, const ListedInvoice& made)
{
    // A result only when the billing row has a number, the run made an amount, the row holds
    // exactly the amount and late fee the run made, and the row is no longer what it was before.
    // Example: the run made 100 with fee 2 and the row now reads number 123, 100, 2 where it held
    // another number: printed as 123.
    if (now.number.isEmpty() || !made.amount || now.amount != made.amount || now.lateFee != made.lateFee ||
        now == before)
        return std::nullopt;
    return InvoiceRow{now.number, now.date};
}

} // namespace

// An empty list counts as none, so callers are not sent to move a list with nothing in it.
bool hasEarlierList(db::Connection& print)
{
    return print.tableExists(earlierList) &&
        print.scalar(QStringLiteral("select count(*) from %1").arg(earlierList)).toInt() > 0;
}

// Moves each entry of the earlier list into the charges table through adoptEarlier, then drops the
// list. Entries of enterprises without a ledger are skipped.
void moveEarlierList(db::Connection& print, Kind kind, const QDate& month, const QString& ledgersSchema,
                     const QString& billingSchema)
{
    if (!print.tableExists(earlierList))
        return;
    // Without a valid month or a ledgers schema nothing is moved, but the list is still dropped
    // below.
    if (month.isValid() && !ledgersSchema.isEmpty()) {
        const File ledgers{print, ledgersSchema};
        const bool billing =
            !billingSchema.isEmpty() && print.tableExists(QStringLiteral("KPKZK"), false, billingSchema);
        // Whether the document was generated is read from this table: KPDW for invoices, tzdw for
        // notices.
        const QString documents = kind == Kind::Invoice ? QStringLiteral("KPDW") : QStringLiteral("tzdw");
        const billingColumns::Month c(month.month());
        auto rows = print.openRecordset(QStringLiteral("select * from %1 order by rowid").arg(earlierList), {},
                                        db::LockType::ForwardOnly);
        for (; !rows->isEOF(); rows->moveNext()) {
            const QString enterprise = rows->value(QStringLiteral("DanWeiBianHao")).toString();
            if (!lateFeeLedger::exists(print, enterprise, ledgersSchema))
                continue;
            const InvoiceRow payment{rows->value(QStringLiteral("FaPiaoBianHao")).toString(),
                                     dateOf(rows->value(QStringLiteral("KaiPiaoRiQi")))};
            // Any row of the enterprise in the document table counts it as generated.
            const bool generated =
                print.scalar(QStringLiteral("select count(*) from %1 where DanWeiBianHao = ?").arg(documents),
                             {enterprise})
                    .toInt() > 0;
            std::optional<InvoiceRow> printed;
            // The billing row is read only when the list says an invoice was made (FaPiao) and the
            // year's billing file is attached.
            if (billing && flag(rows->value(QStringLiteral("FaPiao")))) {
                auto row = print.openRecordset(
                    QStringLiteral("select %1, %2, %3, %4 from %5 where DanWeiBianHao = ?")
                        .arg(c.invoiceNumber(), c.invoiceDate(), c.invoiceAmount(), c.lateFee(),
                             db::qualified(billingSchema, QStringLiteral("KPKZK"))),
                    {enterprise}, db::LockType::ForwardOnly);
                if (!row->isEOF())
                    printed = printedAs(
                        listedInvoice(row->value(0), row->value(1), row->value(2), row->value(3)),
                        listedInvoice(rows->value(QStringLiteral("YuanFaPiaoBianHao")),
                                      rows->value(QStringLiteral("YuanKaiPiaoRiQi")),
                                      rows->value(QStringLiteral("YuanFaPiaoJinE")), rows->value(QStringLiteral("YuanZNJ"))),
                        listedInvoice({}, {}, rows->value(QStringLiteral("FaPiaoJinE")), rows->value(QStringLiteral("ZNJ"))));
            }
            adoptEarlier(ledgers, {kind, month, enterprise}, payment, printed, generated);
        }
    }
    // Dropped whatever happened above, so one list is moved at most once.
    print.dropTable(earlierList);
}

// Every charges row in rowid order, the oldest first; the condition `1` matches each row.
QList<Charge> all(const File& file)
{
    QList<Charge> out;
    for (const Row& r : rowsWhere(file, QStringLiteral("1"), {}))
        out << r.charge;
    return out;
}

} // namespace lateFeeCharges
