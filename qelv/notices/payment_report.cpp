/*
 * Checks the month typed in the payment report window and builds that report's query over the
 * statistics work table tjktmp, with its column names taken from billingColumns for that month.
 */
#include "qelv/notices/payment_report.h"

#include "platform/convert/convert.h"
#include "qelv/domain/billing_columns.h"

#include <cmath>

namespace paymentReport {

// Checks run in order: empty, numeric, range, whole number. A refusal carries month 0. For
// example, "3.5" passes the range check and is refused as not whole.
Month checkMonth(const QString& text)
{
    if (text.isEmpty())
        return {0, QStringLiteral("排污费月份不能为空！")};
    if (!convert::isNumeric(text))
        return {0, QStringLiteral("排污费月份应为数字！")};
    const double value = convert::toDouble(text);
    if (value > 12 || value < 1)
        return {0, QStringLiteral("排污费月份应在 1 - 12 之间！")};
    if (value != std::floor(value))
        return {0, QStringLiteral("排污费月份应为整数！")};
    return {static_cast<int>(value), QString()};
}

QString querySql(int month, bool paid)
{
    const billingColumns::Month c(month);
    // Only rows with the month's billed flag set to 1 are selected, sorted by squad and then by
    // enterprise number.
    return QStringLiteral("Select DanWeiBianHao as [单位编号],DanWeiQuangCheng as [单位名称],%1 AS [发票编号],"
                          "%2 AS [发票金额],%3 AS [开票日期],%4 AS [到账日期],DanWeiFenQu AS [所属中队] from tjktmp "
                          "WHERE %5=%6 and %7=1 Order by DanWeiFenQu,DanWeiBianHao asc ;")
        .arg(c.invoiceNumber(), c.invoiceAmount(), c.invoiceDate(), c.paymentDate(), c.paid(),
             QLatin1String(paid ? "1" : "0"), c.billed());
}

} // namespace paymentReport
