/*
 * Keeps the YiShouZNJ table of a print file: one row for each ledger row a run marked, with the
 * enterprise's number and, for an invoice run, the invoice its billing row recorded before the run
 * and the invoice the run made. entries() reads the table back in rowid order and folds adjacent
 * rows of the same enterprise and invoice into one entry, keeping their rowids. listed(),
 * setBackVoided() and takeOutEarlier() all build on entries(). takeOutEarlier() empties the table
 * and writes back only the kept marks through add(), so it has to come before the new run lists
 * its own marks.
 */
#include "qelv/domain/late_fee_marks.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"

namespace lateFeeMarks {

namespace {

const QString listTable = QStringLiteral("YiShouZNJ");

// An absent amount becomes a null value rather than a zero.
QVariant stored(const std::optional<convert::Currency>& amount)
{
    return amount ? QVariant::fromValue(*amount) : QVariant();
}

// An invalid date, as in a notice run's empty invoice, is written as null too.
QVariant stored(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

RecordedInvoice RecordedInvoice::fromValues(const QVariant& number, const QVariant& date, const QVariant& amount,
                                            const QVariant& lateFee)
{
    // A null number becomes an empty string and a null date an invalid QDate, so a billing row
    // without an invoice has an empty number, which printed() never counts as printed.
    return {number.isNull() ? QString() : number.toString().trimmed(), date.isNull() ? QDate() : date.toDate(),
            lateFeeLedger::storedAmount(amount), lateFeeLedger::storedAmount(lateFee)};
}

bool printed(const InvoiceRun& run, const RecordedInvoice& now)
{
    // Not printed when the row holds no number, the run made no invoice, or the recorded amount or
    // late fee differs from the run's; a run that made 120.00 with a late fee of 3.50 counts only
    // while the row still records 120.00 and 3.50.
    if (now.number.isEmpty() || !run.amount || now.amount != run.amount || now.lateFee != run.lateFee)
        return false;
    // A record equal to the one the run found means no print replaced it, so the matching amounts
    // are those of the earlier invoice.
    return !(now == run.before);
}

RunMarks::RunMarks(db::Connection& print, const lateFeeLedger::Attached& ledgers)
    : print_(print),
      ledgers_(ledgers)
{
}

RunMarks::~RunMarks() = default;

namespace {

// The list's entries with the rows of the list that make each.
struct Entry {
    Marked marked;
    // The rowids of those rows, so that exactly they are deleted once set back.
    QList<qint64> ids;
};

QList<Entry> entries(db::Connection& print, const QString& schema)
{
    QList<Entry> out;
    // A print file without the list gives no entries instead of an error.
    if (!print.tableExists(listTable, false, schema))
        return out;
    // Rowid order keeps the rows that one add() wrote next to each other, which the grouping below
    // relies on.
    auto rows = print.openRecordset(
        QStringLiteral("select rowid as qelv_row, * from %1 order by rowid").arg(db::qualified(schema, listTable)), {},
        db::LockType::ForwardOnly);
    for (; !rows->isEOF(); rows->moveNext()) {
        Marked m;
        m.enterprise = rows->value(QStringLiteral("DanWeiBianHao")).toString();
        // A nonzero FaPiao flag marks an invoice run's row; a notice run's rows leave invoice
        // empty.
        if (convert::toDouble(rows->value(QStringLiteral("FaPiao"))) != 0)
            m.invoice = InvoiceRun{RecordedInvoice::fromValues(rows->value(QStringLiteral("YuanFaPiaoBianHao")),
                                                               rows->value(QStringLiteral("YuanKaiPiaoRiQi")),
                                                               rows->value(QStringLiteral("YuanFaPiaoJinE")),
                                                               rows->value(QStringLiteral("YuanZNJ"))),
                                   lateFeeLedger::storedAmount(rows->value(QStringLiteral("FaPiaoJinE"))),
                                   lateFeeLedger::storedAmount(rows->value(QStringLiteral("ZNJ")))};
        // Rows kept from a printed invoice and the rows of a later run's invoice stay apart.
        if (out.isEmpty() || out.last().marked.enterprise != m.enterprise || out.last().marked.invoice != m.invoice)
            out << Entry{m, {}};
        // A null date becomes an invalid QDate, as stored() wrote it.
        const QVariant date = rows->value(QStringLiteral("KaiPiaoRiQi"));
        out.last().marked.rows << lateFeeLedger::InvoiceRow{rows->value(QStringLiteral("FaPiaoBianHao")).toString(),
                                                            date.isNull() ? QDate() : date.toDate()};
        out.last().ids << rows->value(QStringLiteral("qelv_row")).toLongLong();
    }
    return out;
}

} // namespace

QList<Marked> RunMarks::listed(db::Connection& print)
{
    QList<Marked> out;
    for (const Entry& e : entries(print, QString()))
        out << e.marked;
    return out;
}

// Qualifying the table with schema lets the same statement work on an attached print file; the
// count is the one execute returns.
int renumber(db::Connection& print, const QString& oldNumber, const QString& newNumber, const QString& schema)
{
    if (!print.tableExists(listTable, false, schema))
        return 0;
    return print.execute(
        QStringLiteral("Update %1 Set DanWeiBianHao = ? Where DanWeiBianHao = ?").arg(db::qualified(schema, listTable)),
        {newNumber, oldNumber});
}

int forget(db::Connection& print, const QString& number, const QString& schema)
{
    if (!print.tableExists(listTable, false, schema))
        return 0;
    return print.execute(QStringLiteral("Delete from %1 Where DanWeiBianHao = ?").arg(db::qualified(schema, listTable)),
                         {number});
}

int setBackVoided(db::Connection& conn, const QString& schema, const QString& ledgerTable, const QString& enterprise,
                  const RecordedInvoice& now)
{
    int setBack = 0;
    // Numbers compare by their NOCASE key, so a list row spelled in other letter case still
    // matches.
    const QString key = db::nocaseKey(enterprise);
    for (const Entry& e : entries(conn, schema)) {
        // Notice-run entries and unprinted invoices are passed over and stay listed.
        if (db::nocaseKey(e.marked.enterprise) != key || !e.marked.invoice || !printed(*e.marked.invoice, now))
            continue;
        // The entries were read in full beforehand, so deleting their rows inside this loop does
        // not disturb the walk.
        setBack += lateFeeLedger::setBack(conn, ledgerTable, e.marked.rows);
        for (const qint64 id : e.ids)
            conn.execute(QStringLiteral("Delete from %1 Where rowid = ?").arg(db::qualified(schema, listTable)), {id});
    }
    return setBack;
}

bool RunMarks::takeOutEarlier(const QStringList& tables, const std::function<bool(const Marked&)>& stands)
{
    // All set-backs, the rebuilt list and the emptied documents commit together or not at all.
    return db::inTransaction(print_, [&] {
        QList<Marked> kept;
        for (const Marked& m : listed(print_)) {
            // A mark whose enterprise has no attached ledger is not set back, and since it is not
            // kept, the delete below forgets it.
            if (!ledgers_.holds(m.enterprise))
                continue;
            // Without a stands callback, no mark is kept.
            if (stands && stands(m)) {
                kept << m;
                continue;
            }
            lateFeeLedger::setBack(print_, ledgers_.table(m.enterprise), m.rows);
        }
        // Emptying the whole list and adding back the kept marks forgets all the others in one
        // statement.
        print_.execute(QStringLiteral("Delete from %1").arg(listTable));
        for (const Marked& m : kept)
            add(m);
        bool documents = false;
        for (const QString& table : tables)
            documents |= print_.execute(QStringLiteral("Delete from %1").arg(db::quoteIdentifier(table))) > 0;
        return documents;
    });
}

void RunMarks::add(const Marked& marked)
{
    // A mark without rows writes nothing, so listed() never shows it.
    if (marked.rows.isEmpty())
        return;
    // For a notice run, the invoice columns come from an empty InvoiceRun: an empty number and,
    // through stored(), nulls.
    const InvoiceRun none;
    const InvoiceRun& invoice = marked.invoice ? *marked.invoice : none;
    // Prepared at the first add() and reused for every later row on this object.
    if (!insert_) {
        insert_ = std::make_unique<db::PreparedStatement>(
            print_,
            QStringLiteral("Insert into %1 (DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, FaPiao, "
                           "YuanFaPiaoBianHao, YuanKaiPiaoRiQi, YuanFaPiaoJinE, YuanZNJ, FaPiaoJinE, ZNJ) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(listTable));
        // Every value comes from a column of the same definition (the register's number, the ledger's
        // row, the billing row's invoice) or is the run's own flag and amounts: checking each again
        // would only cost its time, a row at a time over the whole county.
        insert_->trustValues();
    }
    // One list row per ledger row, each repeating the enterprise and invoice columns that
    // entries() groups them back by.
    for (const lateFeeLedger::InvoiceRow& row : marked.rows)
        insert_->run({marked.enterprise, row.number, stored(row.date), marked.invoice ? 1 : 0, invoice.before.number,
                      stored(invoice.before.date), stored(invoice.before.amount), stored(invoice.before.lateFee),
                      stored(invoice.amount), stored(invoice.lateFee)});
}

} // namespace lateFeeMarks
