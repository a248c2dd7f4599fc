#include "qelv/domain/late_fee_ledger.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/error/error.h"

namespace lateFeeLedger {

QString tableName(const QString& number)
{
    return QStringLiteral("ZNJ") + number;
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
    return QStringLiteral("FaPiaoBianHao = ? AND (date(KaiPiaoRiQi) = date(?) OR (KaiPiaoRiQi IS NULL AND ? IS NULL))");
}

QVariantList invoiceRowParams(const QString& number, const QDate& invoiceDate)
{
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
    if (!all.first())
        return out;
    const int number = all.column(QStringLiteral("FaPiaoBianHao"));
    const int invoiced = all.column(QStringLiteral("KaiPiaoRiQi"));
    const int fee = all.column(QStringLiteral("ShouFeiJinE"));
    const int paid = all.column(QStringLiteral("DaoZhangQingKuang"));
    const int paidOn = all.column(QStringLiteral("DaoZhangRiQi"));
    const int document = all.column(QStringLiteral("PiaoJuLeiXing"));
    const int charged = all.column(QStringLiteral("ZNJYiShou"));
    do {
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
    if (v.userType() == qMetaTypeId<convert::Currency>())
        return v.value<convert::Currency>();
    return convert::toCurrency(convert::toDouble(v));
}

QList<lateFee::LedgerRow> rows(db::Connection& ledgers, const QString& table)
{
    return readRows(ledgers, table, nullptr);
}

Charged charge(db::Connection& ledgers, const QString& enterprise, const QDate& invoiceDate, const LateFeeTerms& terms)
{
    Charged out;
    if (!terms.on)
        return out;
    const QString table = db::quoteIdentifier(tableName(enterprise));
    QList<qint64> ids;
    const QList<lateFee::LedgerRow> all = readRows(ledgers, table, &ids);
    const lateFee::Charge charge = lateFee::compute(all, invoiceDate, terms);
    out.fee = charge.fee;
    if (charge.charged.isEmpty())
        return out;
    db::PreparedStatement mark(ledgers, QStringLiteral("Update %1 Set ZNJYiShou = 1 Where rowid = ?").arg(table));
    for (const qsizetype i : charge.charged) {
        mark.run({ids.at(i)});
        out.rows << InvoiceRow{all.at(i).number, all.at(i).invoiced.day()};
    }
    return out;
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
    const QString table = find(ledgers, enterprise);
    if (table.isEmpty())
        return false;
    return ledgers
               .scalar(QStringLiteral("select count(*) from %1 where ifnull(PiaoJuLeiXing, 0) <> 0 AND %2")
                           .arg(db::quoteIdentifier(table), invoiceRowCondition()),
                       invoiceRowParams(number, invoiceDate))
               .toInt() > 0;
}

bool exists(db::Connection& ledgers, const QString& number, const QString& schema)
{
    return ledgers.tableExists(tableName(number), false, schema);
}

bool ensure(db::Connection& ledgers, const QString& number)
{
    if (exists(ledgers, number))
        return false;
    ledgers.createTable(tableName(number), columns());
    return true;
}

// Table names compare as SQLite's NOCASE does.
Names::Names(db::Connection& ledgers)
{
    auto all = ledgers.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {},
                                     db::LockType::ForwardOnly);
    // The first of two spellings of one name, as a look-up in the list finds it.
    for (; !all->isEOF(); all->moveNext()) {
        const QString name = all->value(0).toString();
        const QString key = db::nocaseKey(name);
        if (!names_.contains(key))
            names_.insert(key, name);
    }
}

QString Names::find(const QString& number) const
{
    return names_.value(db::nocaseKey(tableName(number)));
}

namespace {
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

Attached::~Attached()
{
    try {
        while (print_.inTransaction())
            print_.rollback();
        print_.detach(QString::fromLatin1(attachedSchema));
    } catch (...) {
        // The connection goes with the run's files; a detach that fails leaves nothing behind.
        platform::warnDropped("late-fee ledgers: detaching from the print file");
    }
}

} // namespace lateFeeLedger
