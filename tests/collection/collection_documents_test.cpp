// Generating the month's collection documents through the collection window, with the PM22 stand-in as
// pm22.exe: the documents, the requests PM22 got, the passwords in the list, and the runs that stop
// before anything is removed.
#include "platform/convert/convert.h"
#include "platform/files/files.h"
#include "platform/ui/dialogs.h"
#include "qelv/collection/collection_documents.h"
#include "qelv/collection/frmWt.h"
#include "qelv/collection/pm22_exchange.h"
#include "qelv/core/Module1.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/invoice_payment.h"
#include "tests/collection/collection_fixture.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

using namespace collectionTests;

namespace {

// Drives the collection window frmWt, and once DocumentGenerator directly, through document runs
// against the test's pm22 fixture. Each test checks four things: the request records pm22
// received, the rows written to the month's print file (WTDW for documents, WTFP for the invoices
// behind them), the passwords shown in the list view, and the single closing message.
// CollectionRun adds enterprises and invoices before a frmWt is built, because the window lists
// them when it is constructed; changes made after construction test what the run does with a stale
// list. Parameterized suites cover unusable pm22 answers, invoices changed after listing, and a
// pm22.exe that cannot be started.
QByteArray padRight(const QByteArray& b, int width)
{
    // Appends spaces up to the width, so padRight("XY01", 20) is XY01 followed by 16 spaces.
    return b + QByteArray(width - b.size(), ' ');
}

// The request of enterprise number / invoice / account / fen / agreement, with the fixture's payee.
QByteArray expectedRecord(const char* invoice, const char* account, const char* fen, const char* agreement)
{
    // Builds a 137-byte record: 8-digit zero-padded invoice, fixed date, payee account (32), payer
    // account (32), zero-padded fen (16), agreement (20), 16 zeros, "4321" and a carriage return.
    const QByteArray i(invoice), f(fen);
    // Example: invoice "123" becomes 00000123, and 1234.5 yuan passed as fen "123450" becomes
    // 0000000000123450.
    return QByteArray(8 - i.size(), '0') + i + "20030305" + padRight("03-123456789", 32) + padRight(account, 32) +
        QByteArray(16 - f.size(), '0') + f + padRight(agreement, 20) + QByteArray(16, '0') + "4321" + "\r";
}

// Every test starts from CollectionMonth's data and constructs its window after the enterprises it
// needs are added.
class CollectionRun : public CollectionMonth {
protected:
    void SetUp() override
    {
        CollectionMonth::SetUp();
        openWindowsUnderIt();
    }
    // 002 is inserted before 001, yet the tests expect 001's request and document first, so the
    // run's order does not follow insertion order.
    void twoEnterprises()
    {
        // 002 gets its own bank and its own capitals for 0.07 yuan; 001 takes the fixture's
        // defaults, which the first test shows as account 622848001, bank 工行 and agreement XY01.
        enterprise(QStringLiteral("002"), QStringLiteral("乙厂"), QStringLiteral("622848002"), QStringLiteral("XY02"),
                   QStringLiteral("建行"));
        invoice(QStringLiteral("002"), QStringLiteral("124"), "0.07", QStringLiteral("柒分整"));
        enterprise(QStringLiteral("001"), QStringLiteral("甲厂"));
        invoice(QStringLiteral("001"), QStringLiteral("123"), "1234.5");
    }
    // One document that a run before this one left.
    void earlierDocument()
    {
        // The row with password 'old' marks documents left by an earlier run, so a test can tell
        // whether a stopped run removed them.
        fixtures::exec(printFileEnsured(),
                       QStringLiteral("insert into WTDW (DanWeiBianHao, 委托号码, 委托密码) values "
                                      "('009', '99', 'old')"));
    }
    QString printFileEnsured()
    {
        // Copies the template only when no print file exists, so earlier documents already in it
        // are kept.
        if (!QFile::exists(printFile()))
            QFile::copy(folder->data(QStringLiteral("qelvwtPrint.mdb")), printFile());
        return printFile();
    }
    static QStringList passwords(const frmWt& w)
    {
        QStringList out;
        // Reads the rows in list order; a row that got no document reads as an empty string.
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(frmWt::Password);
        return out;
    }
    static QStringList digits(const std::map<QString, QString>& doc)
    {
        QStringList out;
        // Goes from 千万 down to 分; at() throws if the document lacks any of the ten digit columns.
        for (const char* c : {"千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"})
            out << doc.at(QString::fromUtf8(c));
        return out;
    }
};

// Both listed enterprises are asked in list order, and each document and list row gets the
// password derived from its own request.
TEST_F(CollectionRun, EveryListedEnterpriseGetsItsDocumentWithItsOwnPassword)
{
    twoEnterprises();
    frmWt w;
    ASSERT_EQ(w.mListCount, 2);
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 2 张委托单！")});
    EXPECT_EQ(ui::testing::shown().back().icon, ui::Icon::Information);

    ASSERT_EQ(pm22->starts(), 2);
    EXPECT_EQ(pm22->request(1), expectedRecord("123", "622848001", "123450", "XY01"));
    EXPECT_EQ(pm22->request(2), expectedRecord("124", "622848002", "7", "XY02"));
    // passwordFor derives the expected password from the exact request bytes, which ties each
    // shown password to its request.
    const QString first = Pm22StandIn::passwordFor(pm22->request(1));
    const QString second = Pm22StandIn::passwordFor(pm22->request(2));
    EXPECT_EQ(passwords(w), (QStringList{first, second}));

    const auto docs = documents();
    ASSERT_EQ(docs.size(), 2u);
    // For 1234.5 the digits above 千 are blank, and 千 through 分 read 1, 2, 3, 4, 5, 0.
    const std::map<QString, QString> expected = {
        {"DanWeiBianHao", "001"},
        {"委托号码", "123"},
        {"年", "2003"},
        {"月", "3"},
        {"日", "5"},
        {"付款人单位", "甲厂"},
        {"付款人账号", "622848001"},
        {"付款人开户银行", "工行"},
        {"收款人单位", "县环保局"},
        {"收款人账号", "03-123456789"},
        {"收款人开户银行", "农行"},
        {"委托金额大写合计", "壹仟贰佰叁拾肆元伍角整"},
        {"千万", " "},
        {"百万", " "},
        {"十万", " "},
        {"万", " "},
        {"千", "1"},
        {"百", "2"},
        {"十", "3"},
        {"元", "4"},
        {"角", "5"},
        {"分", "0"},
        {"款项内容", "排污费"},
        {"协议号", "XY01"},
        {"委托密码", first},
    };
    EXPECT_EQ(docs[0], expected);
    EXPECT_EQ(docs[1].at("DanWeiBianHao"), "002");
    EXPECT_EQ(docs[1].at("付款人开户银行"), "建行");
    EXPECT_EQ(docs[1].at("委托金额大写合计"), "柒分整");
    EXPECT_EQ(digits(docs[1]), (QStringList{" ", " ", " ", " ", " ", " ", " ", " ", " ", "7"}))
        << "角 and 元 stay blank under 7 fen";
    EXPECT_EQ(docs[1].at("委托密码"), second);
    // Once the run ends, the progress bar is hidden and the toolbar is enabled again.
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_TRUE(w.Toolbar1->isEnabled());
}

// A window works on the month it opened under to the end: after a login to April, the window listed on
// March makes March's documents (its invoice numbers, amounts, capitals and date) into March's print
// file, and April's invoices and file stay as they were.
TEST_F(CollectionRun, AWindowOpenedOnMarchMakesMarchsDocumentsAfterALoginToApril)
{
    twoEnterprises();
    // April's columns get values that differ from March's; the check at the end shows the run left
    // them untouched.
    fixtures::exec(billingFile(),
                   QStringLiteral("update KPKZK set M4 = 1, M4P = '999', M4M = 5, M4CM = '伍元整', "
                                  "M4DATE = '2003-04-05', M4MD = 0"));
    frmWt w;
    ASSERT_EQ(w.mListCount, 2);
    // The session moves to April after the window listed March; the window title and the requests
    // must still show March.
    Module1::changeSession([](Session& s) {
        s.workMonth = QDate(2003, 4, 1);
        s.invoiceDate = QDate(2003, 4, 5);
        s.payee.account = QStringLiteral("04-000000000");
    });
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("（操作月份:2003-03，开票日期:2003-03-05）")))
        << w.windowTitle().toStdString();
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 2 张委托单！")});
    ASSERT_EQ(pm22->starts(), 2);
    EXPECT_EQ(pm22->request(1), expectedRecord("123", "622848001", "123450", "XY01"));
    EXPECT_EQ(pm22->request(2), expectedRecord("124", "622848002", "7", "XY02"));
    // No April collections file is created by the run.
    EXPECT_FALSE(QFile::exists(folder->data(dataFiles::monthCollections(QDate(2003, 4, 1)))));
    const auto docs = documents();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].at("委托号码"), "123");
    EXPECT_EQ(docs[0].at("委托金额大写合计"), "壹仟贰佰叁拾肆元伍角整");
    EXPECT_EQ(docs[0].at("月"), "3");
    EXPECT_EQ(docs[0].at("收款人账号"), "03-123456789");
    EXPECT_EQ(docs[1].at("委托金额大写合计"), "柒分整");
    EXPECT_EQ(billing(QStringLiteral("001"), QStringLiteral("M4P")), QStringLiteral("999"));
}

