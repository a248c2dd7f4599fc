// The order of values that sorting, filtering and finding share.
#include "platform/db/value_order.h"

#include "platform/convert/convert.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace db {

namespace {

bool isDate(const QVariant& v)
{
    return v.userType() == QMetaType::QDate || v.userType() == QMetaType::QDateTime;
}

double numberOf(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<convert::Currency>())
        return v.value<convert::Currency>().toDouble();
    if (v.userType() == QMetaType::QString)
        return convert::toDouble(v.toString());
    return v.toDouble();
}

// A UTF-16 unit as the order of SQLite's NOCASE puts it: A to Z as a to z, and the units of characters
// beyond U+FFFF after every other unit, as their code points (and UTF-8's bytes, which SQLite compares)
// come after U+E000..U+FFFF.
char32_t orderUnit(QChar c)
{
    char32_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u + ('a' - 'A');
    // Units U+E000..U+FFFF move down to 0xD800..0xF7FF and surrogates move up to 0xF800..0xFFFF:
    // 0xFFFF becomes 0xF7FF, a high surrogate 0xD83D becomes 0xF83D.
    if (u >= 0xE000)
        return u - 0x800;
    if (u >= 0xD800)
        return u + 0x2000;
    return u;
}

QString textOf(const QVariant& v)
{
    if (v.userType() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.userType() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

} // namespace

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || (v.isNull() && v.userType() != qMetaTypeId<convert::Currency>());
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    // Null sorts before every value, and two Nulls compare as 0 here; valuesEqual must therefore
    // reject Nulls itself.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Text counts as a number only against a value of number type and only when it reads as one:
    // "12" against 9 gives 12 > 9, while "12" against "9" compares as text, putting "12" first.
    const bool aNum = convert::isNumber(a) || (convert::isNumber(b) && convert::isNumeric(a.toString()));
    const bool bNum = convert::isNumber(b) || (convert::isNumber(a) && convert::isNumeric(b.toString()));
    if (aNum && bNum) {
        // Two currency values compare by their own order, without going through double; a mixed
        // pair goes through numberOf.
        if (a.userType() == qMetaTypeId<convert::Currency>() && b.userType() == a.userType()) {
            const auto x = a.value<convert::Currency>(), y = b.value<convert::Currency>();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const double x = numberOf(a), y = numberOf(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (isDate(a) && isDate(b)) {
        // A QDate is taken at the start of its day, so it equals a QDateTime at midnight of that
        // day.
        const QDateTime x = a.userType() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = b.userType() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Every other pair, such as a date against text, compares as text, with dates in their ISO
    // form from textOf.
    return compareNocase(textOf(a), textOf(b));
}

int compareNocase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = orderUnit(a[i]), y = orderUnit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With one text a prefix of the other, the shorter comes first: "ab" before "abc".
    return a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0);
}

bool valuesEqual(const QVariant& a, const QVariant& b)
{
    // The Null checks must stay, since compareValues gives 0 for two Nulls.
    return !isNullValue(a) && !isNullValue(b) && compareValues(a, b) == 0;
}

} // namespace db
