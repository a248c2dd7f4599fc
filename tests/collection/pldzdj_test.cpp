// Batch payment registration: what is listed, which rows are registered, and that each registered
// invoice changes in the billing file and its ledger together.
#include "platform/calendar/calendar.h"
#include "platform/ui/dialogs.h"
#include "qelv/collection/frmPLDZDJ.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_payment.h"
#include "tests/collection/payment_fixture.h"
#include "tests/fixtures/held_key.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>

using namespace collectionTests;

namespace {

// The March invoice date given to every listed invoice.
const QDate march(2003, 3, 20);
// The four enterprises whose March invoices the window is expected to list, in list order.
const QStringList listed = {"0001", "0002", "0003", "0004"};

// The width a list column's texts need, as the list itself measures it.
class ListWidths : public QTreeWidget {
public:
    static int contents(const QTreeWidget* list, int column)
    {
        return (list->*(&ListWidths::sizeHintForColumn))(column);
    }
};

// The exact message for count selected invoices that were already paid and were left with their
// old date.
QString keptMessage(int count)
{
    return QStringLiteral("%1 张发票已经到账，保留原来的到账日期，这次没有登记。要更正到账日期，请用“到账”。")
        .arg(count);
}

// One batch run. option1 picks Option1 over Option2, ticked are the enterprises checked in the
// list, and registered are those expected paid on the batch date afterwards.
struct BatchCase {
    const char* label;
    bool option1;
    QStringList ticked;
    QStringList registered;
    QStringList kept; // selected but paid already: flag and date kept
};

// Lets gtest print the case by its label instead of dumping the struct's bytes.
void PrintTo(const BatchCase& c, std::ostream* os)
{
    *os << c.label;
}

} // namespace

// Builds six enterprises. 0001 to 0004 have numbered, billed March invoices 30001 to 30004, and
// 0004 is already paid on 1 April in both files. 0005 is voided, 0006 is numbered but not billed,
// and 0001 also has an April invoice. None of 0005, 0006 or that April invoice may be listed or
// touched.
class PLDZDJTest : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        for (const QString& n : listed + QStringList{"0005", "0006"})
            enterprise(n, QStringLiteral("厂") + n);
        for (const QString& n : listed)
            invoice(n, 3, QStringLiteral("3") + n, march);
        // Already paid, in both files: listed all the same.
        fixtures::exec(billingFile(),
                       QStringLiteral("update KPKZK set M3MD = 1, M3DDATE = '2003-04-01' "
                                      "where DanWeiBianHao = '0004'"));
        fixtures::exec(ledgerFile(),
                       QStringLiteral("update ZNJ0004 set DaoZhangQingKuang = 1, DaoZhangRiQi = '2003-04-01'"));
        // Voided: billed, no number.
        invoice(QStringLiteral("0005"), 3, QString(), march, 2003, false);
        // Numbered but not billed this month.
        invoice(QStringLiteral("0006"), 3, QStringLiteral("30006"), march);
        fixtures::exec(billingFile(), QStringLiteral("update KPKZK set M3 = 0 where DanWeiBianHao = '0006'"));
        // Another month of the first enterprise, which registration of March leaves alone.
        invoice(QStringLiteral("0001"), 4, QStringLiteral("40001"), QDate(2003, 4, 20));
        // Drops whatever the setup showed, so each test counts only its own messages.
        ui::testing::clearShown();
    }

    static QStringList column(frmPLDZDJ& w, int c)
    {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(c);
        return out;
    }
    // Only ever checks rows, never unchecks. A test that needs a row out again must uncheck it
    // directly.
    static void tick(frmPLDZDJ& w, const QStringList& numbers)
    {
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w.ListView1->topLevelItem(i);
            if (numbers.contains(item->text(frmPLDZDJ::Enterprise)))
                item->setCheckState(frmPLDZDJ::Enterprise, Qt::Checked);
        }
    }
    void list(frmPLDZDJ& w, const QString& month = QStringLiteral("3"))
    {
        w.Text1->setText(month);
        w.Command1_Click();
    }
    // The enterprises whose March invoice is paid on the given date in both files.
    QStringList paidOn(const QString& date) const
    {
        QStringList out;
        for (const QString& n : listed)
            if (billing(n, "M3MD") == "1" && billing(n, "M3DDATE") == date &&
                ledger(n, QStringLiteral("3") + n, march) == QStringLiteral("1|") + date)
                out << n;
        return out;
    }
    // One string of every March flag, date and ledger row, plus 0001's April ones. Comparing it
    // before and after shows whether anything was written.
    QString untouched() const
    {
        QString s;
        for (const QString& n : listed)
            s += billing(n, "M3MD") + billing(n, "M3DDATE") + ledger(n, QStringLiteral("3") + n, march) + ";";
        return s + billing("0001", "M4MD") + billing("0001", "M4DDATE") + ledger("0001", "40001", QDate(2003, 4, 20));
    }
};

