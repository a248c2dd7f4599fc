/*
 * Finds invoices in a year's KPKZK billing file in four ways: by exact number, by the numeric
 * value of a digits-only number, by the first number within a range, and by enterprise full name
 * with a fee month. search() takes the year from the typed text and opens that year's billing
 * file, throwing Error when it is missing, along with the enterprise register. It then either
 * finds a typed number's enterprise and month, or turns the name into enterprise numbers; a
 * refusal text ends it with nothing found. openGrid later reads that month's invoice columns for
 * those enterprises from the Search's own billing connection.
 */
#include "qelv/domain/invoice_search.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"

#include <functional>
#include <optional>

namespace invoiceSearch {

namespace {

int typedYear(int operatingYear, const QString& text)
{
    const QString typed = text.trimmed();
    // Typed "2003" is read as the date 2003-01-01, giving 2003; blank text, spaces included, gives
    // the operating year.
    return typed.isEmpty() ? operatingYear : convert::toDate(typed + QStringLiteral("-01-01")).year();
}

std::unique_ptr<db::Connection> openBilling(const dataFiles::Folder& folder, int year)
{
    const QString name = dataFiles::billing(year);
    // Checked before opening so that the refusal names both the year and the file.
    if (!files::exists(folder.file(name)))
        throw Error(QStringLiteral("没有%1年的开票数据：文件 %2 不存在。").arg(year).arg(name));
    auto billing = std::make_unique<db::Connection>();
    billing->openPath(folder.file(name));
    return billing;
}

} // namespace

namespace {

// The first row of which a month column meets the month's condition, with the first month that does,
// so the row found always names its month. `params` are one month's parameters.
std::optional<Found> firstInMonths(db::Connection& billing, const std::function<QString(int month)>& condition,
                                   const std::function<QVariantList(int month)>& params)
{
    // The case gives the lowest month whose condition holds: a number found in both M3P and M7P
    // reports month 3. The where clause ORs the same twelve conditions.
    QString monthCase = QStringLiteral("case");
    QStringList anyMonth;
    QVariantList caseParams, anyParams;
    for (int m = 1; m <= 12; ++m) {
        monthCase += QStringLiteral(" when %1 then %2").arg(condition(m)).arg(m);
        anyMonth << QStringLiteral("(%1)").arg(condition(m));
        // The case's twelve parameter sets come first because the case precedes the where clause
        // in the statement.
        caseParams += params(m);
        anyParams += params(m);
    }
    auto found = billing.openRecordset(QStringLiteral("Select DanWeiBianHao, %1 end as FoundMonth from kpkzk where %2")
                                           .arg(monthCase, anyMonth.join(QStringLiteral(" or "))),
                                       caseParams + anyParams, db::LockType::ReadOnly);
    // The statement has no ordering, so when several rows match, the row read first is returned.
    if (found->isEOF())
        return std::nullopt;
    return Found{found->value(0).toString(), found->value(1).toInt()};
}

} // namespace

std::optional<Found> byNumber(db::Connection& billing, const QString& number)
{
    // Under the column's own comparison.
    return firstInMonths(
        billing, [](int m) { return billingColumns::Month(m).invoiceNumber() + QStringLiteral(" = ?"); },
        [&number](int) { return QVariantList{number}; });
}

namespace {

// The month's number when it is digits only, blanks around it aside: the text, and its whole-number
// value.
QString digitsOf(int m)
{
    return QStringLiteral("trim(%1)").arg(billingColumns::Month(m).invoiceNumber());
}

QString isDigits(const QString& digits)
{
    // The glob matches any text holding a non-digit. A number padded with blanks, like " 0042 ",
    // trims to "0042" and counts, with value 42; "4a2" and the empty text do not count.
    return QStringLiteral("%1 <> '' and %1 not glob '*[^0-9]*'").arg(digits);
}

QString valueOf(const QString& digits)
{
    return QStringLiteral("cast(%1 as integer)").arg(digits);
}

} // namespace

std::optional<Found> byNumberValue(db::Connection& billing, std::int64_t value, const std::optional<Found>& except)
{
    return firstInMonths(
        billing,
        [&except](int m) {
            const QString digits = digitsOf(m);
            QString c = QStringLiteral("%1 and %2 = ?").arg(isDigits(digits), valueOf(digits));
            // Only the excepted enterprise's row in the excepted month is left out; the same
            // enterprise in other months, or other enterprises in that month, still match.
            if (except && except->month == m)
                c += QStringLiteral(" and DanWeiBianHao <> ?");
            return c;
        },
        [&](int m) {
            // Parameters follow the placeholders in order: the value first, then the excepted
            // enterprise where its clause was added.
            QVariantList p{QVariant::fromValue<qlonglong>(value)};
            if (except && except->month == m)
                p << except->enterprise;
            return p;
        });
}

std::optional<Carried> firstInRange(db::Connection& billing, std::int64_t first, std::int64_t last,
                                    const std::function<bool(const Found&)>& except)
{
    // Each month's numbers in the range, the twelve months in one statement: one pass over the file per
    // month, however many numbers the range holds.
    QStringList months;
    QVariantList params;
    for (int m = 1; m <= 12; ++m) {
        const QString digits = digitsOf(m);
        // One select per month, each with its month as a literal, so every row carries the month
        // it matched in.
        months << QStringLiteral("select DanWeiBianHao, %1 as FoundMonth, %2 as Number, %3 as Value from KPKZK "
                                 "where %4 and %3 between ? and ?")
                      .arg(QString::number(m), digits, valueOf(digits), isDigits(digits));
        // Both bounds are inclusive (between), with one pair per month's select.
        params << QVariant::fromValue<qlonglong>(first) << QVariant::fromValue<qlonglong>(last);
    }
    // Ordering by value, then month, then enterprise puts the smallest number in range first. For
    // range 100–105, value 101 in month 9 comes before value 103 in month 2.
    auto found = billing.openRecordset(months.join(QStringLiteral(" union all ")) +
                                           QStringLiteral(" order by Value, FoundMonth, DanWeiBianHao"),
                                       params, db::LockType::ForwardOnly);
    for (; !found->isEOF(); found->moveNext()) {
        const Found invoice{found->value(0).toString(), found->value(1).toInt()};
        // Rows the caller excepts are skipped, and the first remaining row is returned with its
        // untrimmed text and its integer value.
        if (except && except(invoice))
            continue;
        return Carried{invoice, found->value(2).toString(), found->value(3).toLongLong()};
    }
    return std::nullopt;
}

namespace {

// A fee month typed for a search by name, or the message that refuses the two texts (either empty, a
// month that is no number or out of range).
struct TypedMonth {
    int month = 0;
    QString refusal;
};

TypedMonth typedMonth(const QString& name, const QString& month)
{
    // Both texts are checked for emptiness before the month is looked at as a number.
    if (month.isEmpty() || name.isEmpty())
        return {0, QStringLiteral("按单位名称查询时，单位名称和排污费月份不能为空！")};
    if (!convert::isNumeric(month))
        return {0, QStringLiteral("排污费月份输入的不是数字！")};
    const double typed = convert::toDouble(month);
    // Values outside 1–12 are refused, so 0 and 13 are rejected before the conversion below.
    if (typed > 12 || typed < 1)
        return {0, QStringLiteral("排污费月份输入数字要在 1-12 之间！")};
    return {convert::toInt16(typed), QString()};
}

QStringList enterprisesNamed(db::Connection& enterprises, const QString& name)
{
    // Only an exact match on the full name counts, and every enterprise bearing that name is
    // returned.
    auto named = enterprises.openRecordset(QStringLiteral("Select DanWeiBianHao from dw Where DanWeiQuangCheng = ?"),
                                           {name}, db::LockType::ReadOnly);
    QStringList numbers;
    for (; !named->isEOF(); named->moveNext())
        numbers << named->value(0).toString();
    return numbers;
}

QString gridQuery(int month, int enterprises)
{
    const billingColumns::Month c(month);
    QString sql = QStringLiteral("Select DanWeiBianHao as [单位编号],%1 as [发票编号],%2 as [发票金额],"
                                 "[%3] as [开票日期],%4 as [到账],%5 as [到账日期] From kpkzk "
                                 "where DanWeiBianHao = ?")
                      .arg(c.invoiceNumber(), c.invoiceAmount(), c.invoiceDate(), c.paid(), c.paymentDate());
    // The base query already holds one placeholder, so the loop adds one fewer than the count:
    // three enterprises give three placeholders.
    for (int i = 1; i < enterprises; ++i)
        sql += QStringLiteral(" or DanWeiBianHao = ?");
    return sql;
}

} // namespace

std::unique_ptr<db::Recordset> openGrid(db::Connection& billing, int month, const QStringList& enterprises)
{
    QVariantList params;
    for (const QString& n : enterprises)
        params << n;
    return billing.openRecordset(gridQuery(month, int(enterprises.size())), params, db::LockType::ReadOnly);
}

Search search(const dataFiles::Folder& folder, int operatingYear, const QString& yearText, const QString& number,
              const QString& name, const QString& monthText)
{
    Search s;
    s.year = typedYear(operatingYear, yearText);
    s.billing = openBilling(folder, s.year);
    db::Connection enterprises;
    enterprises.openPath(folder.file(dataFiles::enterprises));
    // A typed number wins: the name and month texts are then not looked at.
    if (!number.isEmpty()) {
        const auto found = byNumber(*s.billing, number);
        if (!found) {
            s.refusal = QStringLiteral("没有找到该发票!");
            return s;
        }
        s.byNumber = true;
        s.month = found->month;
        s.enterprises = {found->enterprise};
        s.name = enterprises.scalar(QStringLiteral("Select DanWeiQuangCheng from dw Where DanWeiBianHao = ?"),
                                    {found->enterprise});
        return s;
    }
    const TypedMonth month = typedMonth(name, monthText);
    if (!month.refusal.isEmpty()) {
        s.refusal = month.refusal;
        return s;
    }
    s.month = month.month;
    s.enterprises = enterprisesNamed(enterprises, name);
    // Here the month is valid but no enterprise bears the name; s.month is still set.
    if (s.enterprises.isEmpty())
        s.refusal = QStringLiteral("没有找到该单位!");
    return s;
}

} // namespace invoiceSearch
