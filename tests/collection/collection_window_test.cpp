// The collection window: what it lists, the month without a billing file, the invoice-number change,
// and the document browser.
#include "platform/db/recordset.h"
#include "platform/ui/dialogs.h"
#include "qelv/collection/collection_report.h"
#include "qelv/collection/frmWt.h"
#include "qelv/collection/invoice_number.h"
#include "qelv/collection/pm22_exchange.h"
#include "qelv/core/Module1.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_payment.h"
#include "tests/collection/collection_fixture.h"
#include "tests/fixtures/db_peer.h"
#include "tests/fixtures/other_copy.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace collectionTests;

namespace {

class CollectionWindow : public CollectionMonth {
protected:
    // Opens the windows under the month the fixture prepared; a test that changes the work month
    // calls openWindowsUnderIt again.
    void SetUp() override
    {
        CollectionMonth::SetUp();
        openWindowsUnderIt();
    }
    // The texts of one list column, top to bottom, in the order the operator sees them.
    static QStringList column(const frmWt& w, int c)
    {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(c);
        return out;
    }
    // Leaves exactly one row selected, the row the invoice-number change acts on.
    static void select(frmWt& w, int row)
    {
        w.ListView1->clearSelection();
        w.ListView1->topLevelItem(row)->setSelected(true);
    }
    // Finds the browser text box bound to a column by its place in browserColumns. An unknown
    // column yields a marker text that no expected value matches, so the comparison fails with a
    // readable value.
    static QString box(const frmWt& w, const char* column)
    {
        const auto& columns = frmWt::browserColumns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (QString::fromUtf8(columns[i]) == QString::fromUtf8(column))
                return w.txtFields[i]->text();
        return QStringLiteral("<no box>");
    }
    // Enterprise 010 is entered before 002, so the list must sort by number to show 002 first.
    void twoInvoices()
    {
        enterprise(QStringLiteral("010"), QStringLiteral("乙厂"));
        invoice(QStringLiteral("010"), QStringLiteral("124"), "20");
        enterprise(QStringLiteral("002"), QStringLiteral("甲厂"));
        invoice(QStringLiteral("002"), QStringLiteral("123"), "1234.5");
    }
};

TEST_F(CollectionWindow, ListsTheEnterprisesWithAnAgreementAnAccountAndAnInvoiceInNumberOrder)
{
    twoInvoices();
    // Each further enterprise lacks one condition: a zero amount, an empty number, no agreement,
    // no account, no invoice, or a null number. Only 002 and 010 qualify.
    enterprise(QStringLiteral("003"), QStringLiteral("零金额"));
    invoice(QStringLiteral("003"), QStringLiteral("125"), "0");
    enterprise(QStringLiteral("004"), QStringLiteral("无编号"));
    invoice(QStringLiteral("004"), QStringLiteral(""), "10");
    // The fourth argument, the agreement, is empty here.
    enterprise(QStringLiteral("005"), QStringLiteral("无协议"), QStringLiteral("622"), QStringLiteral(""));
    invoice(QStringLiteral("005"), QStringLiteral("126"), "10");
    // The third argument, the account, is null here.
    enterprise(QStringLiteral("006"), QStringLiteral("无账号"), QVariant(), QStringLiteral("XY06"));
    invoice(QStringLiteral("006"), QStringLiteral("127"), "10");
    enterprise(QStringLiteral("007"), QStringLiteral("无发票"));
    enterprise(QStringLiteral("008"), QStringLiteral("空号"));
    invoice(QStringLiteral("008"), QVariant(), "10");
    // An invoice of an enterprise that is not in the register.
    fixtures::exec(billingFile(), QStringLiteral("insert into KPKZK (DanWeiBianHao, M3P, M3M) values ('099', '9', 5)"));

    frmWt w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("委托单"));
    EXPECT_FALSE(w.isModal());
    // Opening shows no message when the month has data.
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty()) << ui::testing::shownTexts().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(printFile())) << "the month's print file copied from the template";
    EXPECT_EQ(w.mListCount, 2);
    // Order follows the enterprise number, 002 before 010, not the order of entry.
    EXPECT_EQ(column(w, frmWt::Enterprise), (QStringList{"002", "010"}));
    EXPECT_EQ(column(w, frmWt::Name), (QStringList{"甲厂", "乙厂"}));
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"123", "124"}));
    EXPECT_EQ(column(w, frmWt::Amount), (QStringList{"1234.5", "20"}));
    // The password column stays empty until documents are generated; the browser test later reads
    // the generated password from it.
    EXPECT_EQ(column(w, frmWt::Password), (QStringList{"", ""}));
    EXPECT_EQ(w.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    QStringList headers;
    for (int i = 0; i < w.ListView1->columnCount(); ++i)
        headers << w.ListView1->headerItem()->text(i);
    EXPECT_EQ(headers, (QStringList{"单位编号", "单位名称", "发票编号", "金额", "密码"}));
    EXPECT_EQ(w.panels[1]->text(), QStringLiteral("用户:张三"));
    EXPECT_EQ(w.panels[2]->text(), QStringLiteral("开票日期:2003-03-05"));
    EXPECT_EQ(w.panels[3]->text(), QStringLiteral("操作月份:2003-03"));
    QStringList keys;
    int separators = 0;
    // Separators are recorded as "|", so the expected list also checks how the buttons are
    // grouped.
    for (QAction* a : w.Toolbar1->actions()) {
        if (a->isSeparator()) {
            ++separators;
            keys << QStringLiteral("|");
        } else
            keys << a->objectName() + QLatin1Char('=') + a->text() + QLatin1Char(':') + a->toolTip();
    }
    EXPECT_EQ(keys,
              (QStringList{"sywt=所有委托:生成所有委托", "sxwt=所选委托:生成所选委托", "|", "xswt=显示委托:显示委托",
                           "|", "xgfp=修改发票:修改发票编号", "|", "lxtd=连续套打:连续委托票套打",
                           "flxtd=单票套打:非连续委托票套打", "|", "tc=退 出:退出"}));
    // The timer runs at a one-second interval from the start.
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 1000);
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_EQ(w.Label1->text(), QStringLiteral("密码"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("协议号"));
    for (std::size_t i = 0; i < w.txtFields.size(); ++i)
        EXPECT_EQ(w.txtFields[i]->objectName(), QStringLiteral("txtFields%1").arg(i));
}