// Option2 is the opening choice. "3.7" is accepted as month 3 with no message. The list shows 0004
// as paid, while the voided and unbilled invoices are missing.
TEST_F(PLDZDJTest, ListsTheMonthsInvoicesPaidOrNotButNotTheVoidedOrUnbilled)
{
    frmPLDZDJ w;
    EXPECT_TRUE(w.Option2->isChecked());
    list(w, QStringLiteral("3.7"));
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty());
    EXPECT_EQ(w.listedCount(), 4);
    EXPECT_EQ(column(w, frmPLDZDJ::Enterprise), listed);
    EXPECT_EQ(column(w, frmPLDZDJ::Name), QStringList({"厂0001", "厂0002", "厂0003", "厂0004"}));
    EXPECT_EQ(column(w, frmPLDZDJ::Number), QStringList({"30001", "30002", "30003", "30004"}));
    EXPECT_EQ(column(w, frmPLDZDJ::Amount), QStringList({"100", "100", "100", "100"}));
    EXPECT_EQ(column(w, frmPLDZDJ::InvoiceDate), QStringList(4, "2003-03-20"));
    EXPECT_EQ(column(w, frmPLDZDJ::Paid), QStringList({"0", "0", "0", "1"}));
    EXPECT_EQ(column(w, frmPLDZDJ::PaidOn), QStringList({"", "", "", "2003-04-01"}));

    // A month without invoices keeps the list as it was.
    list(w, QStringLiteral("7"));
    EXPECT_EQ(w.listedCount(), 4);
    EXPECT_EQ(column(w, frmPLDZDJ::Number).first(), "30001");
}

// Each refused month gives one information message and lists nothing.
TEST_F(PLDZDJTest, TheMonthIsChecked)
{
    const QList<QPair<QString, QString>> cases = {
        {"", "排污费操作月份不能为空！"},
        {"abc", "排污费操作月份应为数字！"},
        {"0", "排污费操作月份应在 1-12 之间！"},
        {"13", "排污费操作月份应在 1-12 之间！"},
    };
    frmPLDZDJ w;
    for (const auto& [month, message] : cases) {
        ui::testing::clearShown();
        list(w, month);
        EXPECT_EQ(ui::testing::shownTexts(), QStringList{message}) << month.toStdString();
        EXPECT_EQ(ui::testing::shown().front().icon, ui::Icon::Information);
        EXPECT_EQ(w.listedCount(), 0);
    }
}

class PLDZDJBatchTest : public PLDZDJTest, public ::testing::WithParamInterface<BatchCase> { };

// With Option1 only ticked rows are registered. With Option2 every unticked row is registered. A
// selected invoice paid already keeps its flag and date and is counted in the kept message. The
// list's row 3 is 0004, so its old date must stay on show.
TEST_P(PLDZDJBatchTest, RegistersTheSelectedRows)
{
    const BatchCase& c = GetParam();
    frmPLDZDJ w;
    list(w);
    tick(w, c.ticked);
    w.Option1->setChecked(c.option1);
    w.Option2->setChecked(!c.option1);
    w.Text2->setText(QStringLiteral("2003-5-9"));
    w.Command2_Click();
    EXPECT_EQ(ui::testing::shownTexts(), c.kept.isEmpty() ? QStringList{} : QStringList{keptMessage(c.kept.size())});
    EXPECT_EQ(paidOn("2003-05-09"), c.registered);
    EXPECT_EQ(paidOn("2003-04-01"), QStringList{"0004"}) << "paid before: its flag and date kept in both files";
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = w.ListView1->topLevelItem(i);
        if (c.registered.contains(item->text(frmPLDZDJ::Enterprise))) {
            EXPECT_EQ(item->text(frmPLDZDJ::Paid), "1");
            EXPECT_EQ(item->text(frmPLDZDJ::PaidOn), "2003-05-09");
        }
    }
    EXPECT_EQ(w.ListView1->topLevelItem(3)->text(frmPLDZDJ::PaidOn), "2003-04-01");
    // "0NULL0|NULL" is April's flag 0 and date NULL in billing, followed by the ledger row with
    // flag 0 and no date.
    EXPECT_EQ(billing("0001", "M4MD") + billing("0001", "M4DDATE") + ledger("0001", "40001", QDate(2003, 4, 20)),
              "0NULL0|NULL")
        << "another month's columns and ledger row";
}

