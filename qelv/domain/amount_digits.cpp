/*
 * Names the ten digit columns of a printed amount and spreads the amount's whole fen over them,
 * writing from 分 leftward.
 */
#include "qelv/domain/amount_digits.h"

#include "platform/convert/convert.h"
#include "qelv/domain/fee_items.h"

#include <cstdint>
#include <limits>

namespace amountDigits {

const std::array<QString, 10>& columnNames()
{
    static const std::array<QString, 10> names = {
        QStringLiteral("千万"), QStringLiteral("百万"), QStringLiteral("十万"), QStringLiteral("万"),
        QStringLiteral("千"),   QStringLiteral("百"),   QStringLiteral("十"),   QStringLiteral("元"),
        QStringLiteral("角"),   QStringLiteral("分")};
    return names;
}

std::array<QString, 10> digits(convert::Currency amount)
{
    std::array<QString, 10> out;
    out.fill(QStringLiteral(" "));
    // feeItems::wholeFen rounds the amount to whole fen first. The bound keeps the count within
    // int32, whose ten digits fit the ten columns.
    const std::int64_t fen = feeItems::wholeFen(amount).units() / 100;
    if (fen > std::numeric_limits<std::int32_t>::max())
        throw convert::Error(QStringLiteral("溢出"));
    // Digits fill from the right: 123456 fen puts 6 in 分 and 5 in 角, up to 1 in 千. A count of zero
    // or below writes nothing.
    int column = 9;
    for (std::int32_t n = static_cast<std::int32_t>(fen); n > 0; n /= 10)
        out[column--] = QString::number(n % 10);
    return out;
}

} // namespace amountDigits
