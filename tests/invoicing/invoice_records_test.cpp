// Recording a print run's invoices: the range's numbers against those the year's invoices already carry,
// and what another copy of the program did to the month's invoices between the run's reading and its
// recording.
#include "platform/db/recordset.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_payment.h"
#include "qelv/invoicing/invoice_generator.h"
#include "qelv/invoicing/invoice_print_run.h"
#include "tests/invoicing/month_fixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

const QDate invoiced(2003, 6, 20);

// Invoices of May for 001 and 002 (fees of 1.00 and 2.00), late fees on.
class RecordingMonth : public fixtures::InvoiceMonth {
protected:
    void SetUp() override
    {
        InvoiceMonth::SetUp();
        session.lateFee.on = true;
        for (const QString& n : {QStringLiteral("001"), QStringLiteral("002")}) {
            enterprise(n, QStringLiteral("厂") + n);
            assign(n, QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"),
                   n == QStringLiteral("001") ? "1" : "2");
        }
        auto files = invoicing::RunFiles::open(session.workMonth);
        invoicing::InvoiceGenerator generator(*files, invoicing::RunState::of(session));
        generator.run({{QStringLiteral("001")}, {QStringLiteral("002")}}, false);
    }

    invoicing::InvoicePrint plan(std::int64_t first, std::int64_t last)
    {
        return invoicing::planInvoicePrint(invoicing::RunState::of(session), invoicing::checkPrintLayout(false), first,
                                           last);
    }
    // Plans, writes and commits with nothing in between. SecondCopy puts another copy's work
    // between the plan and the write, and that is the point where write or commit must refuse.
    void record(std::int64_t first, std::int64_t last)
    {
        const invoicing::InvoicePrint p = plan(first, last);
        invoicing::InvoiceRecords records(p);
        records.write();
        records.commit();
    }

    // An invoice of another month, of an enterprise of its own.
    void otherInvoice(const QString& enterprise, int month, const QString& number)
    {
        // The month's columns are built from the number: month 4 gives M4 = 1 and M4P = the
        // invoice number.
        billing->execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M%1, M%1P) values (?, 1, ?)").arg(month),
                         {enterprise, number});
    }

    // The month's records of both enterprises: billing row number and paid flag, then ledger rows.
    QStringList records()
    {
        QStringList out;
        for (const char* n : {"001", "002"}) {
            auto row = billing->openRecordset(
                QStringLiteral("select ifnull(M5P, '<null>'), ifnull(M5MD, 0) from KPKZK where DanWeiBianHao = ?"),
                {QString::fromLatin1(n)});
            out << QStringLiteral("%1 M5P=%2 paid=%3").arg(n, row->value(0).toString(), row->value(1).toString());
            // Ordered by rowid so two snapshots list the ledger rows alike. "collected" is
            // PiaoJuLeiXing, the column the PrintedACollectionDocumentOfIt case sets to 1.
            auto ledger = ledgers->openRecordset(
                QStringLiteral("select FaPiaoBianHao, DaoZhangQingKuang, PiaoJuLeiXing from ZNJ%1 order by rowid")
                    .arg(QString::fromLatin1(n)));
            for (; !ledger->isEOF(); ledger->moveNext())
                out << QStringLiteral("  ZNJ%1 %2 paid=%3 collected=%4")
                           .arg(n, ledger->value(0).toString(), ledger->value(1).toString(),
                                ledger->value(2).toString());
        }
        return out;
    }
    QString number(const char* enterprise)
    {
        return billing
            ->scalar(QStringLiteral("select M5P from KPKZK where DanWeiBianHao = ?"), {QString::fromLatin1(enterprise)})
            .toString();
    }
};

// --- the range against the year's numbers ---------------------------------------------------------