TEST_F(CollectionRun, TheSecondAnsweredEmptyGetsNoDocumentAndIsNamed)
{
    twoEnterprises();
    // Answers are handed out in start order: 001 gets a password and 002 gets an empty answer.
    pm22->script({"ok", "empty"});
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString closing = ui::testing::shownTexts()[0];
    EXPECT_TRUE(closing.startsWith(QStringLiteral("共生成 1 张委托单！"))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("002 乙厂"))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QStringLiteral("001"))) << closing.toStdString();
    const auto docs = documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at("DanWeiBianHao"), "001");
    // The row that got no document keeps an empty password cell.
    EXPECT_EQ(passwords(w), (QStringList{Pm22StandIn::passwordFor(pm22->request(1)), QString()}));
}

// An answer that cannot be the password: a NUL byte in it, or more characters than the document's
// password column takes.
class UnusablePassword : public CollectionRun, public ::testing::WithParamInterface<const char*> { };

TEST_P(UnusablePassword, GivesThatEnterpriseNoDocumentAndTheRunGoesOn)
{
    twoEnterprises();
    // The unusable answer goes to 001, the first one asked, and 002 is answered normally.
    pm22->script({QString::fromLatin1(GetParam()), QStringLiteral("ok")});
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(pm22->starts(), 2);
    ASSERT_EQ(ui::testing::shownTexts().size(), 1) << ui::testing::shownTexts().join('|').toStdString();
    const QString closing = ui::testing::shownTexts()[0];
    EXPECT_TRUE(closing.startsWith(QStringLiteral("共生成 1 张委托单！"))) << closing.toStdString();
    // The closing message names the refused enterprise followed by a colon and the reason.
    EXPECT_TRUE(closing.contains(QStringLiteral("001 甲厂："))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QStringLiteral("002"))) << closing.toStdString();
    const auto docs = documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at("DanWeiBianHao"), "002");
    EXPECT_EQ(docs[0].at("委托密码"), Pm22StandIn::passwordFor(pm22->request(2)));
    EXPECT_EQ(passwords(w), (QStringList{QString(), Pm22StandIn::passwordFor(pm22->request(2))}));
}

