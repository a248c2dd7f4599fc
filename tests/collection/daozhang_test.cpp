// Single payment registration: the searches, and the paid and payment-date cells writing the billing
// row and the ledger row together.
#include "platform/calendar/calendar.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/recordset_model.h"
#include "qelv/collection/frmDaoZhang.h"
#include "tests/collection/payment_fixture.h"
#include "tests/fixtures/held_key.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <functional>
#include <optional>

using namespace collectionTests;

namespace {

const QDate march(2003, 3, 20);

// One search case: the four boxes as typed (year, invoice number, enterprise name, month), the
// text of each message box it should raise, the grid rows it should leave, and what the name and
// month boxes should hold afterwards.
struct SearchCase {
    const char* label;
    QString year, number, name, month;
    QStringList messages; // every box shown
    QStringList rows; // enterprise and invoice number of each grid row
    QString text3, text4; // the name and month boxes afterwards
};

// Lets GoogleTest print a failing case by its label instead of dumping the structure's bytes.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.label;
}

// The three refusals of a search by name and month: a box left empty, a month that is not a
// number, and a number outside 1 to 12. The search test also requires these to be shown with the
// information icon.
const QString empty = QStringLiteral("按单位名称查询时，单位名称和排污费月份不能为空！");
const QString notNumeric = QStringLiteral("排污费月份输入的不是数字！");
const QString outOfRange = QStringLiteral("排污费月份输入数字要在 1-12 之间！");

} // namespace

class DaoZhangTest : public PaymentTest {
protected:
    // Builds 2003 billing and ledger data. Enterprises 0002 and 0003 share one name, so a name
    // search can return two rows, and 0004's name carries an apostrophe. Enterprise 0001 has
    // invoices for February, March, April and October. A separate 2004 year holds one February
    // invoice, 4201, for 0001.
    void SetUp() override
    {
        PaymentTest::SetUp();
        enterprise(QStringLiteral("0001"), QStringLiteral("甲厂"));
        enterprise(QStringLiteral("0002"), QStringLiteral("乙厂"));
        enterprise(QStringLiteral("0003"), QStringLiteral("乙厂"));
        enterprise(QStringLiteral("0004"), QStringLiteral("O'Brien厂"));
        invoice(QStringLiteral("0001"), 2, QStringLiteral("201"), QDate(2003, 2, 20));
        invoice(QStringLiteral("0001"), 3, QStringLiteral("301"), march);
        invoice(QStringLiteral("0001"), 4, QStringLiteral("401"), QDate(2003, 4, 20));
        invoice(QStringLiteral("0001"), 10, QStringLiteral("1001"), QDate(2003, 10, 20));
        invoice(QStringLiteral("0002"), 3, QStringLiteral("302"), march);
        invoice(QStringLiteral("0002"), 5, QStringLiteral("AB5"), QDate(2003, 5, 20));
        invoice(QStringLiteral("0003"), 3, QStringLiteral("303"), march);
        invoice(QStringLiteral("0004"), 3, QStringLiteral("304"), march);
        enterprise(QStringLiteral("0001"), QStringLiteral("甲厂"), 2004);
        invoice(QStringLiteral("0001"), 2, QStringLiteral("4201"), QDate(2004, 2, 20), 2004);
        // Empties the record of shown boxes, so each expectation counts only the boxes the test
        // itself causes.
        ui::testing::clearShown();
    }

    // Lists each grid row as "enterprise invoice". A matched enterprise with no invoice that month
    // still gives a row, ending in the space, as "0001 " does in the December case.
    static QStringList rows(frmDaoZhang& w)
    {
        QStringList out;
        ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0)).toString() + QLatin1Char(' ') + m->data(m->index(r, 1)).toString();
        return out;
    }
    // Reads a column of the grid's current row, the row the payment buttons and calendar act on.
    static QString cell(frmDaoZhang& w, int column)
    {
        ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
        return m->data(m->index(m->currentRow(), column)).toString();
    }
    // Finds the March invoice 0001/301 by number alone. A failed ASSERT here returns only from
    // this helper, so the calling test carries on.
    void findMarch301(frmDaoZhang& w)
    {
        w.Text2->setText(QStringLiteral("301"));
        w.Command1_Click();
        ASSERT_EQ(rows(w), QStringList{"0001 301"});
    }
    // Joins the billing flag and date with the ledger row for 301, so "1|2003-06-14/1|2003-06-14"
    // reads as billing flag|billing date/ledger flag|ledger date.
    QString march301() const
    {
        return billing("0001", "M3MD") + QLatin1Char('|') + billing("0001", "M3DDATE") + QLatin1Char('/') +
            ledger("0001", "301", march);
    }
};

