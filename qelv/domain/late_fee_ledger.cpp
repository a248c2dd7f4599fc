/*
 * Runs every statement on the enterprises' ZNJ ledgers, each through a File so that the same code
 * works on the ledger file's own connection or on a print file it is attached to. One invoice's
 * rows are always picked by invoiceRowCondition() with invoiceRowParams(): its number and its
 * invoice date. Changes that void, renumber, print or drop rows call lateFeeCharges on the same
 * connection, so the marks and their charges change with the rows in the caller's transaction.
 * Attached holds the ledger file on a print file's connection for a run, then rolls back and
 * detaches it.
 */
#include "qelv/domain/late_fee_ledger.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/error/error.h"
#include "qelv/domain/late_fee_charges.h"

#include <QStringList>

namespace lateFeeLedger {

QString tableName(const QString& number)
{
    // No escaping or case change: "0A1" gives ZNJ0A1, and statements name it through
    // File::table(), which quotes it.
    return QStringLiteral("ZNJ") + number;
}

QString File::table(const QString& name) const
{
    return db::qualified(schema, name);
}

QString File::ledger(const QString& enterprise) const
{
    return table(tableName(enterprise));
}

QList<db::ColumnDef> columns()
{
    using db::ColumnType;
    return {
        db::column(QStringLiteral("KaiPiaoRiQi"), ColumnType::DateTime),
        db::column(QStringLiteral("FaPiaoBianHao"), ColumnType::Text, 50),
        db::column(QStringLiteral("FaPiaoJinE"), ColumnType::Currency),
        db::column(QStringLiteral("ShouFeiJinE"), ColumnType::Currency),
        db::column(QStringLiteral("DaoZhangQingKuang"), ColumnType::Byte),
        db::column(QStringLiteral("DaoZhangRiQi"), ColumnType::DateTime),
        db::column(QStringLiteral("PiaoJuLeiXing"), ColumnType::Byte),
        db::column(QStringLiteral("ZNJYiShou"), ColumnType::Byte),
    };
}

QString invoiceRowCondition()
{
    // Three placeholders: the number, then the date twice. date() compares by day, so a stored
    // time of day does not matter. A row with no invoice date matches only when the date parameter
    // is Null, since = with Null is never true.
    return QStringLiteral("FaPiaoBianHao = ? AND (date(KaiPiaoRiQi) = date(?) OR (KaiPiaoRiQi IS NULL AND ? IS NULL))");
}

QVariantList invoiceRowParams(const QString& number, const QDate& invoiceDate)
{
    // An invalid date becomes Null, so only the IS NULL branch can match; the same value fills
    // both date placeholders.
    const QVariant date = invoiceDate.isValid() ? QVariant(invoiceDate) : QVariant();
    return {number, date, date};
}

QString find(db::Connection& ledgers, const QString& number, const QString& schema)
{
    return ledgers.tableSpelling(tableName(number), schema);
}

namespace {

lateFee::LedgerDate dateOf(const QVariant& v, const QString& table)
{
    // Only a date or a date-time is taken; any other value, a text for instance, throws and names
    // the ledger.
    if (v.isNull())
        return {};
    if (v.userType() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.userType() == QMetaType::QDate)
        return v.toDate();
    throw convert::Error(QStringLiteral("滞纳金表 %1 中的日期“%2”不是日期。").arg(table, v.toString()));
}

// A flag as the rule compares it: Null, or anything but a whole number, is neither 0 nor 1.
std::optional<int> flagOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    // 1.0 gives 1, 0.5 or a text that is no number gives nullopt.
    const double d = v.toDouble(&ok);
    if (!ok || d != static_cast<double>(static_cast<int>(d)))
        return std::nullopt;
    return static_cast<int>(d);
}

// The rows with their rowids, which charge() marks by.
QList<lateFee::LedgerRow> readRows(db::Connection& ledgers, const QString& table, QList<qint64>* ids)
{
    QList<lateFee::LedgerRow> out;
    // A ledger holds a few rows: read forward once by a statement of the layer, which costs less than
    // a recordset would. The fields are taken by name, whatever their order in the table.
    db::PreparedStatement all(ledgers, QStringLiteral("select rowid, * from %1 order by rowid").arg(table));
    // An empty ledger returns before any column is looked up.
    if (!all.first())
        return out;
    // The column indexes are looked up once, by name, and used for every row.
    const int number = all.column(QStringLiteral("FaPiaoBianHao"));
    const int invoiced = all.column(QStringLiteral("KaiPiaoRiQi"));
    const int fee = all.column(QStringLiteral("ShouFeiJinE"));
    const int paid = all.column(QStringLiteral("DaoZhangQingKuang"));
    const int paidOn = all.column(QStringLiteral("DaoZhangRiQi"));
    const int document = all.column(QStringLiteral("PiaoJuLeiXing"));
    const int charged = all.column(QStringLiteral("ZNJYiShou"));
    do {
        // rowid is column 0 of the select, and ids grows in step with out, so ids[i] is the id of
        // out[i].
        if (ids)
            *ids << all.value(0).toLongLong();
        out << lateFee::LedgerRow{all.value(number).toString(),     dateOf(all.value(invoiced), table),
                                  storedAmount(all.value(fee)),     flagOf(all.value(paid)),
                                  dateOf(all.value(paidOn), table), flagOf(all.value(document)),
                                  flagOf(all.value(charged))};
    } while (all.next());
    return out;
}

} // namespace