// "nul" and "long" choose the two answer forms described above the suite.
INSTANTIATE_TEST_SUITE_P(Answers, UnusablePassword, ::testing::Values("nul", "long"));

TEST_F(CollectionRun, TheSecondExitingNonZeroIsNeverGivenTheFirstsPassword)
{
    twoEnterprises();
    pm22->script({"ok", "fail"});
    frmWt w;
    // Row 1's text is preset so the test can show that a failed answer neither clears nor
    // overwrites it.
    w.ListView1->topLevelItem(1)->setText(frmWt::Password, QStringLiteral("shown before"));
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(pm22->starts(), 2);
    // The fixture records, at each start, whether an answer file was present.
    EXPECT_EQ(pm22->start(2).value(2), "answer absent") << "the first's answer was deleted before the second start";
    const auto docs = documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at("DanWeiBianHao"), "001");
    const QString closing = ui::testing::shownTexts().value(0);
    EXPECT_TRUE(closing.startsWith(QStringLiteral("共生成 1 张委托单！"))) << closing.toStdString();
    // The exit code reported by pm22 appears in the closing message after the enterprise's name.
    EXPECT_TRUE(closing.contains(QStringLiteral("002 乙厂：PM22 以代码 3 结束"))) << closing.toStdString();
    EXPECT_EQ(w.ListView1->topLevelItem(1)->text(frmWt::Password), QStringLiteral("shown before"));
}