// The test names come from each case's label.
INSTANTIATE_TEST_SUITE_P(
    Cases, PLDZDJBatchTest,
    ::testing::Values(BatchCase{"unpaid_nothing_ticked", false, {}, {"0001", "0002", "0003"}, {"0004"}},
                      BatchCase{"paid_nothing_ticked", true, {}, {}, {}},
                      BatchCase{"paid_ticked", true, {"0002", "0004"}, {"0002"}, {"0004"}},
                      BatchCase{"paid_ticked_unpaid_only", true, {"0002"}, {"0002"}, {}},
                      BatchCase{"unpaid_ticked", false, {"0002"}, {"0001", "0003"}, {"0004"}}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.label); });

// Without a listing, Command2 has nothing to register and stays silent. After listing, an empty
// date is refused, and a malformed date is refused both on leaving the box and again on Command2,
// with nothing written.
TEST_F(PLDZDJTest, TheDateIsCheckedBeforeAnythingIsWritten)
{
    frmPLDZDJ w;
    const QString before = untouched();
    // Before any listing: nothing to register, nothing said.
    w.Text2->setText(QStringLiteral("2003-5-9"));
    w.Command2_Click();
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty());
    EXPECT_EQ(untouched(), before);

    list(w);
    w.Text2->setText(QString());
    w.Command2_Click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{"到账日期错误！"});

    ui::testing::clearShown();
    w.Text2->setText(QStringLiteral("2003-13-40"));
    w.Text2_LostFocus();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{"输入到账日期个是错误！格式应为YYYY-MM-DD"});
    w.Command2_Click();
    EXPECT_EQ(ui::testing::shownTexts().size(), 2);
    EXPECT_EQ(ui::testing::shownTexts().last(), "输入到账日期个是错误！格式应为YYYY-MM-DD");
    EXPECT_EQ(untouched(), before);

    ui::testing::clearShown();
    w.Text2->setText(QStringLiteral("2003-5-9"));
    w.Text2_LostFocus();
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty()) << "a date without leading zeros is a date";
}

// A date before the date of any invoice it would register is refused before anything is written,
// naming both dates; an invoice paid already keeps its date and refuses nothing. A date after today is
// asked about once, and registered only on Yes.
TEST_F(PLDZDJTest, APaymentBeforeAnInvoiceIsRefusedWholeAndOneAfterTodayAskedAbout)
{
    // Holds the calendar at 20 June 2003, so the date 9999-12-31 below is after today.
    const calendar::Fixed at(QDateTime(QDate(2003, 6, 20), QTime(9, 30)));
    enterprise(QStringLiteral("0007"), QStringLiteral("厂0007"));
    // 0007's invoice, dated 25 March, is the one that makes 22 March too early.
    invoice(QStringLiteral("0007"), 3, QStringLiteral("30007"), QDate(2003, 3, 25)); // dated later than the others
    // Paid already, and dated later still: it keeps its payment, and refuses nothing.
    fixtures::exec(billingFile(),
                   QStringLiteral("update KPKZK set M3DATE = '2003-06-01' where DanWeiBianHao = '0004'"));
    frmPLDZDJ w;
    list(w);
    ASSERT_EQ(column(w, frmPLDZDJ::Enterprise), QStringList({"0001", "0002", "0003", "0004", "0007"}));
    const auto unchanged = [this] { return untouched() + billing("0007", "M3MD") + billing("0007", "M3DDATE"); };
    const QString before = unchanged();

    w.Text2->setText(QStringLiteral("2003-3-22"));
    w.Command2_Click();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    const QString refusal = ui::testing::shown()[0].text;
    // The refusal names the batch date, the later invoice date and its number, but not 30004.
    EXPECT_TRUE(refusal.contains(QStringLiteral("2003-03-22")) && refusal.contains(QStringLiteral("2003-03-25")) &&
                refusal.contains(QStringLiteral("30007")))
        << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("30004"))) << refusal.toStdString();
    EXPECT_EQ(unchanged(), before) << "nothing written, not even the invoices dated before";
    EXPECT_EQ(column(w, frmPLDZDJ::PaidOn), QStringList({"", "", "", "2003-04-01", ""}));

    // Ticked out of the batch, the later invoice refuses nothing.
    ui::testing::clearShown();
    // Under Option2 a ticked row is left out, so 0007 no longer blocks the batch. The other three
    // register on the 22nd and 0004 is reported as kept.
    tick(w, {"0007"});
    w.Command2_Click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{keptMessage(1)});
    EXPECT_EQ(paidOn("2003-03-22"), QStringList({"0001", "0002", "0003"}));

    // After today: asked once; No writes nothing, Yes registers.
    tick(w, {"0001", "0002", "0003", "0004"});
    w.ListView1->topLevelItem(4)->setCheckState(frmPLDZDJ::Enterprise, Qt::Unchecked);
    w.Text2->setText(QStringLiteral("9999-12-31"));
    // Each answer gets exactly one Yes/No question naming the date. No leaves 0007 unpaid and Yes
    // pays it; the other three keep the 22nd.
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        ui::testing::clearShown();
        ui::testing::answer(answer);
        w.Command2_Click();
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::YesNo);
        EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("9999-12-31")));
        EXPECT_EQ(billing("0007", "M3MD") + billing("0007", "M3DDATE"),
                  answer == ui::Answer::Yes ? "19999-12-31" : "0NULL");
    }
    EXPECT_EQ(paidOn("2003-03-22"), QStringList({"0001", "0002", "0003"}));
}