struct RangeCase {
    // Used both as the generated test's name, through the instantiation's lambda, and by PrintTo.
    const char* name;
    QStringList april; // numbers of April's invoices, one enterprise each
    const char* mayOther; // the May invoice of an enterprise this run does not number; nullptr for none
    std::optional<std::pair<int, int>> printedBefore; // a print of these same invoices before
    // The range handed to plan, and to record in the accepted cases.
    std::int64_t first, last;
    const char* refusal; // nullptr: recorded from `first`
};
// gtest prints a failing case through this overload, so it shows as its name.
void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintRange : public RecordingMonth, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(PrintRange, ANumberAnotherInvoiceOfTheYearCarriesIsRefusedBeforeAnythingIsRecorded)
{
    const RangeCase& c = GetParam();
    // Each April number gets an enterprise of its own: the padded arg makes i = 0 into A01 and i =
    // 9 into A10.
    for (int i = 0; i < c.april.size(); ++i)
        otherInvoice(QStringLiteral("A%1").arg(i + 1, 2, 10, QLatin1Char('0')), 4, c.april[i]);
    // Enterprise 003 has a numbered May invoice but no assignment, so the run does not number it
    // again, and its number must still count against the range.
    if (c.mayOther)
        billing->execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5, M5P) values ('003', 1, ?)"),
                         {QString::fromLatin1(c.mayOther)});
    // A print recorded first, so the planned range is a reprint of invoices that already carry
    // numbers.
    if (c.printedBefore)
        record(c.printedBefore->first, c.printedBefore->second);
    const QStringList before = records();

    // A refused range must fail in the plan: the description must contain the expected text, and
    // the snapshot must not change.
    if (c.refusal) {
        try {
            plan(c.first, c.last);
            ADD_FAILURE() << "the range was taken";
        } catch (const invoicing::PrintRefused& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.refusal))) << e.description().toStdString();
        }
        EXPECT_EQ(records(), before) << "nothing recorded";
    } else {
        // Numbers go out in enterprise order from `first`. In ANumberPastTheRange, 001 gets 880004
        // and 002 gets 880005, while April's 880003 lies just below the range.
        record(c.first, c.last);
        EXPECT_EQ(number("001"), QString::number(c.first));
        EXPECT_EQ(number("002"), QString::number(c.first + 1));
    }
}

// TheFirstSuchNumberIsNamed puts 880017 in before 880013, yet the lower one is named. ByItsValue
// takes the padded text 00880015 as 880015 and quotes it as stored.
// APartOfTheRangeNoInvoiceReaches is refused for 880050, although the two invoices would use only
// 880001 and 880002, so the whole range is checked. The reprint cases accept the invoices' own
// earlier numbers but refuse April's 13.
INSTANTIATE_TEST_SUITE_P(
    Typed, PrintRange,
    ::testing::Values(
        RangeCase{"AprilsNumbersFromTheFirst",
                  {"880001", "880002", "880003", "880004", "880005", "880006", "880007", "880008", "880009", "880010",
                   "880011", "880012", "880013", "880014", "880015", "880016", "880017", "880018", "880019", "880020"},
                  nullptr,
                  {},
                  880001,
                  880002,
                  "发票编号 880001 已经是单位 A01 4 月发票的编号"},
        RangeCase{"TheFirstSuchNumberIsNamed", {"880017", "880013"}, nullptr, {}, 880011, 880020, "发票编号 880013"},
        RangeCase{"ByItsValue", {"00880015"}, nullptr, {}, 880010, 880020, "00880015"},
        RangeCase{"APartOfTheRangeNoInvoiceReaches", {"880050"}, nullptr, {}, 880001, 880100, "880050"},
        RangeCase{"TheMonthsInvoiceOfAnEnterpriseNotNumberedAgain", {}, "12", {}, 11, 12, "单位 003 5 月"},
        RangeCase{"ANumberPastTheRange", {"880003"}, nullptr, {}, 880004, 880005, nullptr},
        RangeCase{"ATextThatIsNoNumber", {"880005A", " ", ""}, nullptr, {}, 880004, 880005, nullptr},
        RangeCase{"AReprintOverTheSameNumbers", {}, nullptr, std::pair{11, 12}, 11, 12, nullptr},
        RangeCase{"AReprintMovingItsOwnNumbers", {}, nullptr, std::pair{11, 12}, 12, 13, nullptr},
        RangeCase{"AReprintOverAnotherMonthsNumber",
                  {"13"},
                  nullptr,
                  std::pair{11, 12},
                  12,
                  13,
                  "发票编号 13 已经是单位 A01 4 月"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- another copy at work between reading and recording --------------------------------------------

class SecondCopy;

// One thing another copy of the program does between this run's plan and its write.
struct Meanwhile {
    const char* name;
    bool printedBefore; // the month's invoices printed as 11 and 12 first: the run is a reprint over 21, 22
    // A plain function pointer, so each case is a lambda without captures that reaches the fixture
    // only through its argument.
    void (*act)(SecondCopy& test);
    // Text the PrintRefused description must contain; every case here expects a refusal.
    const char* refusal;
};
void PrintTo(const Meanwhile& c, std::ostream* os)
{
    *os << c.name;
}

// record and the two connections are made public because the act lambdas are written outside the
// class.
class SecondCopy : public RecordingMonth, public ::testing::WithParamInterface<Meanwhile> {
public:
    using RecordingMonth::record;
    db::Connection& billingFile() { return *billing; }
    db::Connection& ledgerFile() { return *ledgers; }
};

TEST_P(SecondCopy, RecordsOnlyWhatItReadAndOtherwiseNamesTheInvoiceAndRecordsNothing)
{
    const Meanwhile& c = GetParam();
    if (c.printedBefore)
        record(11, 12);
    // The plan and the InvoiceRecords built from it hold what was read at this point; act then
    // changes the files under them.
    const invoicing::InvoicePrint mine = c.printedBefore ? plan(21, 22) : plan(11, 12);
    invoicing::InvoiceRecords records(mine);
    c.act(*this);
    // Taken after the other copy's work, so the final check tests only that this run recorded
    // nothing of its own.
    const QStringList left = this->records();

    try {
        records.write();
        records.commit();
        ADD_FAILURE() << "recorded over the other copy's work";
    } catch (const invoicing::PrintRefused& e) {
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.refusal))) << e.description().toStdString();
    }
    EXPECT_EQ(this->records(), left) << "what the other copy left stays";
}