class DaoZhangSearchTest : public DaoZhangTest, public ::testing::WithParamInterface<SearchCase> { };

TEST_P(DaoZhangSearchTest, FindsTheInvoice)
{
    const SearchCase& c = GetParam();
    frmDaoZhang w;
    w.Text1->setText(c.year);
    w.Text2->setText(c.number);
    w.Text3->setText(c.name);
    w.Text4->setText(c.month);
    w.Command1_Click();
    EXPECT_EQ(ui::testing::shownTexts(), c.messages);
    // Only these four messages have their icon checked. The missing-year-file and bad-year boxes
    // are compared by text alone.
    const QStringList checks = {empty, notNumeric, outOfRange, QStringLiteral("没有找到该发票!")};
    for (const ui::testing::Shown& s : ui::testing::shown()) {
        if (checks.contains(s.text)) {
            EXPECT_EQ(s.icon, ui::Icon::Information) << s.text.toStdString();
        }
    }
    EXPECT_EQ(rows(w), c.rows);
    EXPECT_EQ(w.Text3->text(), c.text3);
    EXPECT_EQ(w.Text4->text(), c.text4);
    // No case may leave a 2005 billing file behind, so the year_without_file case keeps finding it
    // missing.
    EXPECT_FALSE(QFile::exists(billingFile(2005))) << "a search makes no file";
}

// Worked results: "ab5" finds AB5, so the number match ignores case. Month "2.5" finds February's
// 201 and "3.6" finds April's 401, so the month is rounded with halves going to even. Month "12"
// finds the enterprise but no invoice. A quote inside the number finds nothing, and one inside the
// name still matches 0004.
INSTANTIATE_TEST_SUITE_P(
    Cases, DaoZhangSearchTest,
    ::testing::Values(
        // A number wins over name and month, which then show the invoice's enterprise and month.
        SearchCase{"number_in_october", "", "1001", "x", "99", {}, {"0001 1001"}, "甲厂", "10"},
        SearchCase{"number_in_another_case", "", "ab5", "", "", {}, {"0002 AB5"}, "乙厂", "5"},
        SearchCase{"number_nowhere", "", "9999", "甲厂", "3", {"没有找到该发票!"}, {}, "甲厂", "3"},
        SearchCase{"month_empty", "", "", "甲厂", "", {empty}, {}, "甲厂", ""},
        SearchCase{"name_empty", "", "", "", "3", {empty}, {}, "", "3"},
        SearchCase{"month_letters", "", "", "甲厂", "abc", {notNumeric}, {}, "甲厂", "abc"},
        SearchCase{"month_0", "", "", "甲厂", "0", {outOfRange}, {}, "甲厂", "0"},
        SearchCase{"month_13", "", "", "甲厂", "13", {outOfRange}, {}, "甲厂", "13"},
        SearchCase{"month_12", "", "", "甲厂", "12", {}, {"0001 "}, "甲厂", "12"},
        SearchCase{"month_2_5_to_even", "", "", "甲厂", "2.5", {}, {"0001 201"}, "甲厂", "2.5"},
        SearchCase{"month_3_6_up", "", "", "甲厂", "3.6", {}, {"0001 401"}, "甲厂", "3.6"},
        SearchCase{"shared_name", "", "", "乙厂", "3", {}, {"0002 302", "0003 303"}, "乙厂", "3"},
        SearchCase{"quote_in_name", "", "", "O'Brien厂", "3", {}, {"0004 304"}, "O'Brien厂", "3"},
        SearchCase{"quote_in_number", "", "1' or '1'='1", "", "", {"没有找到该发票!"}, {}, "", ""},
        SearchCase{"name_nowhere", "", "", "丙厂", "3", {"没有找到该单位!"}, {}, "丙厂", "3"},
        SearchCase{"typed_year", "2004", "4201", "", "", {}, {"0001 4201"}, "甲厂", "2"},
        SearchCase{"year_without_file",
                   "2005",
                   "301",
                   "",
                   "",
                   {"没有2005年的开票数据：文件 qelvkz2005.mdb 不存在。"},
                   {},
                   "",
                   ""},
        SearchCase{"year_no_date", "20x4", "301", "", "", {"日期格式不正确：20x4-01-01"}, {}, "", ""}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.label); });

