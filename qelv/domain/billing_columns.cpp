/*
 * Builds billing column names for one month as "M", the month number and a suffix, so month 3 with
 * "X" gives "M3X"; months outside 1 to 12 throw.
 */
#include "qelv/domain/billing_columns.h"

#include <stdexcept>

namespace billingColumns {

Month::Month(int month)
    : month_(month)
{
    if (month < 1 || month > 12)
        throw std::out_of_range("billing column of month " + std::to_string(month));
}

QString Month::name(const char* suffix) const
{
    return QLatin1Char('M') + QString::number(month_) + QLatin1String(suffix);
}

} // namespace billingColumns