// A real FocusOut event must reach the same check as calling Text2_LostFocus directly.
TEST_F(PLDZDJTest, LeavingTheDateBoxChecksIt)
{
    frmPLDZDJ w;
    w.Text2->setText(QStringLiteral("2003-13-40"));
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.Text2, &leaving);
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{"输入到账日期个是错误！格式应为YYYY-MM-DD"});
}

// Esc held down on a message box: the box goes, and the keyboard's repeats of the key, which reach the
// window once the box has gone, leave the window open with its list and its ticks.
TEST_F(PLDZDJTest, EscHeldDownOnAMessageBoxClosesOnlyTheBox)
{
    frmPLDZDJ w;
    list(w);
    tick(w, {"0002", "0003"});
    const auto ticked = [&w] {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            if (w.ListView1->topLevelItem(i)->checkState(frmPLDZDJ::Enterprise) == Qt::Checked)
                out << w.ListView1->topLevelItem(i)->text(frmPLDZDJ::Enterprise);
        return out;
    };
    w.show();
    // ui::testing::disable lets real message boxes appear. pressOnTheNextBox sends Esc to the next
    // box and records its class, and holdOn repeats the key to the window once the box is gone.
    ui::testing::disable();
    QStringList boxes;
    // The two boxes come from registering without a date and from listing month 13.
    const QList<std::function<void()>> asks = {
        [&w] { w.Command2_Click(); }, // no date
        [&w] {
            w.Text1->setText(QStringLiteral("13"));
            w.Command1_Click();
        },
    };
    for (const auto& ask : asks) {
        fixtures::pressOnTheNextBox(Qt::Key_Escape, boxes);
        ask();
        fixtures::holdOn(&w, Qt::Key_Escape);
        // If a repeat closed the window, the loop stops and the checks below report it.
        if (!w.isVisible())
            break;
    }
    ui::testing::enable();
    EXPECT_EQ(boxes, QStringList({"QMessageBox", "QMessageBox"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(column(w, frmPLDZDJ::Enterprise), listed);
    EXPECT_EQ(ticked(), QStringList({"0002", "0003"}));
}

// The month box is changed to 4 after listing, yet the batch still pays the listed March invoices.
// 0002's April flag and ledger row stay "0" and "0|NULL".
TEST_F(PLDZDJTest, RegistrationWritesTheListedMonthNotTheOneTypedSince)
{
    invoice(QStringLiteral("0002"), 4, QStringLiteral("40002"), QDate(2003, 4, 20));
    frmPLDZDJ w;
    list(w);
    w.Text1->setText(QStringLiteral("4"));
    w.Text2->setText(QStringLiteral("2003-5-9"));
    w.Command2_Click();
    EXPECT_EQ(paidOn("2003-05-09"), QStringList({"0001", "0002", "0003"}));
    EXPECT_EQ(billing("0002", "M4MD") + ledger("0002", "40002", QDate(2003, 4, 20)), "00|NULL");
}

TEST_F(PLDZDJTest, AFailingRowStopsTheRunWithTheEarlierRowsKept)
{
    // Dropping 0003's ledger table makes its write fail partway through the run.
    fixtures::exec(ledgerFile(), QStringLiteral("drop table ZNJ0003"));
    frmPLDZDJ w;
    list(w);
    w.Text2->setText(QStringLiteral("2003-05-09"));
    w.Command2_Click();
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("30003")));
    EXPECT_TRUE(
        ui::testing::shownTexts()[0].contains(QStringLiteral("在它之前的发票已经登记，它和它之后的发票没有登记")))
        << ui::testing::shownTexts()[0].toStdString();
    // 0001 and 0002 stay registered and 0003 is unchanged in billing. 0004 comes after the
    // failure, and its shown date is its old one.
    EXPECT_EQ(paidOn("2003-05-09"), QStringList({"0001", "0002"}));
    EXPECT_EQ(billing("0003", "M3MD") + billing("0003", "M3DDATE"), "0NULL") << "the failing row left whole";
    EXPECT_EQ(billing("0004", "M3DDATE"), "2003-04-01") << "later rows not processed";
    EXPECT_EQ(column(w, frmPLDZDJ::Paid), QStringList({"1", "1", "0", "1"}));
    EXPECT_EQ(column(w, frmPLDZDJ::PaidOn), QStringList({"2003-05-09", "2003-05-09", "", "2003-04-01"}));
}

// A failure before any invoice (the year's file gone since the list) speaks of no invoice before it.
TEST_F(PLDZDJTest, AFailureBeforeTheFirstInvoiceRegistersNothingAndSaysNoMore)
{
    frmPLDZDJ w;
    list(w);
    // The year's billing file is removed after listing, so the run fails before its first invoice.
    ASSERT_TRUE(QFile::remove(billingFile()));
    w.Text2->setText(QStringLiteral("2003-05-09"));
    w.Command2_Click();
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString said = ui::testing::shownTexts()[0];
    EXPECT_TRUE(said.contains(QStringLiteral("不存在"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("在它之前"))) << said.toStdString();
    EXPECT_EQ(column(w, frmPLDZDJ::Paid), QStringList({"0", "0", "0", "1"}));
}

class PLDZDJPaidMeanwhile : public PLDZDJTest, public ::testing::WithParamInterface<bool> { };

// 30002 is paid on 15 April through the payment window, either before or after the list is made.
// In both cases the batch keeps that date, reports two kept invoices (0002 and 0004) and refreshes
// the list to each invoice's real date.
TEST_P(PLDZDJPaidMeanwhile, APaidInvoiceKeepsItsDateInBothFilesAndTheOthersTakeTheBatchs)
{
    const bool afterListing = GetParam();
    if (!afterListing)
        payInDaoZhang(QStringLiteral("30002"), QDate(2003, 4, 15));
    frmPLDZDJ w;
    list(w);
    if (afterListing)
        payInDaoZhang(QStringLiteral("30002"), QDate(2003, 4, 15));
    ui::testing::clearShown();
    // Option2 as the window opens, nothing ticked: every unpaid invoice.
    w.Text2->setText(QStringLiteral("2003-05-09"));
    w.Command2_Click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{keptMessage(2)});
    EXPECT_EQ(paidOn("2003-05-09"), QStringList({"0001", "0003"}));
    EXPECT_EQ(paidOn("2003-04-15"), QStringList{"0002"});
    EXPECT_EQ(paidOn("2003-04-01"), QStringList{"0004"});
    EXPECT_EQ(column(w, frmPLDZDJ::Paid), QStringList({"1", "1", "1", "1"}));
    EXPECT_EQ(column(w, frmPLDZDJ::PaidOn), QStringList({"2003-05-09", "2003-04-15", "2003-05-09", "2003-04-01"}))
        << "the list shows the date each invoice keeps";
}

INSTANTIATE_TEST_SUITE_P(When, PLDZDJPaidMeanwhile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "paid_after_listing" : "paid_before_listing");
                         });

