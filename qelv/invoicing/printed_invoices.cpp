/*
 * Finds which enterprises of a generation list already have an invoice number for the month, and
 * builds the messages that refuse or question a run over them. printedInvoices reads the year's
 * billing table KPKZK once, keeping the rows with a non-blank invoice number in a hash keyed by
 * db::nocaseKey of the enterprise number. It then walks the list in order to pick the rows that
 * match. without removes those enterprises from a list. The two message builders show at most ten
 * of them through firstTen.
 */
#include "qelv/invoicing/printed_invoices.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "qelv/domain/billing_columns.h"

#include <QHash>
#include <QSet>

namespace invoicing {

namespace {

QString listed(const QList<PrintedInvoice>& printed)
{
    QStringList lines;
    for (const PrintedInvoice& p : printed)
        lines << QStringLiteral("%1 %2%3").arg(p.enterprise, p.number,
                                               p.paid ? QStringLiteral("（已到账）") : QString());
    // Each line is the enterprise, then the invoice number, then a paid mark when set. A list of
    // fifteen shows ten lines and then "……".
    return firstTen(lines).join(QLatin1Char('\n'));
}

} // namespace

QList<PrintedInvoice> printedInvoices(db::Connection& billing, int month, const QList<ListedEnterprise>& list,
                                      bool selectedOnly)
{
    const billingColumns::Month c(month);
    auto rows = billing.openRecordset(
        QStringLiteral("select DanWeiBianHao, %1, %2 from KPKZK where trim(%1) <> ''").arg(c.invoiceNumber(), c.paid()),
        {}, db::LockType::ForwardOnly);
    QHash<QString, PrintedInvoice> recorded;
    for (; !rows->isEOF(); rows->moveNext()) {
        // When the billing file has several rows that fold to the same key, the first row read
        // wins and the later ones are skipped.
        const QString key = db::nocaseKey(rows->value(0).toString());
        if (recorded.contains(key))
            continue;
        // Paid only when the column is non-null and converts to non-zero: null gives false, 0
        // gives false, 1 gives true.
        const QVariant paid = rows->value(2);
        recorded.insert(key,
                        PrintedInvoice{QString(), rows->value(1).toString().trimmed(),
                                       !paid.isNull() && convert::toDouble(paid) != 0});
    }
    QList<PrintedInvoice> out;
    // With no invoice numbered this month, no list row can match, so the walk is skipped.
    if (recorded.isEmpty())
        return out;
    for (const ListedEnterprise& row : list) {
        if (selectedOnly && !row.ticked)
            continue;
        const auto found = recorded.constFind(db::nocaseKey(row.number));
        if (found == recorded.cend())
            continue;
        PrintedInvoice p = *found;
        // The enterprise keeps the spelling of the list row, not the billing row, so without() and
        // the messages match what the user sees.
        p.enterprise = row.number;
        out << p;
    }
    return out;
}

QList<ListedEnterprise> without(const QList<ListedEnterprise>& list, const QList<PrintedInvoice>& printed)
{
    // Keys of the printed enterprises, folded the same way as in printedInvoices so that case
    // differences still match.
    QSet<QString> left;
    for (const PrintedInvoice& p : printed)
        left.insert(db::nocaseKey(p.enterprise));
    QList<ListedEnterprise> out;
    for (const ListedEnterprise& row : list)
        if (!left.contains(db::nocaseKey(row.number)))
            out << row;
    return out;
}

QString regenerationRefusal(const QList<PrintedInvoice>& printed)
{
    return QStringLiteral("以下 %1 个单位本月的发票已经打印，不能重新生成（单位 发票编号）：\n%2\n"
                          "要重新生成这些单位的发票，请先作废原来的发票。")
        .arg(printed.size())
        .arg(listed(printed));
}

QString regenerationQuestion(const QList<PrintedInvoice>& printed, int others)
{
    return QStringLiteral("以下 %1 个单位本月的发票已经打印或到账，不再重新生成（单位 发票编号）：\n%2\n"
                          "要重新生成这些单位的发票，请先作废原来的发票。\n只生成其余 %3 个单位的发票吗？")
        .arg(printed.size())
        .arg(listed(printed))
        .arg(others);
}

QStringList firstTen(const QStringList& entries)
{
    constexpr qsizetype shown = 10;
    if (entries.size() <= shown)
        return entries;
    // Twelve entries give the first ten plus "……", eleven items in all.
    return entries.mid(0, shown) << QStringLiteral("……");
}

} // namespace invoicing