TEST_F(CollectionWindow, WithoutTheYearsBillingFileThereIsNoData)
{
    // There is no billing file for 2004 in the fixture, so the window finds no data.
    session.workMonth = QDate(2004, 3, 1);
    openWindowsUnderIt();
    frmWt w;
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("没有数据!")});
    EXPECT_EQ(ui::testing::shown()[0].icon, ui::Icon::Information);
    EXPECT_EQ(w.mListCount, 0);
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(w.panels[1]->text(), QString());
    // The print file is still copied for the month, and its name carries the month without zero
    // padding.
    EXPECT_TRUE(QFile::exists(folder->data(QStringLiteral("qelvwtPrint2004_3.mdb"))));
    // Nothing to generate, nothing to change.
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    // Generating and changing the number both do nothing: no further message is shown, and the
    // exchange program is never started.
    EXPECT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(pm22->starts(), 0);
}

TEST_F(CollectionWindow, ANewInvoiceNumberChangesTheBillingRowAndTheLedgerRowTogether)
{
    twoInvoices();
    // The same number in the ledger under another date: another year's invoice, left alone.
    fixtures::exec(ledgerFile(),
                   QStringLiteral("insert into ZNJ002 (KaiPiaoRiQi, FaPiaoBianHao, DaoZhangQingKuang, "
                                  "PiaoJuLeiXing, ZNJYiShou) values ('2002-03-05', '123', 0, 0, 0)"));
    // Documents are generated first, to show that the change leaves them alone until the next
    // generation.
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ui::testing::clearShown();

    // Nothing selected: nothing asked, and the operator is told which row to select.
    w.ListView1->clearSelection();
    // With no row selected, the change asks nothing and only tells the operator which row to
    // click.
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].kind, ui::testing::Shown::Message);
    EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("单击要修改发票编号的单位")))
        << ui::testing::shown()[0].text.toStdString();
    EXPECT_EQ(billing("002", "M3P"), "123") << "nothing changed";
    ui::testing::clearShown();

    // The input dialog is answered in advance with 1234; it proposes no number of its own.
    select(w, 0);
    ui::testing::answerInput(QStringLiteral("1234"));
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].kind, ui::testing::Shown::Input);
    EXPECT_EQ(ui::testing::shown()[0].text, QStringLiteral("输入发票编号"));
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("发票编号修改"));
    EXPECT_EQ(ui::testing::shown()[0].proposed, QString());
    EXPECT_EQ(billing("002", "M3P"), "1234");
    EXPECT_EQ(billing("010", "M3P"), "124");
    // The ledger row of this invoice's date changes, while the 2002 row with the same number
    // stays, so the ledger is matched by number and date.
    EXPECT_EQ(ledgerNumbers("002"), (QStringList{"1234", "123"})) << "only the row of this invoice's date";
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"1234", "124"}));
    ASSERT_EQ(documents().size(), 2u);
    EXPECT_EQ(documents()[0].at("委托号码"), "123") << "the documents keep the old number until generated again";
    EXPECT_EQ(w.mListCount, 2);
    // Generated again, the document carries the number as the list shows it now.
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(documents().size(), 2u);
    EXPECT_EQ(documents()[0].at("委托号码"), "1234");
    EXPECT_EQ(documents()[1].at("委托号码"), "124");
}