// The payment date the calendar proposes is the clock's day, on either side of midnight.
namespace {

// One instant the clock is held at while the form is built.
struct MidnightCase {
    QDateTime at;
};

void PrintTo(const MidnightCase& c, std::ostream* os)
{
    *os << c.at.toString(Qt::ISODate).toStdString();
}

} // namespace

class DaoZhangAcrossMidnight : public DaoZhangTest, public ::testing::WithParamInterface<MidnightCase> { };

TEST_P(DaoZhangAcrossMidnight, ProposesTheClocksDay)
{
    // While `at` is in scope the form is expected to read this instant as now. The test requires
    // its calendar to start on that instant's date.
    const calendar::Fixed at(GetParam().at);
    frmDaoZhang w;
    EXPECT_EQ(w.MonthView1->selectedDate(), GetParam().at.date());
}

// One second before and at midnight, both at a month end and at a year end. The proposed day must
// follow the date, not round into the next day or year.
INSTANTIATE_TEST_SUITE_P(Clock, DaoZhangAcrossMidnight,
                         ::testing::Values(MidnightCase{QDateTime(QDate(2003, 5, 31), QTime(23, 59, 59))},
                                           MidnightCase{QDateTime(QDate(2003, 6, 1), QTime(0, 0, 0))},
                                           MidnightCase{QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59))},
                                           MidnightCase{QDateTime(QDate(2004, 1, 1), QTime(0, 0, 0))}),
                         [](const ::testing::TestParamInfo<MidnightCase>& info) {
                             // Gives each case a readable name such as 20030531_235959.
                             return info.param.at.toString(QStringLiteral("yyyyMMdd_hhmmss")).toStdString();
                         });

TEST_F(DaoZhangTest, TheGridHasSixColumnsOf1200TwipsWithButtonsOnThePaymentCells)
{
    // Hides the clock at 9:30 on 2003-06-18, so the calendar's proposed day can be checked before
    // any search.
    const calendar::Fixed clock(QDateTime(QDate(2003, 6, 18), QTime(9, 30)));
    frmDaoZhang w;
    EXPECT_TRUE(w.MonthView1->isHidden());
    EXPECT_EQ(w.MonthView1->selectedDate(), QDate(2003, 6, 18));
    findMarch301(w);
    ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c) {
        captions << m->headerData(c, Qt::Horizontal).toString();
        // 1440 twips make an inch, so at 96 dpi one pixel is 15 twips. The tolerance allows each
        // width to be off by one pixel from 1200.
        EXPECT_NEAR(w.DataGrid1->columnWidthTwips(c), 1200, 15);
        // Only Paid and the columns after it carry a button and accept edits. The enterprise,
        // number, amount and invoice-date columns must be read-only.
        const bool payment = c >= frmDaoZhang::Paid;
        EXPECT_EQ(w.DataGrid1->hasButton(c), payment) << c;
        EXPECT_EQ(bool(m->flags(m->index(0, c)) & Qt::ItemIsEditable), payment) << c;
    }
    EXPECT_EQ(captions, QStringList({"单位编号", "发票编号", "发票金额", "开票日期", "到账", "到账日期"}));
    // The invoice date is shown as an ISO date, the form later used in refusal messages.
    EXPECT_EQ(cell(w, frmDaoZhang::InvoiceDate), "2003-03-20");
}