std::optional<convert::Currency> storedAmount(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    // Any value other than currency goes through a double, which throws for a text that is no
    // number.
    if (v.userType() == qMetaTypeId<convert::Currency>())
        return v.value<convert::Currency>();
    return convert::toCurrency(convert::toDouble(v));
}

QList<lateFee::LedgerRow> rows(db::Connection& ledgers, const QString& table, QList<qint64>* ids)
{
    return readRows(ledgers, table, ids);
}

int recordPayment(const File& file, const QString& enterprise, const InvoiceRow& invoice, const std::optional<int>& paid,
                  const std::optional<QDate>& paidOn)
{
    QStringList sets;
    QVariantList values;
    // Only the fields given are set. A payment date that is given but invalid stores Null,
    // clearing it.
    if (paid) {
        sets << QStringLiteral("DaoZhangQingKuang = ?");
        values << *paid;
    }
    if (paidOn) {
        sets << QStringLiteral("DaoZhangRiQi = ?");
        values << (paidOn->isValid() ? QVariant(*paidOn) : QVariant());
    }
    // With neither field given, no statement runs and no row counts as changed.
    if (sets.isEmpty())
        return 0;
    // The SET values come before the condition's three parameters, matching the placeholders'
    // order.
    return file.conn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                 .arg(file.ledger(enterprise), sets.join(u", "), invoiceRowCondition()),
                             values + invoiceRowParams(invoice.number, invoice.date));
}

Voided voidInvoice(const File& file, const QString& enterprise, const InvoiceRow& invoice)
{
    Voided out;
    // The count of deleted rows and the count of payments set back are returned apart; the second
    // comes from lateFeeCharges.
    out.rows = file.conn.execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(file.ledger(enterprise), invoiceRowCondition()),
        invoiceRowParams(invoice.number, invoice.date));
    out.setBack = lateFeeCharges::voided(file, enterprise, invoice);
    return out;
}

int renumberInvoice(const File& file, const QString& enterprise, const InvoiceRow& invoice, const QString& newNumber)
{
    // newNumber fills the SET placeholder, so it goes before the condition's parameters.
    const int changed = file.conn.execute(
        QStringLiteral("UPDATE %1 SET FaPiaoBianHao = ? WHERE %2").arg(file.ledger(enterprise), invoiceRowCondition()),
        QVariantList{newNumber} + invoiceRowParams(invoice.number, invoice.date));
    lateFeeCharges::invoiceRenumbered(file, enterprise, invoice, newNumber);
    return changed;
}