TEST_F(CollectionRun, WithoutPm22NothingIsRemovedOrWritten)
{
    twoEnterprises();
    earlierDocument();
    // With the program missing, the run is refused before the print file is emptied and before
    // Infile.txt is written.
    QFile::remove(pm22->at("pm22.exe"));
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].text, pm22::Exchange::notFoundText());
    EXPECT_EQ(ui::testing::shown()[0].icon, ui::Icon::Information);
    const auto docs = documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at("委托密码"), "old") << "the earlier documents stay";
    EXPECT_FALSE(QFile::exists(pm22->at("Infile.txt")));
    // The window is no longer busy after the refusal, so a later run can start.
    EXPECT_FALSE(w.busy());
    EXPECT_TRUE(w.Toolbar1->isEnabled());
}

TEST_F(CollectionRun, NoneTickedEmptiesTheDocumentsAndCountsNone)
{
    twoEnterprises();
    earlierDocument();
    frmWt w;
    // "sxwt" runs only the ticked rows; with none ticked, it still empties the earlier documents
    // and reports zero.
    w.Toolbar1_ButtonClick(QStringLiteral("sxwt"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 0 张委托单！")});
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(pm22->starts(), 0);
}

TEST_F(CollectionRun, OnlyTheTickedRowsAreAsked)
{
    twoEnterprises();
    frmWt w;
    // Only row 1, which is 002, is ticked.
    w.ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);
    w.Toolbar1_ButtonClick(QStringLiteral("sxwt"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 1 张委托单！")});
    ASSERT_EQ(pm22->starts(), 1);
    EXPECT_EQ(pm22->request(1), expectedRecord("124", "622848002", "7", "XY02"));
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0].at("DanWeiBianHao"), "002");
    // The unticked row 001 keeps an empty password.
    EXPECT_EQ(passwords(w), (QStringList{QString(), Pm22StandIn::passwordFor(pm22->request(1))}));
}

TEST_F(CollectionRun, AValueTooLongForItsFieldStopsTheRunBeforePm22Starts)
{
    twoEnterprises();
    // This payer account is 32 characters long, one of them not ASCII, and it is refused under the
    // 付款人账号 column.
    enterprise(QStringLiteral("003"), QStringLiteral("丙厂"), QString(31, '3') + QStringLiteral("号"));
    invoice(QStringLiteral("003"), QStringLiteral("125"), "10");
    earlierDocument();
    frmWt w;
    ASSERT_EQ(w.mListCount, 3);
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString message = ui::testing::shownTexts()[0];
    EXPECT_TRUE(message.contains(QStringLiteral("003 丙厂"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("付款人账号"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("共生成")));
    // Values are checked for every listed enterprise before pm22 is started for any of them.
    EXPECT_EQ(pm22->starts(), 0) << "not even the enterprises before it";
    EXPECT_FALSE(QFile::exists(pm22->at("Infile.txt")));
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0].at("委托密码"), "old");
}

TEST_F(CollectionRun, ALongInvoiceNumberIsRefusedNamingTheEnterprise)
{
    enterprise(QStringLiteral("001"), QStringLiteral("甲厂"));
    // A ten-digit invoice number does not fit the record's 8-digit field and is refused under
    // 发票编号.
    invoice(QStringLiteral("001"), QStringLiteral("1234567890"), "10");
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    const QString message = ui::testing::shownTexts().value(0);
    EXPECT_TRUE(message.contains(QStringLiteral("001 甲厂"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("发票编号"))) << message.toStdString();
    EXPECT_EQ(pm22->starts(), 0);
}

TEST_F(CollectionRun, APrintFileWithoutAColumnOfTheDocumentIsSaidBeforeAnythingGoes)
{
    twoEnterprises();
    // The print file is rebuilt without the 委托密码 column and given one row, so the test can show
    // the run checks the columns before it deletes anything.
    QStringList columns = pickerColumns();
    columns.removeAll(QStringLiteral("委托密码"));
    makeCollectionPrintFile(printFile(), columns);
    fixtures::exec(printFile(), QStringLiteral("insert into WTDW (DanWeiBianHao) values ('009')"));
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    const QString message = ui::testing::shownTexts().value(0);
    EXPECT_TRUE(message.contains(QStringLiteral("委托密码"))) << message.toStdString();
    EXPECT_EQ(pm22->starts(), 0);
    // The single row survives because the run stopped before emptying WTDW.
    EXPECT_EQ(fixtures::probe(printFile(), QStringLiteral("select count(*) from WTDW")).toInt(), 1);
}

// What the month's print file holds: its documents and the invoices they are made from.
QStringList heldDocuments(const QString& printFile)
{
    // WTDW rows followed by WTFP rows, each in rowid order, so two snapshots compare equal only if
    // both tables are unchanged.
    return fixtures::probeRows(printFile, QStringLiteral("select * from WTDW order by rowid")) +
        fixtures::probeRows(printFile, QStringLiteral("select * from WTFP order by rowid"));
}

TEST_F(CollectionRun, EachDocumentKeepsTheInvoiceItIsMadeFrom)
{
    twoEnterprises();
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    // Each WTFP row records the invoice's number, amount and date, with DaoZhangQingKuang at 0.
    EXPECT_EQ(fixtures::probeRows(printFile(),
                                  QStringLiteral("select DanWeiBianHao, FaPiaoBianHao, FaPiaoJinE, "
                                                 "date(KaiPiaoRiQi), DaoZhangQingKuang from WTFP "
                                                 "order by rowid")),
              (QStringList{"001|123|1234.5|2003-03-05|0", "002|124|0.07|2003-03-05|0"}));
}

TEST_F(CollectionRun, APaidInvoiceIsNotListed)
{
    twoEnterprises();
    // Marking 002 as paid for March before the window opens leaves only 001 in the list.
    fixtures::exec(billingFile(),
                   QStringLiteral("update KPKZK set M3MD = 1, M3DDATE = '2003-03-04' where DanWeiBianHao = '002'"));
    frmWt w;
    ASSERT_EQ(w.mListCount, 1);
    EXPECT_EQ(w.ListView1->topLevelItem(0)->text(frmWt::Enterprise), QStringLiteral("001"));
}

// 001's invoice 123 changes after the window listed it: the billing row no longer holds it as listed,
// unpaid, and the bank gets no document for it.
struct ChangedCase {
    // Used as the instance name and as the printed form of the parameter.
    const char* label;
    // Runs after the window has listed and before the run starts.
    std::function<void()> change;
    // Expected to follow "001 甲厂：" in the closing message.
    QString says;
};

// GoogleTest prints parameters with PrintTo when it is defined; this prints only the label, since
// a std::function has no readable form.
void PrintTo(const ChangedCase& c, std::ostream* os)
{
    *os << c.label;
}

class ListedInvoiceChanged : public CollectionRun, public ::testing::WithParamInterface<ChangedCase> { };

TEST_P(ListedInvoiceChanged, GetsNoDocumentAndIsNamed)
{
    twoEnterprises();
    frmWt w;
    ASSERT_EQ(w.mListCount, 2);
    // The listed row for 001 now no longer matches the billing data.
    GetParam().change();
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString closing = ui::testing::shownTexts()[0];
    EXPECT_TRUE(closing.startsWith(QStringLiteral("共生成 1 张委托单！"))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("001 甲厂：") + GetParam().says)) << closing.toStdString();
    // The mismatch is found before pm22 is asked, so only 002's request is made.
    ASSERT_EQ(pm22->starts(), 1) << "PM22 was not asked for it";
    EXPECT_EQ(pm22->request(1), expectedRecord("124", "622848002", "7", "XY02"));
    const auto docs = documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at("DanWeiBianHao"), "002");
    // The changed invoice gets no WTFP row either.
    EXPECT_EQ(fixtures::probeRows(printFile(), QStringLiteral("select DanWeiBianHao, FaPiaoBianHao from WTFP")),
              QStringList{"002|124"});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListedInvoiceChanged,
    ::testing::Values(
        ChangedCase{"voided",
                    [] {
                        // Voiding invoice 123 of March.
                        invoicePayment::Writer(programData(), 2003)
                            .voidInvoice({QStringLiteral("001"), 3, QStringLiteral("123"), QDate(2003, 3, 5)});
                    },
                    QStringLiteral("发票 123 已经作废")},
        ChangedCase{"paid",
                    [] {
                        // Recording a payment of 123 on March 6.
                        invoicePayment::Writer(programData(), 2003)
                            .record({QStringLiteral("001"), 3, QStringLiteral("123"), QDate(2003, 3, 5)},
                                    {1, QDate(2003, 3, 6)});
                    },
                    QStringLiteral("发票 123 已经到账")},
        ChangedCase{"renumbered",
                    [] {
                        // Renumbering 123 as 555.
                        invoicePayment::Writer(programData(), 2003)
                            .renumber(QStringLiteral("001"), 3, QStringLiteral("123"), QStringLiteral("555"));
                    },
                    QStringLiteral("发票 123 的编号已改为 555")},
        ChangedCase{"printed again with another amount",
                    [] {
                        // Changing 001's March amount directly in the billing file.
                        fixtures::exec(files::dataFile(dataFiles::billing(2003)),
                                       QStringLiteral("update KPKZK set M3M = 99 where DanWeiBianHao = '001'"));
                    },
                    QStringLiteral("发票 123 的金额或开票日期已经改变")}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) {
        // GoogleTest instance names allow only letters, digits and underscores, so spaces in the
        // label become underscores.
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A pm22.exe that is there but cannot be run would fail every enterprise alike: the run stops before
// anything changes, and the month's earlier documents stay whole.
class Pm22CannotRun : public CollectionRun, public ::testing::WithParamInterface<const char*> { };

TEST_P(Pm22CannotRun, StopsTheRunWithNothingChanged)
{
    twoEnterprises();
    frmWt w;
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    // A first, successful run leaves two documents that the failing run must keep.
    ASSERT_EQ(documents().size(), 2u);
    const QStringList before = heldDocuments(printFile());
    ui::testing::clearShown();
    w.ListView1->topLevelItem(0)->setText(frmWt::Password, QStringLiteral("shown before"));

    const QString program = pm22->at(QStringLiteral("pm22.exe"));
    // One case removes the execute permission; the other replaces the program with executable text
    // that cannot be started as a program.
    if (QString::fromLatin1(GetParam()) == QLatin1String("not_allowed_to_run")) {
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        pm22->write(QStringLiteral("pm22.exe"), "no program, only text\r\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The start count is taken before the second run so that any start during it would show.
    const int starts = pm22->starts();
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString message = ui::testing::shownTexts()[0];
    EXPECT_TRUE(message.contains(QStringLiteral("pm22.exe"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("共生成"))) << message.toStdString();
    EXPECT_EQ(pm22->starts(), starts);
    EXPECT_EQ(heldDocuments(printFile()), before);
    // The password shown before the failed run stays in place.
    EXPECT_EQ(w.ListView1->topLevelItem(0)->text(frmWt::Password), QStringLiteral("shown before"));
    EXPECT_FALSE(w.busy());
    EXPECT_TRUE(w.Toolbar1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Programs, Pm22CannotRun, ::testing::Values("not_allowed_to_run", "no_program"));

TEST_F(CollectionRun, AnEnterpriseGoneFromTheRegisterIsNamedAndTheOthersGoOn)
{
    twoEnterprises();
    frmWt w;
    // The enterprise is removed from the register after the window listed it.
    fixtures::exec(folder->data(QStringLiteral("qelvdw.mdb")),
                   QStringLiteral("delete from dw where DanWeiBianHao='001'"));
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    const QString closing = ui::testing::shownTexts().value(0);
    EXPECT_TRUE(closing.startsWith(QStringLiteral("共生成 1 张委托单！"))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("001 甲厂"))) << closing.toStdString();
    // Only 002 is sent to pm22; 001 is named in the closing message and the run goes on.
    EXPECT_EQ(pm22->starts(), 1);
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0].at("DanWeiBianHao"), "002");
}

TEST_F(CollectionRun, ARunWaitsForTheTimersNextTickAfterEachAnswer)
{
    twoEnterprises();
    frmWt w;
    int ticks = 0;
    // Counts the window's timer ticks during the run.
    QObject::connect(w.Timer1, &QTimer::timeout, [&ticks] { ++ticks; });
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    // The run waits for a tick after each answer, so two answers need at least two ticks.
    EXPECT_GE(ticks, 2) << "one tick waited for after each of the two answers";
    EXPECT_TRUE(w.Timer1->isActive()) << "the timer is never stopped";
    EXPECT_EQ(w.Timer1->interval(), 1000);
    // No wait is left pending once the run ends.
    EXPECT_FALSE(w.mTimerWait);
}

TEST_F(CollectionRun, WhileARunWaitsTheToolbarAndClosingAreRefused)
{
    twoEnterprises();
    earlierDocument();
    // "wait" holds pm22 until release(), keeping the run in progress while events are processed.
    pm22->script({"wait"});
    frmWt w;
    w.show();
    bool toolbarEnabled = true, closed = true, looked = false;
    QStringList refused;
    QTimer poll;
    // The poll fires inside the run's event processing; it acts once, after the first pm22 start.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (looked || pm22->starts() < 1)
            return;
        looked = true;
        toolbarEnabled = w.Toolbar1->isEnabled();
        w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
        w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
        w.Toolbar1_ButtonClick(QStringLiteral("tc"));
        closed = w.close();
        // Another collection window: its run is refused before it removes anything.
        frmWt other;
        other.Toolbar1_ButtonClick(QStringLiteral("sywt"));
        refused = ui::testing::shownTexts();
        ui::testing::clearShown();
        // Releasing pm22 lets the held run finish after all the refusals are collected.
        pm22->release();
    });
    poll.start(10);
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_TRUE(looked) << "the wait let no event through";
    EXPECT_FALSE(toolbarEnabled);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(refused,
              (QStringList{QStringLiteral("正在生成委托，请等生成完成后再试。"),
                           QStringLiteral("正在生成委托，请等生成完成后再试。"),
                           QStringLiteral("正在生成委托，请等生成完成后再试。"), pm22::Exchange::busyText()}));
    // Two starts means only the held run's two enterprises were asked.
    EXPECT_EQ(pm22->starts(), 2) << "the refused run asked PM22 nothing";
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 2 张委托单！")});
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_TRUE(w.Toolbar1->isEnabled());
    EXPECT_TRUE(w.close());
}

TEST_F(CollectionRun, TheProgressGoesThroughTheHandledRows)
{
    twoEnterprises();
    enterprise(QStringLiteral("003"), QStringLiteral("丙厂"));
    invoice(QStringLiteral("003"), QStringLiteral("125"), "10");
    printFileEnsured();
    // The last field marks a row as ticked; here 002 is not ticked.
    const QList<collection::ListedInvoice> list{{"001", "甲厂", "123", "1234.5", true},
                                                {"002", "乙厂", "124", "0.07", false},
                                                {"003", "丙厂", "125", "10", true}};
    QStringList progress;
    int afterProgram = 0;
    collection::RunCallbacks callbacks;
    // Receives the row position, the list size and the count handled so far.
    callbacks.progress = [&progress](int position, int count, int running) {
        progress << QStringLiteral("%1/%2 %3").arg(position).arg(count).arg(running);
    };
    callbacks.afterProgram = [&afterProgram] { ++afterProgram; };
    collection::DocumentGenerator generator(collection::RunState::of(session), callbacks);
    collection::RunResult result;
    // Passing true limits the run to ticked rows.
    EXPECT_NO_THROW(result = generator.run(list, true));
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.handled, 2);
    EXPECT_EQ(result.documents, 2);
    // 002 is skipped, so the position jumps from 1 to 3 while the handled count goes from 1 to 2.
    EXPECT_EQ(progress, (QStringList{"1/3 1", "3/3 2"}));
    // afterProgram is called once for each pm22 answer.
    EXPECT_EQ(afterProgram, 2);

    // An empty list does nothing at all.
    collection::RunResult empty;
    // An empty list reports the run as not completed and leaves the two documents in place.
    EXPECT_NO_THROW(empty = collection::DocumentGenerator(collection::RunState::of(session), {}).run({}, false));
    EXPECT_FALSE(empty.completed);
    EXPECT_EQ(documents().size(), 2u);
}

} // namespace