// A typed answer that must leave both files and the list unchanged, with the one information
// message expected for it.
struct RefusedCase {
    const char* label;
    QString typed;
    QString message; // empty: nothing said
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.label;
}

class RefusedNumber : public CollectionWindow, public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(RefusedNumber, ChangesNothing)
{
    twoInvoices();
    // Another month's invoice of the year.
    fixtures::exec(billingFile(), QStringLiteral("update KPKZK set M7P = '7001' where DanWeiBianHao = '010'"));
    frmWt w;
    select(w, 0);
    ui::testing::answerInput(GetParam().typed);
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    // Only messages are collected, not the input prompt, and each message must carry the
    // information icon.
    QStringList said;
    for (const auto& s : ui::testing::shown())
        if (s.kind == ui::testing::Shown::Message) {
            said << s.text;
            EXPECT_EQ(s.icon, ui::Icon::Information);
        }
    EXPECT_EQ(said, GetParam().message.isEmpty() ? QStringList{} : QStringList{GetParam().message});
    // Whatever the reason for refusal, the billing row, the ledger and the list all keep 123.
    EXPECT_EQ(billing("002", "M3P"), "123");
    EXPECT_EQ(ledgerNumbers("002"), QStringList{"123"});
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"123", "124"}));
}

// Duplicates are found across the months of the year and regardless of leading zeros: 00000124
// equals 124 and 07001 equals 7001. The message repeats the number as typed. Typing the invoice's
// own number, with or without zeros, counts as no change and shows nothing.
INSTANTIATE_TEST_SUITE_P(Numbers, RefusedNumber,
                         ::testing::Values(RefusedCase{"left empty", "", ""},
                                           RefusedCase{"letters", "12a4", "发票编号只能由数字组成。"},
                                           RefusedCase{"a quote", "12'4", "发票编号只能由数字组成。"},
                                           RefusedCase{"nine digits", "123456789", "发票编号要由 1 到 8 位数字组成。"},
                                           RefusedCase{"another enterprise's invoice of the month", "124",
                                                       "发票编号 124 已经是单位 010 3 月发票的编号。"},
                                           RefusedCase{"an invoice of another month", "7001",
                                                       "发票编号 7001 已经是单位 010 7 月发票的编号。"},
                                           RefusedCase{"another enterprise's invoice with leading zeros", "00000124",
                                                       "发票编号 00000124 已经是单位 010 3 月发票的编号。"},
                                           RefusedCase{"an invoice of another month with leading zeros", "07001",
                                                       "发票编号 07001 已经是单位 010 7 月发票的编号。"},
                                           RefusedCase{"its own number", "123", ""},
                                           RefusedCase{"its own number with leading zeros", "00000123", ""}));

