// An enterprise's bill of the month: what its lines are, and that they add up to its total also where a
// fee is below zero.
#include "platform/convert/currency.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"
#include "qelv/domain/monthly_bill.h"
#include "tests/fixtures/program_folder.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The month every fixture and bill here reads; the run's own period label "(2003年05月)" comes from
// it when no remark is stored.
const QDate may(2003, 5, 1);
const QString E = QStringLiteral("1001");

convert::Currency money(const char* text)
{
    return convert::Currency::fromText(QString::fromLatin1(text));
}

// The files of May 2003 as a notice run opens them.
struct MayFiles : generationRun::RunFiles {
    // Opens May 2003's files the way a notice run does, so `bill()` reads the register, billing,
    // month and ledger data through the run's own connections rather than the fixture's.
    MayFiles() { openMonth(fixtures::dataFolder(), may, dataFiles::monthNotices(may), lateFeeCharges::Kind::Notice); }
};

// Each test fills one enterprise's rows through the fixture connections with `enterprise`,
// `assign` and `owes`, then calls `bill()`, which reopens the files as a run and reads the stored
// rows.
class MonthlyBill : public fixtures::FolderTest {
public:
    // The register row of the enterprise, its billing row of May and its ledger.
    void enterprise(const char* lowLever = nullptr, int months = 1, const QVariant& remark = QVariant())
    {
        // LowLever is the minimum fee per month; nullptr stores Null. The compose cases below show
        // Null means no top-up.
        dw->execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng, LowLever) values (?, ?, ?)"),
                    {E, QStringLiteral("甲厂"), lowLever ? QVariant::fromValue(money(lowLever)) : QVariant()});
        // M5 = 1 marks the enterprise as billed in May. M5N is the number of months covered and
        // M5B the period remark; either may be Null.
        billing->execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5, M5N, M5B) values (?, 1, ?, ?)"),
                         {E, months, remark});
        // Ledger rows are added by `owes`, so the enterprise's ledger table has to exist before
        // any invoice is inserted.
        lateFeeLedger::ensure(*ledgers, E);
    }

    // An assignment and its discharge-data row as the workbench stores it.
    void assign(const char* pollutant, int kind, int outlet, const char* category, const char* charge,
                const char* doubled = "0", const char* raised = "0", bool separate = false)
    {
        // LeiXing is the calculation category, and outlets with category 2 keep only the larger
        // assignment. FenLei is the category name that items are grouped under.
        dw->execute(QStringLiteral("insert into dwwrw (DanWeiBianHao, WuRanWuBianHao, WuRanWuMingCheng, LeiXing, "
                                   "PaiWuKou, FenLei) values (?, ?, ?, ?, ?, ?)"),
                    {E, QString::fromLatin1(pollutant), QStringLiteral("污染物") + QString::fromLatin1(pollutant), kind,
                     outlet, QString::fromUtf8(category)});
        // The discharge-data table name joins the enterprise, pollutant and outlet. For example,
        // "1001", "W1" and outlet 1 give "WRW10011W1"... more exactly "WRW" + "1001" + "W1" + "1",
        // which is "WRW1001W11".
        const QString table = QStringLiteral("WRW%1%2%3").arg(E, QString::fromLatin1(pollutant)).arg(outlet);
        QList<db::ColumnDef> columns;
        const auto column = [&columns](const char* name, db::ColumnType type) {
            db::ColumnDef c;
            c.name = QString::fromUtf8(name);
            c.type = type;
            columns << c;
        };
        for (const char* c : {"Q", "收费金额", "加倍收费", "提高收费"})
            column(c, db::ColumnType::Currency);
        column("是否单独列为收费项目", db::ColumnType::YesNo);
        // The table is created in the month file, so each pollutant and outlet pair can be
        // assigned only once per test.
        month->createTable(table, columns);
        // Q is stored as 0, so only the stored charge, doubled and raised amounts decide the bill.
        // The separate flag makes the row its own item.
        month->execute(QStringLiteral("insert into %1 values (0, ?, ?, ?, ?)").arg(db::quoteIdentifier(table)),
                       {QVariant::fromValue(money(charge)), QVariant::fromValue(money(doubled)),
                        QVariant::fromValue(money(raised)), separate});
    }

    // An invoice of the enterprise in its ledger, unpaid or paid on `paidOn`.
    void owes(const QDate& invoiced, const char* fee, const QDate& paidOn = QDate())
    {
        // The invoice number is the date as MMdd, so 2003-02-01 becomes "0201". That number is
        // what `chargedLatePayments` reports. A paid row carries a paid flag of 1 and its date,
        // and an unpaid row carries 0 and Null.
        ledgers->execute(QStringLiteral("insert into %1 values (?, ?, ?, ?, ?, ?, 0, 0)")
                             .arg(db::quoteIdentifier(lateFeeLedger::tableName(E))),
                         {invoiced, invoiced.toString(QStringLiteral("MMdd")), QVariant::fromValue(money(fee)),
                          QVariant::fromValue(money(fee)), paidOn.isValid() ? 1 : 0,
                          paidOn.isValid() ? QVariant(paidOn) : QVariant()});
    }

    // The fixture connections hold the inserted rows, and the run reads them through its own
    // connections. The late-fee rate is 0.0005 per day, so 1000.00 over 30 charged days gives 1000
    // × 0.0005 × 30 = 15.00.
    monthlyBill::Bill bill(bool lateFeeOn = false)
    {
        MayFiles files;
        // The ledgers file is attached to the print connection for as long as `attached` lives,
        // which covers the read below.
        const lateFeeLedger::Attached attached(files.print, files.ledgersPath);
        const generationRun::RunState state{may, QDate(2003, 6, 20), QStringLiteral("张三"), lateFeeOn, 10, 0.0005f};
        monthlyBill::Reader reader(files, state);
        return reader.read(E);
    }

