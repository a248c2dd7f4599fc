// The late-fee rule on ledger rows in memory: no program folder, no file.
#include "platform/convert/convert.h"
#include "qelv/domain/late_fee.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A ledger row; a null `paidOn` is a payment without date.
struct Row {
    const char* date;
    const char* fee;
    int paid = 0;
    const char* paidOn = nullptr;
    int document = 0;
    int charged = 0;
};

QDate day(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

QList<lateFee::LedgerRow> ledger(const std::vector<Row>& rows)
{
    QList<lateFee::LedgerRow> out;
    int number = 0;
    for (const Row& r : rows)
        out << lateFee::LedgerRow{QString::number(++number),
                                  day(r.date),
                                  convert::Currency::fromText(QString::fromLatin1(r.fee)),
                                  r.paid,
                                  r.paidOn ? lateFee::LedgerDate(day(r.paidOn)) : lateFee::LedgerDate(),
                                  r.document,
                                  r.charged};
    return out;
}

LateFeeTerms terms(int graceDays, float rate, bool on = true)
{
    return {on, static_cast<std::int16_t>(graceDays), rate};
}

struct RuleCase {
    const char* name;
    std::vector<Row> rows;
    const char* invoiceDate;
    int graceDays;
    float rate;
    const char* fee; // the result in its plain form
    QList<qsizetype> charged; // the rows it charges, by position
    bool on = true;
};
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class LateFeeRule : public ::testing::TestWithParam<RuleCase> { };

TEST_P(LateFeeRule, GivesTheFeeAndTheRowsItCharges)
{
    const RuleCase& c = GetParam();
    const lateFee::Charge charge =
        lateFee::compute(ledger(c.rows), day(c.invoiceDate), terms(c.graceDays, c.rate, c.on));
    EXPECT_EQ(charge.fee.toPlainString(), QString::fromLatin1(c.fee));
    EXPECT_EQ(charge.charged, c.charged);
}

const std::vector<Row> workedExample = {
    {"2003-04-20", "1000.00"}, // A, unpaid
    {"2003-05-20", "800.00"}, // B, unpaid
    {"2003-03-20", "500.00", 1, "2003-04-25"}, // C, paid late, not charged yet
    {"2003-02-20", "700.00", 0, nullptr, 1}, // E, unpaid, collection document printed
};

INSTANTIATE_TEST_SUITE_P(
    Rows, LateFeeRule,
    ::testing::Values(
        // Cut-off 2003-06-10: A and B overdue, 1800.00; B the latest earlier row, 31 - 10 = 21 days:
        // 1800.00 x 21 x 0.002 = 75.6; C paid 36 - 10 = 26 days late: 26 x 0.002 x 500.00 = 26. E never
        // counts.
        RuleCase{"WorkedExample", workedExample, "2003-06-20", 10, 0.002f, "101.6", {2}},
        // C charged already: only the unpaid part, the same as before.
        RuleCase{
            "WorkedExampleChargedBefore",
            {workedExample[0], workedExample[1], {"2003-03-20", "500.00", 1, "2003-04-25", 0, 1}, workedExample[3]},
            "2003-06-20",
            10,
            0.002f,
            "75.6",
            {}},
        RuleCase{"SwitchedOff", workedExample, "2003-06-20", 10, 0.002f, "0", {}, false},
        // Without an overdue unpaid row nothing is charged, and the paid-late row waits.
        RuleCase{"NoOverdueUnpaidRow",
                 {{"2003-06-15", "800.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "0",
                 {}},
        // The cut-off day itself is overdue (it is not earlier than the invoice date, so the days run
        // from the row before); the day after is not.
        RuleCase{"CutOffDayIsOverdue",
                 {{"2003-06-20", "100.00"}, {"2003-06-21", "1000.00"}, {"2003-05-21", "50.00", 1, "2003-05-22", 0, 1}},
                 "2003-06-20",
                 0,
                 0.002f,
                 "6",
                 {}},
        // The grace days move the cut-off: with 10 of them an unpaid row of 2003-06-10 is overdue on
        // 2003-06-20 (and its late payment is charged); one of 2003-06-11 is not.
        RuleCase{"GraceDaysCutOffOnTheDay",
                 {{"2003-06-10", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "26",
                 {1}},
        RuleCase{"GraceDaysCutOffADayLater",
                 {{"2003-06-11", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "0",
                 {}},
        // The grace days come off both halves: 1000.00 x 61 x 0.002 + 36 x 0.002 x 500.00 without them,
        // 1000.00 x 51 x 0.002 + 26 x 0.002 x 500.00 with ten.
        RuleCase{"NoGraceDays",
                 {{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}},
                 "2003-06-20",
                 0,
                 0.002f,
                 "158",
                 {1}},
        RuleCase{"TenGraceDays",
                 {{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "128",
                 {1}},
        // A payment registered without its date is not charged as if paid on time: it waits, uncharged,
        // for its date; the dated one beside it is charged.
        RuleCase{"PaidRowWithoutDateWaits",
                 {{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}, {"2003-03-20", "400.00", 1}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "128",
                 {1}},
        // Dated afterwards, paid on 2003-05-10: (51 - 10) x 0.002 x 400.00 = 32.8 on the next run.
        RuleCase{"PaidRowDatedLater",
                 {{"2003-04-20", "1000.00"},
                  {"2003-03-20", "500.00", 1, "2003-04-25", 0, 1},
                  {"2003-03-20", "400.00", 1, "2003-05-10"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "134.8",
                 {2}},
        // A payment within the grace days adds nothing and is charged all the same.
        RuleCase{"PaymentWithinGraceDays",
                 {{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-03-30"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "102",
                 {1}},
        // A collection document keeps a row out of both halves and out of the charged rows.
        RuleCase{"CollectionDocumentNeverCounts",
                 {{"2003-04-20", "1000.00"},
                  {"2003-02-20", "700.00", 0, nullptr, 1},
                  {"2003-03-01", "900.00", 1, "2003-05-01", 1}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "102",
                 {}},
        // The latest earlier row counts whatever it is: here one with a collection document.
        RuleCase{"LatestEarlierRowOfAnyKind",
                 {{"2003-04-20", "1000.00"},
                  {"2003-06-01", "300.00", 1, "2003-06-05", 0, 1},
                  {"2003-06-05", "200.00", 0, nullptr, 1}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "10",
                 {}},
        // A row on the invoice date is neither the latest earlier row nor, with grace days, overdue.
        RuleCase{"RowOnTheInvoiceDate",
                 {{"2003-04-20", "1000.00"}, {"2003-06-20", "800.00"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "102",
                 {}},
        // Nothing dated before the invoice date: there is no interval for the unpaid part, and the
        // late payments are charged as usual.
        RuleCase{"NoEarlierRow",
                 {{"2003-06-20", "1000.00"}, {"2003-06-20", "500.00", 1, "2003-07-10"}},
                 "2003-06-20",
                 0,
                 0.002f,
                 "20",
                 {1}},
        // Days within the grace days charge nothing of the unpaid part; the late payment is still charged.
        RuleCase{"DayCountBelowZero",
                 {{"2003-04-20", "1000.00"}, {"2003-06-15", "500.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "26",
                 {2}},
        RuleCase{"DayCountZero",
                 {{"2003-04-20", "1000.00"}, {"2003-06-10", "500.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}},
                 "2003-06-20",
                 10,
                 0.002f,
                 "26",
                 {2}},
        // 1234.56 x 7 x 0.0005 = 4.32096, kept to four decimals.
        RuleCase{"FourDecimalPlaces", {{"2003-06-13", "1234.56"}}, "2003-06-20", 0, 0.0005f, "4.321", {}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Null flags match neither 0 nor 1: such a row is neither unpaid nor paid.
TEST(LateFeeRuleRows, ANullFlagCountsAsNeither)
{
    QList<lateFee::LedgerRow> rows = ledger({{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}});
    rows[0].document.reset();
    EXPECT_EQ(lateFee::compute(rows, QDate(2003, 6, 20), terms(10, 0.002f)).fee.units(), 0);
    rows = ledger({{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}});
    rows[1].charged.reset();
    const lateFee::Charge charge = lateFee::compute(rows, QDate(2003, 6, 20), terms(10, 0.002f));
    EXPECT_EQ(charge.fee.toPlainString(), QStringLiteral("102"));
    EXPECT_TRUE(charge.charged.isEmpty());
}

TEST(LateFeeRuleRows, ADayCountBeyond16BitsIsAnErrorNotAWrappedNumber)
{
    try {
        lateFee::compute(ledger({{"1900-01-01", "100.00"}}), QDate(2003, 6, 20), terms(0, 0.002f));
        FAIL() << "no overflow reported";
    } catch (const convert::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("溢出"));
    }
}

TEST(LateFeeRuleRows, AnOverdueRowWithoutFeeAmountIsAnErrorAPaidOneOnTimeIsNot)
{
    QList<lateFee::LedgerRow> rows = ledger({{"2003-04-20", "1000.00"}});
    rows[0].fee.reset();
    EXPECT_THROW(lateFee::compute(rows, QDate(2003, 6, 20), terms(10, 0.002f)), convert::Error);

    rows = ledger({{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-03-25"}});
    rows[1].fee.reset();
    EXPECT_EQ(lateFee::compute(rows, QDate(2003, 6, 20), terms(10, 0.002f)).fee.toPlainString(), QStringLiteral("102"));
}

// A date with a time of day counts its fraction of a day, as the ledger's own date arithmetic does.
TEST(LateFeeRuleRows, ADateWithATimeOfDayCountsItsFraction)
{
    QList<lateFee::LedgerRow> rows = ledger({{"2003-04-20", "1000.00"}, {"2003-03-20", "500.00", 1, "2003-04-25"}});
    rows[1].paidOn = QDateTime(QDate(2003, 4, 25), QTime(12, 0));
    // 26.5 x 0.002 x 500.00 = 26.5 beside the unpaid part's 102.
    EXPECT_EQ(lateFee::compute(rows, QDate(2003, 6, 20), terms(10, 0.002f)).fee.toPlainString(),
              QStringLiteral("128.5"));
}

} // namespace