TEST_F(CollectionWindow, ANumberWithLeadingZerosIsComparedAndStoredByItsValue)
{
    twoInvoices();
    // A number recorded with its zeros (before numbers were stored by their value) is still taken.
    fixtures::exec(billingFile(), QStringLiteral("update KPKZK set M7P = '000456' where DanWeiBianHao = '010'"));
    // Collects the message texts shown so far and clears them, so each step checks only its own
    // messages.
    auto said = [] {
        QStringList out;
        for (const auto& s : ui::testing::shown())
            if (s.kind == ui::testing::Shown::Message)
                out << s.text;
        ui::testing::clearShown();
        return out;
    };
    frmWt w;
    select(w, 0);
    ui::testing::answerInput(QStringLiteral("456"));
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    // The stored 000456 matches the typed 456 by value, so numbers stored with zeros still block
    // duplicates.
    EXPECT_EQ(said(), QStringList{QStringLiteral("发票编号 456 已经是单位 010 7 月发票的编号。")});
    EXPECT_EQ(billing("002", "M3P"), "123");

    // 00001234 is stored as its value, 1234, in both the billing row and the ledger row.
    ui::testing::answerInput(QStringLiteral("00001234"));
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    EXPECT_EQ(said(), QStringList{});
    EXPECT_EQ(billing("002", "M3P"), "1234");
    EXPECT_EQ(ledgerNumbers("002"), QStringList{"1234"});
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"1234", "124"}));
    // Its own number typed again with zeros changes nothing.
    ui::testing::answerInput(QStringLiteral("01234"));
    // 01234 has the value of the current number, so nothing changes.
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    EXPECT_EQ(billing("002", "M3P"), "1234");
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"1234", "124"}));
}

TEST_F(CollectionWindow, ANumberChangeThatFailsInTheLedgerLeavesTheBillingRow)
{
    twoInvoices();
    frmWt w;
    // The ledger table is dropped after the window opened, so the ledger update fails during the
    // change.
    fixtures::exec(ledgerFile(), QStringLiteral("drop table ZNJ002"));
    select(w, 0);
    ui::testing::answerInput(QStringLiteral("555"));
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    // Two things are shown: the prompt, and one error message naming the missing table.
    ASSERT_EQ(ui::testing::shown().size(), 2u);
    EXPECT_TRUE(ui::testing::shown()[1].text.contains(QStringLiteral("ZNJ002")))
        << ui::testing::shown()[1].text.toStdString();
    // The billing update does not survive the ledger failure, and the list keeps showing 123.
    EXPECT_EQ(billing("002", "M3P"), "123");
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"123", "124"}));
}

TEST_F(CollectionWindow, ANumberChangeOnAYearlyFileWithoutTheInvoiceDateChangesNothingAndNamesIt)
{
    twoInvoices();
    // Removes the yearly file's March invoice-date column before the window opens.
    fixtures::exec(billingFile(), QStringLiteral("alter table KPKZK drop column M3DATE"));
    frmWt w;
    select(w, 0);
    ui::testing::answerInput(QStringLiteral("1234"));
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    // The error names the missing column in quotes and gives the invoice number.
    ASSERT_EQ(ui::testing::shown().size(), 2u);
    const QString said = ui::testing::shown()[1].text;
    EXPECT_TRUE(said.contains(QStringLiteral("“M3DATE”")) && said.contains(QStringLiteral("123")))
        << said.toStdString();
    EXPECT_EQ(billing("002", "M3P"), "123");
    EXPECT_EQ(ledgerNumbers("002"), QStringList{"123"});
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"123", "124"}));
}

// Another copy of the program gives the typed number to another invoice while this change waits for
// the yearly file: the number is looked for again once the change holds the file, and refused.
TEST_F(CollectionWindow, ANumberGivenAwayWhileTheChangeWaitsIsRefused)
{
    twoInvoices();
    {
        // Another connection holds the yearly billing file in an immediate transaction that gives
        // 010's July invoice the number 777. It commits only once the change is seen waiting for
        // the file.
        fixtures::HeldFile other(billingFile(),
                                 QStringLiteral("BEGIN IMMEDIATE; "
                                                "UPDATE KPKZK SET M7P = '777' WHERE DanWeiBianHao = '010'"));
        other.releaseWhenWaitedFor(QStringLiteral("COMMIT"));
        try {
            // The change is called directly, so it waits on the held file; after the commit it
            // must look for 777 again and throw.
            collection::changeInvoiceNumber(2003, 3, QStringLiteral("002"), QStringLiteral("123"),
                                            QStringLiteral("777"));
            ADD_FAILURE() << "a number another invoice carries was given";
        } catch (const collection::NumberError& e) {
            EXPECT_EQ(e.description(), QStringLiteral("发票编号 777 已经是单位 010 7 月发票的编号。"));
        }
        // The change waited for the billing file and nothing else.
        EXPECT_EQ(other.waits(), QStringList{billingFile()});
    }
    // The other copy's number stands, while 002's invoice and its ledger row keep 123.
    EXPECT_EQ(billing("010", "M7P"), "777");
    EXPECT_EQ(billing("002", "M3P"), "123");
    EXPECT_EQ(ledgerNumbers("002"), QStringList{"123"});
}