protected:
    // The month data and notices files do not exist until they are copied from the blank database
    // and the notices template, and the billing file for 2003 is made. Only after that can the
    // four connections open them.
    void SetUp() override
    {
        FolderTest::SetUp();
        ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::blankDatabase)),
                                folder->data(dataFiles::monthData(may))));
        ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::noticeTemplate)),
                                folder->data(dataFiles::monthNotices(may))));
        billingControl::ensureYearFile(folder->dataFolder(), 2003);
        dw = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        month = std::make_unique<db::Connection>(db::DataFile{dataFiles::monthData(may)});
        billing = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(2003)});
        ledgers = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    }
    // The connections are closed before the folder's own teardown, so none of its files are still
    // held open when it runs.
    void TearDown() override
    {
        dw.reset();
        month.reset();
        billing.reset();
        ledgers.reset();
        FolderTest::TearDown();
    }

    std::unique_ptr<db::Connection> dw, month, billing, ledgers;
};

// Every line's amount, as the documents list them: the items, the doubled and raised charges, the
// top-up and the late fee, those above zero.
QStringList lines(const monthlyBill::Bill& b)
{
    // Items are listed whatever their amount. The four extra lines appear only above zero, so a
    // negative amount that leaked into them would show up as a line.
    QStringList out;
    for (const feeItems::Item& item : b.items)
        out << item.name + QLatin1Char(' ') + item.amount.toString();
    const std::pair<const char*, convert::Currency> more[] = {
        {"加倍", b.doubled}, {"提高", b.raised}, {"最少", b.topUp}, {"滞纳金", b.lateFee}};
    for (const auto& [name, amount] : more)
        if (amount.units() > 0)
            out << QString::fromUtf8(name) + QLatin1Char(' ') + amount.toString();
    return out;
}

// Every amount is summed, including zero and negative ones. A below-zero fee that was hidden from
// the lines but still counted in the total would make this sum differ from `total`.
convert::Currency sumOfLines(const monthlyBill::Bill& b)
{
    convert::Currency sum = b.doubled + b.raised + b.topUp + b.lateFee;
    for (const feeItems::Item& item : b.items)
        sum += item.amount;
    return sum;
}

struct BelowZeroCase {
    const char* name;
    std::function<void(MonthlyBill&)> setUp;
    QStringList lines;
    const char* total;
};

void PrintTo(const BelowZeroCase& c, std::ostream* os)
{
    *os << c.name;
}