TEST_F(DaoZhangTest, TheButtonsChangeTheBillingRowAndTheLedgerRowTogether)
{
    // Makes the March flag in the billing row NULL, so the first click acts on an empty flag.
    fixtures::exec(billingFile(), QStringLiteral("update KPKZK set M3MD = NULL where DanWeiBianHao = '0001'"));
    frmDaoZhang w;
    findMarch301(w);
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "");
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    // The first click on an empty flag writes 0 to both rows and opens no calendar. Only the next
    // click, which sets the flag, asks for a day.
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "0") << "an empty flag becomes 0";
    EXPECT_EQ(march301(), "0|NULL/0|NULL");
    EXPECT_TRUE(w.MonthView1->isHidden()) << "clearing the flag asks for nothing";
    // Setting the flag asks for the date: both are written with the day clicked.
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    EXPECT_FALSE(w.MonthView1->isHidden());
    EXPECT_EQ(march301(), "0|NULL/0|NULL");
    // Choosing a day completes the pending set: the flag and the date go into both rows and the
    // calendar closes.
    emit w.MonthView1->clicked(QDate(2003, 6, 14));
    EXPECT_TRUE(w.MonthView1->isHidden());
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "1");
    EXPECT_EQ(march301(), "1|2003-06-14/1|2003-06-14");

    emit w.DataGrid1->buttonClick(frmDaoZhang::PaidOn);
    EXPECT_FALSE(w.MonthView1->isHidden());
    emit w.MonthView1->clicked(QDate(2003, 6, 15));
    EXPECT_TRUE(w.MonthView1->isHidden());
    EXPECT_EQ(cell(w, frmDaoZhang::PaidOn), "2003-06-15");
    EXPECT_EQ(march301(), "1|2003-06-15/1|2003-06-15");
    // April's billing flag "0" and its ledger row "0|NULL" are joined here. Writing March must
    // leave the neighbouring month untouched.
    EXPECT_EQ(billing("0001", "M4MD") + ledger("0001", "401", QDate(2003, 4, 20)), "00|NULL") << "another month";

    // Cleared, the flag leaves the date, which decides nothing while the invoice is unpaid.
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    EXPECT_TRUE(w.MonthView1->isHidden());
    EXPECT_EQ(march301(), "0|2003-06-15/0|2003-06-15");
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty());
}

// The paid flag is set with its date or not at all: an invoice paid without a date would be marked
// charged by the next run without its paid-late fee ever being worked out.
TEST_F(DaoZhangTest, SettingTheFlagAsksForTheDateWithTodayProposed)
{
    const calendar::Fixed at(QDateTime(QDate(2003, 6, 20), QTime(9, 30)));
    frmDaoZhang w;
    findMarch301(w);
    // The calendar shows an earlier day when the button is pressed. The next check requires the
    // button to bring it back to today.
    w.MonthView1->setSelectedDate(QDate(2003, 1, 5)); // the operator looked at another month meanwhile
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    EXPECT_FALSE(w.MonthView1->isHidden());
    EXPECT_EQ(w.MonthView1->selectedDate(), QDate(2003, 6, 20));
    EXPECT_EQ(march301(), "0|NULL/0|NULL") << "nothing before the date";
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "0");

    // Accepting the proposed day unchanged is enough to write it as the payment date.
    emit w.MonthView1->clicked(w.MonthView1->selectedDate());
    EXPECT_TRUE(w.MonthView1->isHidden());
    EXPECT_EQ(march301(), "1|2003-06-20/1|2003-06-20");
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "1");
    EXPECT_EQ(cell(w, frmDaoZhang::PaidOn), "2003-06-20");
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty());
}