void markCollected(const File& file, const QString& enterprise, const InvoiceRow& invoice)
{
    file.conn.execute(
        QStringLiteral("Update %1 Set PiaoJuLeiXing=1 Where %2").arg(file.ledger(enterprise), invoiceRowCondition()),
        invoiceRowParams(invoice.number, invoice.date));
}

Settled settled(const File& file, const QString& enterprise, const InvoiceRow& invoice)
{
    Settled out;
    auto rows = file.conn.openRecordset(QStringLiteral("select DaoZhangQingKuang, PiaoJuLeiXing from %1 where %2")
                                            .arg(file.ledger(enterprise), invoiceRowCondition()),
                                        invoiceRowParams(invoice.number, invoice.date), db::LockType::ReadOnly);
    // A flag counts when it is not Null and not zero. Over several rows of one invoice the results
    // are or-ed, so any one row sets a field.
    const auto set = [&rows](int column) {
        const QVariant v = rows->value(column);
        return !v.isNull() && convert::toDouble(v) != 0;
    };
    for (; !rows->isEOF(); rows->moveNext()) {
        out.paid |= set(0);
        out.collected |= set(1);
    }
    return out;
}

void recordPrint(const File& file, const QString& enterprise, const QDate& month, const InvoiceRow& earlier,
                 const InvoiceRow& invoice, const convert::Currency& total, const convert::Currency& lateFee,
                 bool lateFeesOn)
{
    // A re-print replaces the earlier number's row; a row of that number from another year stays.
    if (!earlier.number.isEmpty())
        file.conn.execute(QStringLiteral("Delete from %1 where %2").arg(file.ledger(enterprise), invoiceRowCondition()),
                          invoiceRowParams(earlier.number, earlier.date));
    // With late fees off no row goes in, but the charges still follow the print below. The new row
    // is unpaid, not collected and not charged; ShouFeiJinE is the total less the late fee:
    // 120.0000 with a late fee of 20.0000 stores 100.0000.
    if (lateFeesOn)
        file.conn.execute(QStringLiteral("Insert into %1 (KaiPiaoRiQi,FaPiaoBianHao,FaPiaoJinE,ShouFeiJinE,"
                                         "DaoZhangQingKuang,DaoZhangRiQi,PiaoJuLeiXing,ZNJYiShou) "
                                         "values (?, ?, ?, ?, 0, NULL, 0, 0)")
                              .arg(file.ledger(enterprise)),
                          {invoice.date, invoice.number, QVariant::fromValue(total),
                           QVariant::fromValue(total - lateFee)});
    lateFeeCharges::printed(file, enterprise, month, invoice, earlier);
}

void renumberEnterprise(const File& file, const QString& oldNumber, const QString& newNumber, bool caseOnly)
{
    // The charges first, while the marks they set back are still in the ledger under the old number.
    lateFeeCharges::enterpriseRenumbered(file, oldNumber, newNumber, caseOnly);
    // The ledger's spelling in the file, or empty. A case-only change needs no copy, because the
    // file finds the ledger whatever its case.
    const QString ledger = find(file.conn, oldNumber, file.schema);
    if (!caseOnly && !ledger.isEmpty()) {
        QStringList names;
        for (const db::ColumnDef& c : columns())
            names << db::quoteIdentifier(c.name);
        // The same quoted list names the columns on both sides of the copy (%2 twice), so each
        // field lands in its own column.
        const QString list = names.join(QLatin1Char(','));
        const QString target = tableName(newNumber);
        file.conn.createTable(target, columns(), file.schema);
        file.conn.execute(
            QStringLiteral("Insert Into %1 (%2) Select %2 from %3").arg(file.table(target), list, file.table(ledger)));
        // The old ledger is dropped only after its rows are copied into the new one.
        file.conn.dropTable(ledger, file.schema);
    }
}