class FeesBelowZero : public MonthlyBill, public ::testing::WithParamInterface<BelowZeroCase> { };

TEST_P(FeesBelowZero, CountAsZeroAndTheLinesAddUpToTheTotal)
{
    GetParam().setUp(*this);
    // The late fee is switched on, so the one case with an unpaid invoice adds its fee to the
    // lines.
    const monthlyBill::Bill b = bill(true);
    EXPECT_EQ(lines(b), GetParam().lines);
    EXPECT_EQ(b.total, money(GetParam().total));
    EXPECT_EQ(sumOfLines(b), b.total);
}

INSTANTIATE_TEST_SUITE_P(
    Fees, FeesBelowZero,
    ::testing::Values(
        // (Q - 100) * 2 at Q = 85 in another category: the bill showed 100.00 and totalled 70.00.
        BelowZeroCase{"InACategoryOfItsOwn",
                      [](MonthlyBill& t) {
                          t.enterprise();
                          t.assign("W1", 1, 1, "废水", "100");
                          t.assign("G1", 1, 1, "废气", "-30");
                      },
                      {"废水 100.00"},
                      "100"},
        BelowZeroCase{"BesideAnotherFeeOfItsCategory",
                      [](MonthlyBill& t) {
                          t.enterprise();
                          t.assign("W1", 1, 1, "废水", "100");
                          t.assign("W2", 1, 2, "废水", "-30");
                      },
                      {"废水 100.00"},
                      "100"},
        BelowZeroCase{"ASeparateItem",
                      [](MonthlyBill& t) {
                          t.enterprise();
                          // The separate -10 item gives no line of its own and takes nothing from
                          // the 30 of the same category.
                          t.assign("W1", 1, 1, "废水", "-10", "0", "0", true);
                          t.assign("W2", 1, 1, "废水", "30");
                      },
                      {"废水 30.00"},
                      "30"},
        BelowZeroCase{"DoubledAndRaisedCharges",
                      [](MonthlyBill& t) {
                          t.enterprise();
                          // The doubled and raised amounts below zero give no line. Only W2's
                          // doubled 4 appears, and the total is 10 + 4.
                          t.assign("W1", 1, 1, "废水", "10", "-5", "-2");
                          t.assign("W2", 1, 1, "废水", "0", "4", "0");
                      },
                      {"废水 10.00", "加倍 4.00"},
                      "14"},
        // Of two assignments of calculation category 2 on one outlet the larger counts, compared as
        // counted: 0 + 50 is larger than 40.
        BelowZeroCase{"OnAnOutletOfCalculationCategoryTwo",
                      [](MonthlyBill& t) {
                          t.enterprise();
                          t.assign("G1", 2, 1, "废气", "-30", "50");
                          t.assign("G2", 2, 1, "废气", "40");
                      },
                      {"加倍 50.00"},
                      "50"},
        BelowZeroCase{"UnderTheMinimumFee",
                      [](MonthlyBill& t) {
                          // The minimum is 50 × 2 months = 100. The fees count as 80, not 80 - 30
                          // = 50, so the top-up is 100 - 80 = 20.
                          t.enterprise("50", 2);
                          t.assign("W1", 1, 1, "废水", "80");
                          t.assign("G1", 1, 1, "废气", "-30");
                      },
                      {"废水 80.00", "最少 20.00"},
                      "100"},
        BelowZeroCase{"WithALateFeeAlone",
                      [](MonthlyBill& t) {
                          // With no fee above zero there is nothing to top up, even under a 50
                          // minimum, so the late fee alone is the total.
                          t.enterprise("50", 1);
                          t.assign("W1", 1, 1, "废水", "-10");
                          // 1000.00 unpaid since 40 days: 30 days at 0.0005 give 15.00.
                          t.owes(QDate(2003, 5, 11), "1000");
                      },
                      {"滞纳金 15.00"},
                      "15"}),
    [](const ::testing::TestParamInfo<BelowZeroCase>& info) { return std::string(info.param.name); });