// The other copy works through its own connections, as another process would.
INSTANTIATE_TEST_SUITE_P(
    Another, SecondCopy,
    ::testing::Values(Meanwhile{"PrintedTheSameMonth", false, [](SecondCopy& t) { t.record(31, 32); },
                                "单位 001 本月的发票在读出之后"},
                      Meanwhile{"RegisteredAPayment", true,
                                [](SecondCopy&) {
                                    // Registers a payment for 001's May invoice 11, which carries
                                    // the date `invoiced`, for the year 2003.
                                    invoicePayment::Writer(programData(), 2003)
                                        .record({QStringLiteral("001"), 5, QStringLiteral("11"), invoiced},
                                                {1, QDate(2003, 6, 25)});
                                },
                                "单位 001 本月的发票在读出之后"},
                      Meanwhile{"VoidedTheInvoice", true,
                                [](SecondCopy&) {
                                    invoicePayment::Writer(programData(), 2003)
                                        .voidInvoice({QStringLiteral("002"), 5, QStringLiteral("12"), invoiced});
                                },
                                "单位 002 本月的发票在读出之后"},
                      Meanwhile{"RenumberedTheInvoice", true,
                                [](SecondCopy&) {
                                    invoicePayment::Writer(programData(), 2003)
                                        .renumber(QStringLiteral("001"), 5, QStringLiteral("11"), QStringLiteral("41"));
                                },
                                "单位 001 本月的发票在读出之后"},
                      Meanwhile{"PrintedACollectionDocumentOfIt", true,
                                [](SecondCopy& t) {
                                    // Written straight into the ledger file, with no program call,
                                    // so only the row's new PiaoJuLeiXing value can reveal the
                                    // change.
                                    t.ledgerFile().execute(QStringLiteral(
                                        "update ZNJ002 set PiaoJuLeiXing = 1 where FaPiaoBianHao = '12'"));
                                },
                                "单位 002 的发票 12 在读出之后已经到账或打印了委托收款单据"},
                      Meanwhile{"GaveANumberOfTheRangeToAnotherInvoice", false,
                                [](SecondCopy& t) {
                                    // B01's June invoice takes 12, a number inside this run's
                                    // range 11 to 12. It arrives only after the plan, so the check
                                    // at write time must catch it and name the number, the
                                    // enterprise and month 6.
                                    t.billingFile().execute(QStringLiteral(
                                        "insert into KPKZK (DanWeiBianHao, M6, M6P) values ('B01', 1, '12')"));
                                },
                                "发票编号 12 已经是单位 B01 6 月发票的编号"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