struct MeanwhileCase {
    const char* label;
    std::function<void(CollectionWindow&)> change; // what happens to 002's invoice 123 after the listing
    QString number; // its number in both files afterwards, empty when voided
};

void PrintTo(const MeanwhileCase& c, std::ostream* os)
{
    *os << c.label;
}

class ChangedMeanwhile : public CollectionWindow, public ::testing::WithParamInterface<MeanwhileCase> {
public:
    // A second window renumbers the listed invoice to 555 while the first window still shows 123.
    void renumberInASecondWindow()
    {
        frmWt second;
        select(second, 0);
        ui::testing::answerInput(QStringLiteral("555"));
        second.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
        ASSERT_EQ(billing("002", "M3P"), "555");
    }
};

TEST_P(ChangedMeanwhile, ANumberChangeOfTheListedInvoiceChangesNothingAndNamesIt)
{
    twoInvoices();
    frmWt w;
    // The change happens after the window built its list, so the list's 123 is out of date.
    GetParam().change(*this);
    ui::testing::clearShown();
    select(w, 0);
    ui::testing::answerInput(QStringLiteral("777"));
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    // Two things are shown: the prompt, and one message naming the invoice and the enterprise and
    // asking for the window to be reopened.
    ASSERT_EQ(ui::testing::shown().size(), 2u);
    const QString said = ui::testing::shown()[1].text;
    EXPECT_TRUE(said.contains(QStringLiteral("123")) && said.contains(QStringLiteral("002")) &&
                said.contains(QStringLiteral("重新打开")))
        << said.toStdString();
    // The state left by the other change stands: 555 after renumbering, or an empty number after
    // voiding, with no ledger number left for 002.
    EXPECT_EQ(billing("002", "M3P"), GetParam().number);
    EXPECT_EQ(ledgerNumbers("002"), GetParam().number.isEmpty() ? QStringList{} : QStringList{GetParam().number});
    EXPECT_EQ(column(w, frmWt::InvoiceNumber), (QStringList{"123", "124"}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedMeanwhile,
    ::testing::Values(
        MeanwhileCase{"renumbered_in_a_second_window",
                      [](CollectionWindow& t) { static_cast<ChangedMeanwhile&>(t).renumberInASecondWindow(); },
                      QStringLiteral("555")},
        MeanwhileCase{"voided",
                      [](CollectionWindow& t) {
                          // Voids 002's March invoice 123 on the session's invoice date through
                          // the payment writer for 2003.
                          invoicePayment::Writer(programData(), 2003)
                              .voidInvoice({QStringLiteral("002"), 3, QStringLiteral("123"), t.session.invoiceDate});
                      },
                      QString()}),
    [](const ::testing::TestParamInfo<MeanwhileCase>& info) { return std::string(info.param.label); });

// Another copy generating the month's collection documents: the run waits for it, saying on the screen
// whose work it waits for, and goes on once that copy is done.
TEST_F(CollectionWindow, ARunWaitingForAnotherCopyShowsWhoseWorkItWaitsForAndGoesOn)
{
    twoInvoices();
    frmWt w;
    w.show();
    const QString waiting = QStringLiteral("正在等待另一个程序生成 2003年03月的委托单……");
    fixtures::OtherCopyAtWork other(pm22::Exchange().requestFile(), QStringLiteral("生成 2003年03月的委托单"), waiting);
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    // The wait message, naming the month, must be shown while the other copy holds the file.
    EXPECT_TRUE(other.shown().contains(waiting)) << other.shown().join(u'|').toStdString();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 2 张委托单！")});
    // After the wait both documents are generated, and the exchange program is started twice here,
    // as many times as there are documents.
    EXPECT_EQ(pm22->starts(), 2);
}

TEST_F(CollectionWindow, TheBrowserShowsTheDocumentsAndBeepsAtBothEnds)
{
    twoInvoices();
    frmWt w;
    w.show();
    // Before the browser is opened, moving asks the operator to show the documents first.
    w.cmdNext_Click();
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("显示委托")));
    ui::testing::clearShown();

    // An empty file: next and previous stay put without a beep, first and last say why.
    w.Toolbar1_ButtonClick(QStringLiteral("xswt"));
    // Nothing has been generated yet, so the browser opens on an empty recordset.
    ASSERT_NE(w.adoPrimaryRS(), nullptr);
    EXPECT_EQ(w.adoPrimaryRS()->recordCount(), 0);
    // Beeps are counted from here, so the moves on the empty file must add none.
    const int beeps = ui::testing::beeps();
    w.cmdNext_Click();
    w.cmdPrevious_Click();
    EXPECT_EQ(ui::testing::beeps(), beeps);
    EXPECT_TRUE(ui::testing::shown().empty());
    // First and last each show one message on an empty file.
    w.cmdFirst_Click();
    w.cmdLast_Click();
    EXPECT_EQ(ui::testing::shown().size(), 2u);
    ui::testing::clearShown();

    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("xswt"));
    // After two documents are generated, the browser starts on the first, 002's, matching the
    // list's first row.
    EXPECT_EQ(w.adoPrimaryRS()->recordCount(), 2);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 1"));
    EXPECT_EQ(box(w, "付款人单位"), QStringLiteral("甲厂"));
    EXPECT_EQ(box(w, "委托号码"), QStringLiteral("123"));
    // 1234.5 is split into digit places: 千 holds 1 and 分 holds 0.
    EXPECT_EQ(box(w, "千"), QStringLiteral("1"));
    EXPECT_EQ(box(w, "分"), QStringLiteral("0"));
    EXPECT_EQ(box(w, "委托密码"), w.ListView1->topLevelItem(0)->text(frmWt::Password));
    EXPECT_TRUE(w.txtFields[0]->isReadOnly());

    // Moving before the first record beeps once and stays put.
    w.cmdPrevious_Click();
    EXPECT_EQ(ui::testing::beeps(), beeps + 1);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 1"));
    w.cmdNext_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 2"));
    EXPECT_EQ(box(w, "付款人单位"), QStringLiteral("乙厂"));
    // Moving past the last record beeps and stays on record 2.
    w.cmdNext_Click();
    EXPECT_EQ(ui::testing::beeps(), beeps + 2);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 2"));
    EXPECT_EQ(box(w, "付款人单位"), QStringLiteral("乙厂"));
    w.cmdFirst_Click();
    EXPECT_EQ(box(w, "付款人单位"), QStringLiteral("甲厂"));
    w.cmdLast_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 2"));
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty()) << ui::testing::shownTexts().join('\n').toStdString();

    // The exit button hides the window.
    w.Toolbar1_ButtonClick(QStringLiteral("tc"));
    EXPECT_FALSE(w.isVisible());
}

