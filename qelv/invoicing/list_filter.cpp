/*
 * Turns the filter dialog's two rows into a parameterised condition over KPKZK. Each row is
 * checked against the operator list and becomes SQL on DanWeiBianHao or on the month's
 * invoice-number column, with `?` placeholders for its values. buildListCondition joins the two
 * rows with a checked conjunction. text() shows the result to the operator, and narrowing() puts
 * it inside the list query's own condition.
 */
#include "qelv/invoicing/list_filter.h"
#include "qelv/domain/billing_columns.h"

namespace invoicing {

namespace {

const char* const enterpriseField = "单位编号";
const char* const invoiceField = "发票编号";
const char* const like = " Like ";

bool isFilterField(const QString& f)
{
    return f == QString::fromUtf8(enterpriseField) || f == QString::fromUtf8(invoiceField);
}

// Distinguishes an empty operator from an unknown one, so the message asks for a choice or names
// the text refused.
void requireOperator(const QString& op)
{
    if (!filterOperators().contains(op))
        throw FilterInputError(op.trimmed().isEmpty()
                                   ? QStringLiteral("请选择比较的运算符。")
                                   : QStringLiteral("运算符“%1”不能用，请从列表中选择。").arg(op.trimmed()));
}

// The condition of one row, the first row's form for an empty Like value only when `firstRow`.
ListCondition rowCondition(const FilterRow& row, int month, bool firstRow)
{
    requireOperator(row.op);
    const QString& o = row.op;
    const QString& v = row.value;
    if (row.field == QString::fromUtf8(enterpriseField)) {
        // Like wraps the value in %, so it matches anywhere: 10 becomes %10%.
        if (o == QLatin1String(like))
            return {QStringLiteral("DanWeiBianHao") + o + QLatin1Char('?'),
                    {QStringLiteral("%") + v + QStringLiteral("%")}};
        return {QStringLiteral("DanWeiBianHao") + o + QLatin1Char('?'), {v}};
    }
    const QString column = billingColumns::Month(month).invoiceNumber();
    if (o == QLatin1String(like)) {
        // An empty Like value on the first row gives a two-part condition, a Like test against
        // Null or a Like test against an empty bound value.
        if (v.isEmpty() && firstRow)
            return {column + o + QStringLiteral("Null OR ") + column + o + QLatin1Char('?'), {QString()}};
        return {column + o + QLatin1Char('?'), {QStringLiteral("%") + v + QStringLiteral("%")}};
    }
    // With an empty value, = and <> become null tests, because a comparison with null matches no
    // row.
    if (v.isEmpty() && o == QLatin1String(" = "))
        return {column + QStringLiteral(" IS NULL"), {}};
    if (v.isEmpty() && o == QLatin1String(" <> "))
        return {column + QStringLiteral(" IS NOT NULL"), {}};
    return {column + o + QLatin1Char('?'), {v}};
}

} // namespace

QString ListCondition::text() const
{
    QString out;
    int next = 0;
    for (QChar c : sql) {
        // Placeholders beyond the number of values are copied as they stand.
        if (c == QLatin1Char('?') && next < values.size())
            out += QLatin1Char('\'') + values.at(next++).toString() + QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

QString ListCondition::narrowing(const QString& ownCondition) const
{
    return isEmpty() ? ownCondition : ownCondition + QStringLiteral(" and (") + sql + QLatin1Char(')');
}

QStringList filterFields()
{
    return {QString::fromUtf8(enterpriseField), QString::fromUtf8(invoiceField)};
}

QStringList filterOperators()
{
    return {QStringLiteral(" = "), QStringLiteral(" <> "), QStringLiteral(" > "),    QStringLiteral(" >= "),
            QStringLiteral(" < "), QStringLiteral(" <= "), QString::fromLatin1(like)};
}

QStringList filterConjunctions()
{
    return {QStringLiteral(" AND "), QStringLiteral(" OR ")};
}

ListCondition buildListCondition(const FilterRow& first, const QString& conjunction, const FilterRow& second, int month)
{
    ListCondition result;
    // A first row whose field is empty or unknown adds nothing and raises no error, even when its
    // operator is invalid.
    if (!first.field.isEmpty() && isFilterField(first.field))
        result = rowCondition(first, month, true);
    if (conjunction.isEmpty() || second.field.isEmpty() || !isFilterField(second.field))
        return result;
    // The conjunction is checked only once the second row counts.
    if (!filterConjunctions().contains(conjunction))
        throw FilterInputError(
            QStringLiteral("“%1”不能连接两个条件，请从列表中选择“AND”或“OR”。").arg(conjunction.trimmed()));
    const ListCondition more = rowCondition(second, month, false);
    // Without a first condition the second row stands alone, and its conjunction is dropped.
    if (result.isEmpty())
        return more;
    result.sql += conjunction + more.sql;
    result.values += more.values;
    return result;
}

} // namespace invoicing