TEST_F(DaoZhangTest, WithoutADayTheFlagIsNotSet)
{
    // One way of leaving the calendar without choosing a day, named for the scoped trace.
    struct Way {
        const char* what;
        std::function<void(frmDaoZhang&)> leave;
    };
    const auto escape = [](frmDaoZhang& w) {
        // Sends Esc to the item view inside the calendar widget, the day grid an operator would be
        // typing into.
        QTest::keyClick(w.MonthView1->findChild<QAbstractItemView*>(), Qt::Key_Escape);
    };
    const QList<Way> ways = {
        {"Esc", escape},
        {"the window closed", [](frmDaoZhang& w) { w.Command2_Click(); }},
        {"another row",
         [](frmDaoZhang& w) {
             ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
             // Moves the current index to the second row of the two-row search. Any pending
             // payment must then be dropped, not applied to either row.
             w.DataGrid1->setCurrentIndex(m->index(1, frmDaoZhang::Number));
             ASSERT_EQ(m->currentRow(), 1);
         }},
        {"a new search", [](frmDaoZhang& w) { w.Command1_Click(); }},
    };
    // Flag, date and ledger row for both enterprises named in the search. The expected
    // "0NULL0|NULL" for each means nothing was written to either of them.
    const auto both = [this] {
        return billing("0002", "M3MD") + billing("0002", "M3DDATE") + ledger("0002", "302", march) + " " +
            billing("0003", "M3MD") + billing("0003", "M3DDATE") + ledger("0003", "303", march);
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ui::testing::clearShown();
        frmDaoZhang w;
        // The window must be shown, so that closing it can be observed through isVisible.
        w.show();
        w.Text3->setText(QStringLiteral("乙厂"));
        w.Text4->setText(QStringLiteral("3"));
        w.Command1_Click();
        ASSERT_EQ(rows(w), QStringList({"0002 302", "0003 303"}));
        emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
        ASSERT_FALSE(w.MonthView1->isHidden());
        way.leave(w);
        // Only the close button may leave the window hidden. Every other way must keep the window
        // and just put the calendar away.
        if (w.isVisible())
            EXPECT_TRUE(w.MonthView1->isHidden());
        else
            EXPECT_EQ(way.what, std::string("the window closed"));
        EXPECT_EQ(both(), "0NULL0|NULL 0NULL0|NULL");
        EXPECT_TRUE(ui::testing::shownTexts().isEmpty());
    }

    // Esc puts the calendar away and leaves the window open; a second Esc closes it.
    frmDaoZhang w;
    w.show();
    findMarch301(w);
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    escape(w);
    EXPECT_TRUE(w.isVisible());
    // A second Esc, pressed on the grid after the calendar has gone, closes the whole window.
    QTest::keyClick(w.DataGrid1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(march301(), "0|NULL/0|NULL");
}

TEST_F(DaoZhangTest, ATypedValueGoesTheWayOfTheButtonsAndABadOneIsRefused)
{
    frmDaoZhang w;
    findMarch301(w);
    ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
    // One edit typed straight into a payment cell: whether setData accepts it, and the
    // billing/ledger state afterwards.
    struct Typed {
        int column;
        QString text;
        bool taken;
        QString after;
        bool asking = false; // the calendar asks for the payment date afterwards
    };
    // A typed 1 asks for the date as the button does; the date typed next answers it.
    const QList<Typed> cases = {
        {frmDaoZhang::Paid, "1", true, "0|NULL/0|NULL", true},
        {frmDaoZhang::PaidOn, "2003-6-30", true, "1|2003-06-30/1|2003-06-30"},
        {frmDaoZhang::Paid, "1", true, "1|2003-06-30/1|2003-06-30"},
        {frmDaoZhang::Paid, "2", false, "1|2003-06-30/1|2003-06-30"},
        {frmDaoZhang::Paid, "", false, "1|2003-06-30/1|2003-06-30"},
        {frmDaoZhang::PaidOn, "2003-7-1", true, "1|2003-07-01/1|2003-07-01"},
        {frmDaoZhang::PaidOn, "2003-13-40", false, "1|2003-07-01/1|2003-07-01"},
        {frmDaoZhang::PaidOn, "soon", false, "1|2003-07-01/1|2003-07-01"},
        {frmDaoZhang::PaidOn, "", false, "1|2003-07-01/1|2003-07-01"},
        {frmDaoZhang::Paid, "0", true, "0|2003-07-01/0|2003-07-01"},
    };
    // Walks the cases in order, each building on the last. A typed 1 writes nothing yet, and the
    // following typed date completes it. A "2", an impossible 2003-13-40, a word, or an empty cell
    // is refused with exactly one box and changes nothing.
    for (const Typed& t : cases) {
        const std::string label = std::to_string(t.column) + " " + t.text.toStdString();
        ui::testing::clearShown();
        EXPECT_EQ(m->setData(m->index(0, t.column), t.text), t.taken) << label;
        // Runs pending events before the files, the boxes and the calendar are checked.
        QApplication::processEvents();
        EXPECT_EQ(march301(), t.after) << label;
        EXPECT_EQ(ui::testing::shownTexts().size(), t.taken ? 0 : 1) << label;
        EXPECT_EQ(!w.MonthView1->isHidden(), t.asking) << label;
    }
    EXPECT_EQ(cell(w, frmDaoZhang::PaidOn), "2003-07-01");
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "0");

    // Unpaid, the date may be cleared.
    EXPECT_TRUE(m->setData(m->index(0, frmDaoZhang::PaidOn), QString()));
    QApplication::processEvents();
    EXPECT_EQ(march301(), "0|NULL/0|NULL");
}