void removeEnterprise(const File& file, const QString& number)
{
    // When the enterprise has no ledger, only its charges are removed.
    const QString ledger = find(file.conn, number, file.schema);
    if (!ledger.isEmpty())
        file.conn.dropTable(ledger, file.schema);
    lateFeeCharges::enterpriseRemoved(file, number);
}

int setBack(db::Connection& ledgers, const QString& table, const QList<InvoiceRow>& rows)
{
    int changed = 0;
    for (const InvoiceRow& row : rows)
        changed += ledgers.execute(
            QStringLiteral("Update %1 Set ZNJYiShou = 0 Where ZNJYiShou <> 0 AND %2").arg(table, invoiceRowCondition()),
            invoiceRowParams(row.number, row.date));
    return changed;
}

bool onCollectionDocument(db::Connection& ledgers, const QString& enterprise, const QString& number,
                          const QDate& invoiceDate)
{
    // Without a ledger the answer is false, before any select names a missing table.
    if (!exists(ledgers, enterprise))
        return false;
    // An empty schema names the connection's own file.
    return settled({ledgers, QString()}, enterprise, {number, invoiceDate}).collected;
}

bool exists(db::Connection& ledgers, const QString& number, const QString& schema)
{
    return ledgers.tableExists(tableName(number), false, schema);
}

bool ensure(db::Connection& ledgers, const QString& number)
{
    // An existing ledger, in whatever case, is left as it is.
    if (exists(ledgers, number))
        return false;
    ledgers.createTable(tableName(number), columns());
    return true;
}

// Table names compare as SQLite's NOCASE does.
Names::Names(db::Connection& ledgers, const QString& schema)
{
    // Only entries of type 'table' are read, from the given schema's sqlite_master.
    auto all = ledgers.openRecordset(QStringLiteral("SELECT name FROM %1 WHERE type = 'table'")
                                         .arg(db::qualified(schema, QStringLiteral("sqlite_master"))),
                                     {}, db::LockType::ForwardOnly);
    // The first of two spellings of one name, as a look-up in the list finds it.
    for (; !all->isEOF(); all->moveNext()) {
        const QString name = all->value(0).toString();
        const QString key = db::nocaseKey(name);
        // ZNJ0a1 and ZNJ0A1 share one key; the first one read is kept.
        if (!names_.contains(key))
            names_.insert(key, name);
    }
}

QString Names::find(const QString& number) const
{
    // An enterprise without a ledger gives an empty string.
    return names_.value(db::nocaseKey(tableName(number)));
}

namespace {
// Every Attached uses this one schema name, and so do on(), holds() and table().
const char* const attachedSchema = "qelv_ledgers";
} // namespace

Attached::Attached(db::Connection& print, const QString& ledgersPath)
    : print_(print)
{
    print_.attachPath(ledgersPath, QString::fromLatin1(attachedSchema));
}

bool Attached::holds(const QString& number) const
{
    return exists(print_, number, QString::fromLatin1(attachedSchema));
}

QString Attached::table(const QString& number) const
{
    return db::qualified(QString::fromLatin1(attachedSchema), tableName(number));
}

// It names the schema without checking that a file is attached.
File Attached::on(db::Connection& print)
{
    return File{print, QString::fromLatin1(attachedSchema)};
}

Attached::~Attached()
{
    try {
        // Each open transaction level is rolled back until none is left, since the detach below
        // cannot run inside a transaction.
        while (print_.inTransaction())
            print_.rollback();
        print_.detach(QString::fromLatin1(attachedSchema));
    } catch (...) {
        // The connection goes with the run's files; a detach that fails leaves nothing behind.
        platform::warnDropped("late-fee ledgers: detaching from the print file");
    }
}

} // namespace lateFeeLedger