struct ChangedCase {
    const char* label;
    // Runs between listing and registering, through another path than this window.
    std::function<void(PaymentTest&)> change; // what another window does to 0002's invoice 30002
    QString number; // the invoice's number in both files afterwards
    bool voided;
};

void PrintTo(const ChangedCase& c, std::ostream* os)
{
    *os << c.label;
}

class PLDZDJChangedMeanwhile : public PLDZDJTest, public ::testing::WithParamInterface<ChangedCase> { };

// The run reaches 0002, finds its invoice changed and stops. 0001 is registered, and 0002 is
// unpaid in both files; a voided invoice leaves no ledger row at all. The message names the
// invoice and the enterprise and asks for a new listing.
TEST_P(PLDZDJChangedMeanwhile, TheInvoiceIsNotRegisteredInEitherFileAndIsNamed)
{
    const ChangedCase& c = GetParam();
    frmPLDZDJ w;
    list(w);
    c.change(*this);
    ui::testing::clearShown();
    w.Text2->setText(QStringLiteral("2003-05-09"));
    w.Command2_Click();
    EXPECT_EQ(billing("0002", "M3P"), c.number);
    EXPECT_EQ(billing("0002", "M3MD") + billing("0002", "M3DDATE"), "0NULL");
    if (c.voided)
        EXPECT_EQ(fixtures::probe(ledgerFile(), QStringLiteral("select count(*) from ZNJ0002")).toInt(), 0);
    else
        EXPECT_EQ(ledger("0002", c.number, march), "0|NULL") << "the ledger row agrees with the billing row";
    EXPECT_EQ(paidOn("2003-05-09"), QStringList{"0001"}) << "the rows before it registered, the run stopped there";
    EXPECT_EQ(column(w, frmPLDZDJ::Paid), QStringList({"1", "0", "0", "1"}));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString said = ui::testing::shownTexts()[0];
    EXPECT_TRUE(said.contains(QStringLiteral("30002")) && said.contains(QStringLiteral("0002")) &&
                said.contains(QStringLiteral("请重新列出")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("在它之前的发票已经登记，它和它之后的发票没有登记")))
        << said.toStdString();
}