TEST_F(DaoZhangTest, AMissingLedgerTableLeavesBothFilesAndTheCell)
{
    frmDaoZhang w;
    findMarch301(w);
    // Drops 0001's ledger table after the search, so the ledger write can only fail.
    fixtures::exec(ledgerFile(), QStringLiteral("drop table ZNJ0001"));
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    emit w.MonthView1->clicked(QDate(2003, 6, 14));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("301")));
    // The failed write leaves the cell and the billing flag at 0. The billing row is not written
    // on its own.
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "0");
    EXPECT_EQ(billing("0001", "M3MD"), "0");
    EXPECT_FALSE(w.MonthView1->isHidden()) << "the calendar stays for another try";

    ui::testing::clearShown();
    // A date change hits the same failure, with one box. The billing date stays NULL and the cell
    // stays empty.
    emit w.DataGrid1->buttonClick(frmDaoZhang::PaidOn);
    emit w.MonthView1->clicked(QDate(2003, 6, 15));
    EXPECT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_FALSE(w.MonthView1->isHidden()) << "the calendar stays for another try";
    EXPECT_EQ(cell(w, frmDaoZhang::PaidOn), "");
    EXPECT_EQ(billing("0001", "M3DDATE"), "NULL");
}

TEST_F(DaoZhangTest, ALedgerWithoutTheInvoicesRowChangesTheBillingRowSilently)
{
    // The ledger table remains, but 301 has no row in it.
    fixtures::exec(ledgerFile(), QStringLiteral("delete from ZNJ0001 where FaPiaoBianHao = '301'"));
    frmDaoZhang w;
    findMarch301(w);
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    emit w.MonthView1->clicked(QDate(2003, 6, 14));
    // With no ledger row for 301, setting the flag and date still writes the billing row and
    // raises no box.
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty());
    EXPECT_EQ(billing("0001", "M3MD"), "1");
    EXPECT_EQ(billing("0001", "M3DDATE"), "2003-06-14");
    EXPECT_EQ(cell(w, frmDaoZhang::Paid), "1");
}

TEST_F(DaoZhangTest, AnInvoiceRenumberedSinceTheSearchIsRegisteredInNeitherFileAndIsNamed)
{
    frmDaoZhang w;
    findMarch301(w);
    // Changes the invoice number behind the open search, so the grid still shows 301.
    renumberInCollectionWindow(QStringLiteral("0001"), 3, QStringLiteral("3011"));
    ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const QList<Change> changes = {
        {"the paid button and a day",
         [&] {
             emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
             emit w.MonthView1->clicked(QDate(2003, 6, 14));
         }},
        {"a day of the calendar",
         [&] {
             emit w.DataGrid1->buttonClick(frmDaoZhang::PaidOn);
             emit w.MonthView1->clicked(QDate(2003, 6, 15));
         }},
        {"a typed date",
         [&] {
             m->setData(m->index(0, frmDaoZhang::PaidOn), QStringLiteral("2003-7-1"));
             QApplication::processEvents();
         }},
    };
    // Each path into a write must refuse the stale row. Neither the billing row nor the ledger row
    // under the new number changes, and the single box names the old number, the enterprise and
    // the phrase checked below.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ui::testing::clearShown();
        c.make();
        EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE"), "0NULL");
        EXPECT_EQ(ledger("0001", "3011", march), "0|NULL");
        ASSERT_EQ(ui::testing::shownTexts().size(), 1);
        const QString said = ui::testing::shownTexts()[0];
        EXPECT_TRUE(said.contains(QStringLiteral("301")) && said.contains(QStringLiteral("0001")) &&
                    said.contains(QStringLiteral("请重新查找")))
            << said.toStdString();
    }

    // Found again under its new number, it is registered in both.
    ui::testing::clearShown();
    w.Text2->setText(QStringLiteral("3011"));
    // Searching again by the new number drops any calendar still waiting from the failed attempts.
    w.Command1_Click();
    EXPECT_TRUE(w.MonthView1->isHidden()) << "a new search asks no more";
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    emit w.MonthView1->clicked(QDate(2003, 6, 14));
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty());
    // "11|2003-06-14" is the billing flag "1" followed by the ledger row "1|2003-06-14": both were
    // written.
    EXPECT_EQ(billing("0001", "M3MD") + ledger("0001", "3011", march), "11|2003-06-14");
}

