#pragma once
// The late fee an enterprise's new invoice or notice carries, as a rule over the rows of the
// enterprise's late-fee ledger: the rows, the invoice date and the terms go in; the fee and the late
// payments it charges come out. Reading the rows and marking those it charges is the ledger's part
// (lateFeeLedger::charge). Invoices and notices charge it the same way, so whichever of the two runs
// first for a period carries the charge for the late payments.
#include "platform/convert/currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

// The late-fee settings (table znj): whether late fees run, the grace days and the rate a day. They
// and their reader stand beside the rule, so that a new term is read, and counted, in this one module.
struct LateFeeTerms {
    bool on = false;
    std::int16_t graceDays = 0;
    float dailyRate = 0.0f;
};

// The late-fee terms as a row of znj gives them (ZhiNaJinXiTong, QiShiTianShu, BiLi, read by `field`),
// in that order. The switch is a yes/no value read as the column's type reads it: any number but zero
// is on, whether it comes as a Boolean, a number or a numeric text ("0.0" is off). A value that does
// not convert (Null, letters, days beyond 16 bits) throws convert::Error: the terms are had whole or
// not at all.
LateFeeTerms lateFeeTermsFromRow(const std::function<QVariant(const QString& field)>& field);

namespace lateFee {

// A date of a ledger row as the ledger keeps it: a day, or a day with a time of day; or none (Null).
// The ledger puts a day with a time after the same day alone, which decides whether such a row on the
// cut-off day is overdue.
class LedgerDate {
public:
    LedgerDate() = default;
    LedgerDate(const QDate& day); // NOLINT: a day is a ledger date; an invalid one is Null
    LedgerDate(const QDateTime& moment); // NOLINT: an invalid one is Null

    bool isNull() const { return !day_.isValid(); }
    QDate day() const { return day_; }
    std::optional<QTime> time() const { return time_; }
    // The day number with the time of day as its fraction, so that differences are in days as the
    // dates' own arithmetic gives them.
    double dayNumber() const;

    bool operator==(const LedgerDate&) const = default;

private:
    QDate day_;
    std::optional<QTime> time_;
};

// A row of the ledger, as the rule reads it. A flag that is Null (none) is neither 0 nor 1.
struct LedgerRow {
    QString number; // FaPiaoBianHao
    LedgerDate invoiced; // KaiPiaoRiQi
    std::optional<convert::Currency> fee; // ShouFeiJinE: the invoice's amount less the late fee it carried
    std::optional<int> paid = 0; // DaoZhangQingKuang: 0 unpaid, 1 paid
    LedgerDate paidOn; // DaoZhangRiQi
    std::optional<int> document = 0; // PiaoJuLeiXing: 1 once a collection document was printed for it
    std::optional<int> charged = 0; // ZNJYiShou: 1 once a later document charged its paid-late fee

    bool operator==(const LedgerRow&) const = default;
};

struct Charge {
    convert::Currency fee; // four decimal places, not taken at whole fen
    QList<qsizetype> charged; // positions in the rows given of the late payments to mark as charged
};

// Overdue unpaid fee amounts (dated on or before the invoice date less the grace days) times the days
// since the enterprise's latest earlier row less the grace days, times the daily rate; plus, for each
// paid row not yet charged, the days its payment came after its invoice date plus the grace days,
// times the rate, times its fee amount. Rows with a collection document never count, nor do paid rows
// without a payment date until they have one. Only when there is an overdue unpaid row are the paid
// rows not yet charged (that have their payment date) charged, each of them, also those that add
// nothing: `charged` names them. The rows are taken in the ledger's order, which decides the rounding
// of the second half.
//
// With `terms.on` false the result is zero and charges nothing. Throws convert::Error for a Null fee
// amount that counts and for a day count beyond 16 bits.
Charge compute(const QList<LedgerRow>& rows, const QDate& invoiceDate, const LateFeeTerms& terms);

} // namespace lateFee