// One change renumbers 30002 to 777 through the collection window. The other voids it through
// invoicePayment::Writer, which leaves it with no number.
INSTANTIATE_TEST_SUITE_P(
    Changes, PLDZDJChangedMeanwhile,
    ::testing::Values(ChangedCase{"renumbered_in_the_collection_window",
                                  [](PaymentTest& t) {
                                      t.renumberInCollectionWindow(QStringLiteral("0002"), 3, QStringLiteral("777"));
                                  },
                                  QStringLiteral("777"), false},
                      ChangedCase{"voided",
                                  [](PaymentTest&) {
                                      invoicePayment::Writer(programData(), 2003)
                                          .voidInvoice({QStringLiteral("0002"), 3, QStringLiteral("30002"), march});
                                  },
                                  QString(), true}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.label); });

// Long enterprise names and six-figure amounts go in first.
TEST_F(PLDZDJTest, TheListShowsEveryColumnWholeAtTheWindowsSize)
{
    // The longest names of the sample county, and amounts of six figures.
    const QStringList names = {"示范县第一造纸厂", "宏达水泥有限公司", "示范县自来水公司", "长江建材有限公司"};
    for (int i = 0; i < listed.size(); ++i) {
        fixtures::exec(folder->data(QStringLiteral("qelvdw.mdb")),
                       QStringLiteral("update dw set DanWeiQuangCheng = '%1' where DanWeiBianHao = '%2'")
                           .arg(names[i], listed[i]));
        fixtures::exec(billingFile(),
                       QStringLiteral("update KPKZK set M3M = 123456.78 where DanWeiBianHao = '%1'").arg(listed[i]));
    }
    frmPLDZDJ w;
    w.show();
    // Each column must be at least as wide as its widest text and its caption, the last column
    // must end inside the viewport, and the header must be unscrolled. This is checked on opening,
    // after listing and after registering.
    auto everyColumnWhole = [&w](const char* when) {
        QHeaderView* header = w.ListView1->header();
        for (int c = 0; c < w.ListView1->columnCount(); ++c) {
            EXPECT_GE(header->sectionSize(c), ListWidths::contents(w.ListView1, c)) << when << ": column " << c;
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << when << ": caption " << c;
        }
        const int last = w.ListView1->columnCount() - 1;
        EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), w.ListView1->viewport()->width())
            << when << ": the last column ends inside the list";
        EXPECT_EQ(header->offset(), 0) << when;
    };
    everyColumnWhole("opened");
    list(w);
    EXPECT_EQ(column(w, frmPLDZDJ::Name), names);
    everyColumnWhole("listed");
    w.Text2->setText(QStringLiteral("2003-05-09"));
    w.Command2_Click();
    everyColumnWhole("registered");
}