// A payment dated before its invoice is refused with both dates named, and nothing is written; one dated
// after today is asked about first and written only when the operator says yes. The invoice's own day
// and today pass without a word.
TEST_F(DaoZhangTest, APaymentBeforeItsInvoiceIsRefusedAndOneAfterTodayAskedAbout)
{
    const calendar::Fixed at(QDateTime(QDate(2003, 6, 20), QTime(9, 30)));
    frmDaoZhang w;
    findMarch301(w);
    ui::RecordsetModel* m = w.DataGrid1->recordsetModel();

    // Through the calendar: the flag waits with the calendar for another day.
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    // One day before the invoice's 2003-03-20 is refused with an Ok-only box naming both dates.
    // The calendar stays open for another choice.
    emit w.MonthView1->clicked(QDate(2003, 3, 19));
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("2003-03-19")));
    EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("2003-03-20")));
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_FALSE(w.MonthView1->isHidden());
    EXPECT_EQ(march301(), "0|NULL/0|NULL");

    struct Step {
        const char* date;
        std::optional<ui::Answer> asked; // the answer to the question, when one is asked
        const char* after;
    };
    // Each step picks a day in the still-open calendar. 9999-12-31 and 2003-06-21 both lie after
    // today's 2003-06-20, so they raise a Yes/No question. The invoice's day and today are written
    // without one.
    const Step steps[] = {
        {"9999-12-31", ui::Answer::No, "0|NULL/0|NULL"},
        {"2003-06-21", ui::Answer::No, "0|NULL/0|NULL"},
        {"2003-03-20", std::nullopt, "1|2003-03-20/1|2003-03-20"}, // the invoice's day
        {"2003-06-20", std::nullopt, "1|2003-06-20/1|2003-06-20"}, // today
        {"2003-06-21", ui::Answer::Yes, "1|2003-06-21/1|2003-06-21"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.date);
        ui::testing::clearShown();
        if (s.asked)
            ui::testing::answer(*s.asked);
        emit w.MonthView1->clicked(QDate::fromString(QString::fromLatin1(s.date), Qt::ISODate));
        EXPECT_EQ(march301(), s.after);
        ASSERT_EQ(ui::testing::shown().size(), s.asked ? 1u : 0u) << ui::testing::shownTexts().join('|').toStdString();
        if (s.asked) {
            EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::YesNo);
            EXPECT_TRUE(ui::testing::shown()[0].text.contains(QString::fromLatin1(s.date)));
        }
    }

    // Typed into the cell, the same.
    ui::testing::clearShown();
    // A typed 2003-1-5 falls before the invoice and is refused. The written 06-21 payment stays,
    // and the box shows the typed day in ISO form.
    EXPECT_TRUE(m->setData(m->index(0, frmDaoZhang::PaidOn), QStringLiteral("2003-1-5")));
    QApplication::processEvents();
    EXPECT_EQ(march301(), "1|2003-06-21/1|2003-06-21");
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("2003-01-05")));
    EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("2003-03-20")));
}


