#include "qelv/domain/late_fee.h"

#include "platform/convert/convert.h"

#include <cstdint>

LateFeeTerms lateFeeTermsFromRow(const std::function<QVariant(const QString& field)>& field)
{
    LateFeeTerms t;
    t.on = convert::toDouble(field(QStringLiteral("ZhiNaJinXiTong"))) != 0;
    t.graceDays = convert::toInt16(convert::toDouble(field(QStringLiteral("QiShiTianShu"))));
    t.dailyRate = static_cast<float>(convert::toDouble(field(QStringLiteral("BiLi"))));
    return t;
}

namespace lateFee {

LedgerDate::LedgerDate(const QDate& day)
    : day_(day)
{
}

LedgerDate::LedgerDate(const QDateTime& moment)
{
    if (!moment.isValid())
        return;
    day_ = moment.date();
    time_ = moment.time();
}

double LedgerDate::dayNumber() const
{
    const double day = static_cast<double>(day_.toJulianDay());
    return time_ ? day + time_->msecsSinceStartOfDay() / 86400000.0 : day;
}

namespace {

// On or before a day, as the ledger compares its dates with a day alone: a date with a time on that
// very day comes after it.
bool onOrBefore(const LedgerDate& date, const QDate& day)
{
    return !date.isNull() && (date.day() < day || (date.day() == day && !date.time()));
}

bool before(const LedgerDate& date, const QDate& day)
{
    return !date.isNull() && date.day() < day;
}

convert::Currency amount(const std::optional<convert::Currency>& fee)
{
    if (!fee)
        throw convert::Error(QStringLiteral("无效使用 Null"));
    return *fee;
}

convert::Currency times(convert::Currency amount, std::int16_t days)
{
    std::int64_t units = 0;
    if (__builtin_mul_overflow(amount.units(), static_cast<std::int64_t>(days), &units))
        throw convert::Error(QStringLiteral("溢出"));
    return convert::Currency::fromUnits(units);
}

bool overdueUnpaid(const LedgerRow& row, const QDate& cutOff)
{
    return row.paid == 0 && row.document == 0 && onOrBefore(row.invoiced, cutOff);
}

bool paidNotCharged(const LedgerRow& row)
{
    return row.paid == 1 && row.document == 0 && row.charged == 0 && !row.paidOn.isNull();
}

} // namespace

Charge compute(const QList<LedgerRow>& rows, const QDate& invoiceDate, const LateFeeTerms& terms)
{
    Charge charge;
    if (!terms.on)
        return charge;
    // The rate is kept in single precision; it takes part in double arithmetic as its exact value.
    const double rate = static_cast<double>(terms.dailyRate);
    const QDate cutOff = invoiceDate.addDays(-terms.graceDays);

    bool overdue = false;
    convert::Currency unpaid;
    for (const LedgerRow& row : rows)
        if (overdueUnpaid(row, cutOff)) {
            overdue = true;
            unpaid += amount(row.fee);
        }
    if (!overdue)
        return charge;

    // Days since the latest earlier row of any kind. Without one (no grace days and nothing dated
    // before the invoice date) there is no interval to charge: the unpaid part is zero and the late
    // payments below are charged as usual.
    const LedgerRow* latest = nullptr;
    for (const LedgerRow& row : rows)
        if (before(row.invoiced, invoiceDate) && (!latest || row.invoiced.dayNumber() >= latest->invoiced.dayNumber()))
            latest = &row;
    if (latest) {
        const std::int16_t days = convert::toInt16(static_cast<double>(invoiceDate.toJulianDay()) -
                                                   latest->invoiced.dayNumber() - terms.graceDays);
        if (days > 0)
            charge.fee = convert::toCurrency(times(unpaid, days).toDouble() * rate);
    }

    // Paid rows not yet charged, in the ledger's order: each step is rounded. A paid row without its
    // payment date is left out, charged nor marked: the date decides its paid-late fee, which the first
    // run after the date is given computes. When the first of them has no invoice date, none is.
    QList<qsizetype> paid;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (paidNotCharged(rows.at(i)))
            paid << i;
    if (paid.isEmpty() || rows.at(paid.first()).invoiced.isNull())
        return charge;
    for (const qsizetype i : paid) {
        const LedgerRow& row = rows.at(i);
        if (row.invoiced.isNull())
            continue;
        const double excess = row.paidOn.dayNumber() - row.invoiced.dayNumber() - terms.graceDays;
        if (excess > 0)
            charge.fee = convert::toCurrency(charge.fee.toDouble() + excess * rate * amount(row.fee).toDouble());
    }
    charge.charged = paid;
    return charge;
}

} // namespace lateFee
