/*
 * Stores, reads back and compares the invoice each collection document was made from. write adds
 * one WTFP row as a document is made, and read returns those rows in insertion order. billed reads
 * the same four values of a month from KPKZK. change compares a stored invoice with billed's
 * result and names the first difference, so a print can tell which documents still match their
 * invoice.
 */
#include "qelv/domain/collection_invoices.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "qelv/domain/billing_columns.h"

#include <QVariant>

namespace collectionInvoices {

namespace {

// These helpers turn Null into an empty, zero, invalid or false value, so a WTFP row and a KPKZK
// row compare alike.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A Currency value is taken as it is; any other type goes through double.
convert::Currency amount(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.userType() == qMetaTypeId<convert::Currency>())
        return v.value<convert::Currency>();
    return convert::toCurrency(convert::toDouble(v));
}

QDate date(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

// Any value other than zero counts as set.
bool flag(const QVariant& v)
{
    return !v.isNull() && v.toInt() != 0;
}

QString tableName()
{
    return QString::fromLatin1(table);
}

} // namespace

void write(db::Connection& print, const Invoice& invoice)
{
    // An invalid date is written as Null and the paid flag as 1 or 0, which date() and flag() read
    // back to the same values.
    print.execute(QStringLiteral("insert into %1 (DanWeiBianHao, FaPiaoBianHao, FaPiaoJinE, KaiPiaoRiQi, "
                                 "DaoZhangQingKuang) values (?, ?, ?, ?, ?)")
                      .arg(db::quoteIdentifier(tableName())),
                  {invoice.enterprise, invoice.number, QVariant::fromValue(invoice.amount),
                   invoice.date.isValid() ? QVariant(invoice.date) : QVariant(), invoice.paid ? 1 : 0});
}

QList<Invoice> read(db::Connection& print)
{
    QList<Invoice> out;
    // A file without WTFP gives an empty list.
    if (!print.tableExists(tableName()))
        return out;
    // Ordering by rowid returns the rows in the order write added them.
    auto rows = print.openRecordset(QStringLiteral("select DanWeiBianHao, FaPiaoBianHao, FaPiaoJinE, KaiPiaoRiQi, "
                                                   "DaoZhangQingKuang from %1 order by rowid")
                                        .arg(db::quoteIdentifier(tableName())),
                                    {}, db::LockType::ReadOnly);
    for (; !rows->isEOF(); rows->moveNext())
        out << Invoice{text(rows->value(0)), text(rows->value(1)), amount(rows->value(2)), date(rows->value(3)),
                       flag(rows->value(4))};
    return out;
}

std::optional<Invoice> billed(db::Connection& billing, const QString& enterprise, int month)
{
    // The Month constructor throws std::out_of_range for a month outside 1 to 12.
    const billingColumns::Month m(month);
    // The month's columns without quotes: a yearly file that lacks one fails with SQLite's "no such
    // column", which names it, where a quoted name would be taken for a text.
    auto row = billing.openRecordset(QStringLiteral("select %1, %2, %3, %4 from KPKZK where DanWeiBianHao = ?")
                                         .arg(m.invoiceNumber(), m.invoiceAmount(), m.invoiceDate(), m.paid()),
                                     {enterprise}, db::LockType::ReadOnly);
    // Only the first matching row is read.
    if (row->isEOF())
        return std::nullopt;
    return Invoice{enterprise, text(row->value(0)), amount(row->value(1)), date(row->value(2)), flag(row->value(3))};
}

// The checks run in this order and only the first difference is reported: an invoice both voided
// and paid reports only 已经作废. Numbers are compared exactly, with letter case counting.
QString change(const Invoice& madeFrom, const std::optional<Invoice>& now)
{
    const QString invoice = QStringLiteral("发票 %1").arg(madeFrom.number);
    if (!now)
        return QStringLiteral("本年的开票记录中已没有这个单位");
    if (now->number.isEmpty())
        return invoice + QStringLiteral(" 已经作废");
    if (now->number != madeFrom.number)
        return invoice + QStringLiteral(" 的编号已改为 %1").arg(now->number);
    if (now->paid != madeFrom.paid)
        return invoice + (now->paid ? QStringLiteral(" 已经到账") : QStringLiteral(" 的到账已经取消"));
    // Amount and date share one message.
    if (now->amount != madeFrom.amount || now->date != madeFrom.date)
        return invoice + QStringLiteral(" 的金额或开票日期已经改变");
    return QString();
}

} // namespace collectionInvoices