// The preview shows what will print: each box stands where the report prints its field on the paper,
// scaled from the paper to the preview, over the picture of the form; the digits of 8,970.00 stand in
// the form's columns 千, 百, 十, 元, 角 and 分.
TEST_F(CollectionWindow, ThePreviewPlacesEachFieldWhereThePrintoutDoes)
{
    // The shipped pictures give Image1 the form's picture, whose size sets the preview scale.
    folder->copyShippedPictures();
    enterprise(QStringLiteral("002"), QStringLiteral("甲厂"));
    invoice(QStringLiteral("002"), QStringLiteral("123"), "8970", QStringLiteral("捌仟玖佰柒拾元整"));
    frmWt w;
    w.show();
    ASSERT_FALSE(w.Image1->pixmap().isNull()) << "the picture of the form is shown";
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    w.Toolbar1_ButtonClick(QStringLiteral("xswt"));
    ASSERT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 1 张委托单！")});

    // A form built for continuous stationery supplies the printed positions the preview must
    // match.
    const collection::WTForm form(false);
    const report::Section& detail = form.section(QStringLiteral("Command3_Detail"));
    // Preview scale: picture-widget pixels per report unit, horizontally and vertically.
    const double kx = w.Image1->width() / form.paper.width();
    const double ky = w.Image1->height() / form.paper.height();
    EXPECT_NEAR(kx, ky, 0.002) << "the preview keeps the paper's proportions";
    const auto& columns = frmWt::browserColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString column = QString::fromUtf8(columns[i]);
        SCOPED_TRACE(column.toStdString());
        const report::Control* printed = nullptr;
        for (const report::Control& c : detail.controls)
            if (c.visible && c.kind == report::ControlKind::TextBox && c.dataField == column) {
                printed = &c;
                break;
            }
        ASSERT_NE(printed, nullptr) << "the shipped layout prints every column";
        // Each expected box is the printed control box times the scale, with each value rounded on
        // its own.
        const QRect expected(int(std::lround(printed->left * kx)), int(std::lround(printed->top * ky)),
                             int(std::lround(printed->width * kx)), int(std::lround(printed->height * ky)));
        EXPECT_TRUE(w.txtFields[i]->isVisible());
        EXPECT_EQ(w.txtFields[i]->geometry(), expected);
    }

    // The form's digit columns on its picture, in the layout's hundredths of a millimetre: 千万 from
    // 11100, each 600 wide.
    const double pictureWidth = fixtures::probe(folder->data(QStringLiteral("qelvPrintSet.mdb")),
                                                QStringLiteral("select PictureWidth from "
                                                               "wtPaperSize"))
                                    .toDouble();
    // Each digit column of 8,970.00, with its place counted from 千万; places above 千 hold a blank.
    const struct {
        const char* column;
        const char* digit;
        int place; // 0 for 千万 to 9 for 分
    } digits[] = {{"千万", " ", 0}, {"百万", " ", 1}, {"十万", " ", 2}, {"万", " ", 3}, {"千", "8", 4},
                  {"百", "9", 5},   {"十", "7", 6},   {"元", "0", 7},   {"角", "0", 8}, {"分", "0", 9}};
    for (const auto& d : digits) {
        SCOPED_TRACE(d.column);
        EXPECT_EQ(box(w, d.column), QString::fromUtf8(d.digit));
        const auto at = std::find_if(columns.begin(), columns.end(), [&](const char* c) {
            return QString::fromUtf8(c) == QString::fromUtf8(d.column);
        });
        ASSERT_NE(at, columns.end());
        const QLineEdit* shown = w.txtFields[std::size_t(at - columns.begin())];
        // The box centre is mapped back to the picture's hundredths of a millimetre. For 千, place
        // 4, it must lie between 11100 + 2400 = 13500 and 14100.
        const double centre = (shown->x() + shown->width() / 2.0) / w.Image1->width() * pictureWidth;
        EXPECT_GT(centre, 11100 + 600 * d.place);
        EXPECT_LT(centre, 11100 + 600 * (d.place + 1));
    }
}

TEST(InvoiceNumberRule, DigitsOnlyAndAtMostEight)
{
    EXPECT_TRUE(collection::invoiceNumberProblem(QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(collection::invoiceNumberProblem(QStringLiteral("00012345")).isEmpty());
    EXPECT_FALSE(collection::invoiceNumberProblem(QStringLiteral("123456789")).isEmpty());
    EXPECT_FALSE(collection::invoiceNumberProblem(QStringLiteral("")).isEmpty());
    // Only ASCII digits are allowed: a leading space, a minus sign and full-width digits are
    // refused. Eight digits with leading zeros pass, nine digits do not, and an empty number is
    // refused.
    EXPECT_FALSE(collection::invoiceNumberProblem(QStringLiteral(" 123")).isEmpty());
    EXPECT_FALSE(collection::invoiceNumberProblem(QStringLiteral("１２３")).isEmpty()) << "full-width digits";
    EXPECT_FALSE(collection::invoiceNumberProblem(QStringLiteral("-12")).isEmpty());
}

} // namespace