// Esc pressed on a message box closes the box alone: the window, and the calendar waiting for its day,
// stay. The boxes are real here, answered by the key an operator presses.
TEST_F(DaoZhangTest, EscOnAMessageBoxClosesOnlyTheBox)
{
    const calendar::Fixed at(QDateTime(QDate(2003, 6, 20), QTime(9, 30)));
    frmDaoZhang w;
    findMarch301(w);
    w.show();
    // Real message boxes are shown from here on, and each one blocks until a key closes it.
    ui::testing::disable();
    QStringList boxes;
    const auto escOnTheBox = [&boxes] {
        // A zero-delay timer fires inside the event loop of the box that the next call opens.
        // There it records the box's class, or "none" when no modal widget is up, and presses Esc.
        QTimer::singleShot(0, [&boxes] {
            QWidget* box = QApplication::activeModalWidget();
            boxes << (box ? QString::fromLatin1(box->metaObject()->className()) : QStringLiteral("none"));

            if (box)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
        });
    };
    // A search that finds nothing, and a refused day with the calendar open.
    w.Text2->setText(QStringLiteral("9999"));
    // Arms the Esc before the search, because the search blocks inside its box until the timer
    // closes it.
    escOnTheBox();
    w.Command1_Click();
    w.Text2->setText(QStringLiteral("301"));
    w.Command1_Click();
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    escOnTheBox();
    // 2003-03-01 lies before the invoice's day, so this raises the refusal box while the calendar
    // is open.
    emit w.MonthView1->clicked(QDate(2003, 3, 1));
    // Restores recorded boxes for the tests that follow.
    ui::testing::enable();
    EXPECT_EQ(boxes, QStringList({"QMessageBox", "QMessageBox"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.MonthView1->isHidden()) << "the calendar waits for another day";
    EXPECT_EQ(march301(), "0|NULL/0|NULL");
}

// Esc held down on a message box: the box goes, and the keyboard's repeats of the key, which reach the
// window once the box has gone, leave the window, its search and the calendar waiting for its day as
// they were. A held Esc on the calendar itself puts the calendar away and no more; a new press closes.
TEST_F(DaoZhangTest, EscHeldDownOnAMessageBoxClosesOnlyTheBox)
{
    const calendar::Fixed at(QDateTime(QDate(2003, 6, 20), QTime(9, 30)));
    frmDaoZhang w;
    findMarch301(w);
    w.show();
    ui::testing::disable();
    QStringList boxes;
    // A search that finds nothing.
    w.Text2->setText(QStringLiteral("9999"));
    // Arms an Esc press for the next box and records the box's class in `boxes`.
    fixtures::pressOnTheNextBox(Qt::Key_Escape, boxes);
    w.Command1_Click();
    // Sends the repeats of a held Esc to the window after the box has gone. The window must
    // survive them.
    fixtures::holdOn(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible()) << "after the search's box";
    // A refused day, the calendar open behind the box.
    w.Text2->setText(QStringLiteral("301"));
    w.Command1_Click();
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    fixtures::pressOnTheNextBox(Qt::Key_Escape, boxes);
    emit w.MonthView1->clicked(QDate(2003, 3, 1));
    fixtures::holdOn(&w, Qt::Key_Escape);
    ui::testing::enable();
    EXPECT_EQ(boxes, QStringList({"QMessageBox", "QMessageBox"}));
    ASSERT_TRUE(w.isVisible()) << "after the refused day's box";
    EXPECT_FALSE(w.MonthView1->isHidden()) << "the calendar waits for another day";
    EXPECT_EQ(rows(w), QStringList{"0001 301"});
    EXPECT_EQ(march301(), "0|NULL/0|NULL");

    // Held on the calendar: the calendar goes, the window stays.
    QWidget* days = w.MonthView1->findChild<QAbstractItemView*>();
    // Esc goes down on the day grid and is not released, so the repeats that follow belong to the
    // same held key.
    QTest::keyPress(days, Qt::Key_Escape);
    fixtures::holdOn(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.MonthView1->isHidden());
    ASSERT_TRUE(w.isVisible()) << "after Esc held on the calendar";
    // A fresh Esc press, not a repeat, is what closes the window.
    QTest::keyClick(w.DataGrid1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()) << "a new press of Esc closes the window";
}