TEST_F(MonthlyBill, NamesThePeriodTheRegistersNameAndTheLatePaymentsCharged)
{
    // The stored remark becomes the period in parentheses, in place of the month's own label.
    enterprise(nullptr, 3, QStringLiteral("2003年1-3月"));
    assign("W1", 1, 1, "废水", "12.30");
    owes(QDate(2003, 5, 11), "1000");
    // 2000.00 paid 30 days after its invoice: 20 days at 0.0005 give 20.00.
    owes(QDate(2003, 2, 1), "2000", QDate(2003, 3, 3));
    const monthlyBill::Bill b = bill(true);
    EXPECT_EQ(b.name, QStringLiteral("甲厂"));
    EXPECT_EQ(b.period, QStringLiteral("(2003年1-3月)"));
    EXPECT_EQ(lines(b), QStringList({"废水 12.30", "滞纳金 35.00"}));
    EXPECT_EQ(b.total, money("47.30"));
    ASSERT_EQ(b.chargedLatePayments.size(), 1);
    EXPECT_EQ(b.chargedLatePayments[0].number, QStringLiteral("0201"));
    EXPECT_EQ(b.chargedLatePayments[0].date, QDate(2003, 2, 1));
}

// The bill from what the records hold, in memory: the top-up to the minimum fee, the late fee and the
// period its lines name.
TEST(MonthlyBillCompose, FromWhatTheRecordsHold)
{
    struct Case {
        const char* what;
        // A fee of zero adds no item, but it still sets the fees total that the top-up is measured
        // against.
        const char* fees; // the items' total, one item of 废水 when above zero
        const char* lowLever; // nullptr: Null
        QVariant months, remark;
        const char* lateFee;
        const char* topUp;
        const char* total;
        QString period;
    };
    const QString ownMonth = QStringLiteral("(2003年05月)");
    // Null months and a zero fee total each give no top-up. An empty remark falls back to the
    // month's own period. The late fee is added beside any top-up, for example 80 + 20 + 35 = 135.
    const Case cases[] = {
        {"no minimum fee", "80", nullptr, 1, QVariant(), "0", "0", "80", ownMonth},
        {"under the minimum of two months", "80", "50", 2, QVariant(), "0", "20", "100", ownMonth},
        {"above the minimum", "120", "50", 2, QVariant(), "0", "0", "120", ownMonth},
        {"nothing to top up", "0", "50", 2, QVariant(), "0", "0", "0", ownMonth},
        {"months Null", "80", "50", QVariant(), QVariant(), "0", "0", "80", ownMonth},
        {"the late fee beside the top-up", "80", "50", 2, QVariant(), "35", "20", "135", ownMonth},
        {"a period remark", "80", nullptr, 1, QStringLiteral("2003年1-3月"), "0", "0", "80",
         QStringLiteral("(2003年1-3月)")},
        {"an empty remark", "80", nullptr, 1, QStringLiteral(""), "0", "0", "80", ownMonth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monthlyBill::Facts facts;
        facts.name = QStringLiteral("甲厂");
        facts.lowLever = c.lowLever ? QVariant::fromValue(money(c.lowLever)) : QVariant();
        facts.monthsCovered = c.months;
        facts.periodRemark = c.remark;
        const convert::Currency fees = money(c.fees);
        if (fees.units() > 0)
            facts.fees.items << feeItems::Item{QStringLiteral("废水"), fees};
        facts.fees.total = fees;
        facts.lateFee = money(c.lateFee);
        // The same row is given in every case, and `compose` must hand it on unchanged whatever
        // the fees.
        facts.chargedLatePayments << lateFeeLedger::InvoiceRow{QStringLiteral("0201"), QDate(2003, 2, 1)};
        // `compose` reads nothing from the files: every figure it returns comes from `facts` and
        // the month.
        const monthlyBill::Bill b = monthlyBill::compose(facts, may);
        EXPECT_EQ(b.name, QStringLiteral("甲厂"));
        EXPECT_EQ(b.period, c.period);
        EXPECT_EQ(b.topUp, money(c.topUp));
        EXPECT_EQ(b.lateFee, money(c.lateFee));
        EXPECT_EQ(b.total, money(c.total));
        EXPECT_EQ(sumOfLines(b), b.total);
        EXPECT_EQ(b.chargedLatePayments, facts.chargedLatePayments);
    }
}

} // namespace
