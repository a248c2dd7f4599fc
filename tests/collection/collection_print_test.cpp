// Printing the collection documents through the private CUPS scheduler with the paper control
// registered: the layout's custom paper while they print, the printer's own paper afterwards, also when
// the print fails; the invoices marked in the ledgers only once the job is taken, and only with late
// fees on; a layout the report cannot place refused before the printer is touched.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/report/report_data.h"
#include "platform/ui/dialogs.h"
#include "qelv/collection/collection_report.h"
#include "qelv/collection/frmWt.h"
#include "qelv/collection/invoice_number.h"
#include "qelv/core/data_env.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/core/print_run.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_payment.h"
#include "tests/collection/collection_fixture.h"
#include "tests/fixtures/cups/printing_test.h"
#include "tests/fixtures/printed_lines.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <optional>

using namespace collectionTests;
using fixtures::CupsScheduler;

namespace {

// The printer's saved paper, in landscape; every run must leave the printer on it afterwards.
const QString kSaved = QStringLiteral("custom_241x140mm_241x140mm"); // a size without a paper code
// The paper of standardLayout. The printer carries it while the run prints, and the job is sent on
// it.
const QString kForm = QStringLiteral("custom_176x100mm_176x100mm");

using fixtures::progressShown;

// Runs the collection month under PrintingTest's private CUPS scheduler; when ready() is false,
// SetUp stops early.
class CollectionPrint : public fixtures::PrintingTest<CollectionMonth> {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        if (!ready())
            return;
        // Sets the printer's defaults to the saved paper in landscape, so each test can check they
        // come back unchanged.
        usePrinter(kSaved, "landscape", folder->path());
        if (!ready())
            return;
        standardLayout();
        // Sets up two enterprises, 001 and 002, each with one invoice of the month and one
        // document for it.
        for (const char* n : {"001", "002"}) {
            const QString number = QString::fromLatin1(n);
            enterprise(number, QStringLiteral("厂") + number);
        }
        invoice(QStringLiteral("001"), QStringLiteral("1001"), "10");
        invoice(QStringLiteral("002"), QStringLiteral("1002"), "20");
        // Other invoices of the same ledgers keep their marks.
        fixtures::exec(ledgerFile(),
                       QStringLiteral("insert into ZNJ001 (KaiPiaoRiQi, FaPiaoBianHao, DaoZhangQingKuang, "
                                      "PiaoJuLeiXing, ZNJYiShou) values ('2003-02-05', '901', 0, 0, 0)"));
        // The documents are written after the invoices so that document finds each billing invoice
        // by its number and writes it beside its row. 001's ledger ends up with two rows (1001,
        // then 901) and 002's with one.
        document(QStringLiteral("001"), QStringLiteral("厂001"), QStringLiteral("1001"), QStringLiteral("pw1"));
        document(QStringLiteral("002"), QStringLiteral("厂002"), QStringLiteral("1002"), QStringLiteral("pw2"));
    }
    // PiaoJuLeiXing of an enterprise's ledger rows in their order.
    QString marks(const QString& enterprise)
    {
        // group_concat over the rowid-ordered subquery joins the marks in insertion order, giving
        // "10" for 001 once 1001 is marked and 901 is not.
        return fixtures::probe(ledgerFile(),
                               QStringLiteral("select group_concat(PiaoJuLeiXing, '') from (select "
                                              "PiaoJuLeiXing from ZNJ%1 order by rowid)")
                                   .arg(enterprise))
            .toString();
    }

    // Whether the document the waiting run prints is the report laid out for single sheets: its first
    // page as WTForm, made for single sheets, renders the month's first document.
    bool printsSingleSheets() const
    {
        const report::Document* printing = printRun::testing::printing();
        // When no run is printing, or its document has no pages, it does not count as single
        // sheets.
        if (!printing || printing->pages.empty())
            return false;
        db::Connection print;
        print.openPath(printFile());
        auto rs = print.openRecordset(QStringLiteral("select * from WTDW"), {}, db::LockType::ReadOnly);
        report::RecordsetRows rows(*rs);
        // Renders every document of the print file with WTForm(true) and compares only the first
        // pages, by their texts. Equal texts mean the run used the single-sheet report.
        const report::Document single = collection::WTForm(true).render(rows);
        return !single.pages.empty() && fixtures::pageTexts(single.pages[0]) == fixtures::pageTexts(printing->pages[0]);
    }

    // What the run showed while it waited for its job.
    struct During {
        CupsScheduler::Defaults paper;
        // closed holds what w.close() returned during the run, so false means the window refused
        // to close.
        bool toolbarEnabled = true, closed = true, progress = false, singleSheets = false, envLoaded = false;
        QString marks001, marks002;
        // The texts shown when the toolbar was pressed again during the run.
        QStringList refused;
        // Each page's texts, used by the changed-invoice tests to see which documents were sent.
        std::vector<QStringList> pages; // the texts of each page the run prints
    };
    // Looks once the run waits for its job.
    void watch(frmWt& w, QTimer& poll)
    {
        // Shared by the timer's lambda and by watched_, so the snapshot outlives watch and can be
        // read after the run returns.
        auto during = std::make_shared<std::optional<During>>();
        QObject::connect(&poll, &QTimer::timeout, [this, &w, &poll, during] {
            // Does nothing until a run is waiting for its job, and acts only once: the first
            // snapshot stops the timer and fills during.
            if (!printRun::running() || *during)
                return;
            poll.stop();
            During d;
            d.paper = defaults();
            d.toolbarEnabled = w.Toolbar1->isEnabled();
            // Tries to close the window in the middle of the run; the tests expect the close to be
            // refused.
            d.closed = w.close();
            d.progress = progressShown();
            d.singleSheets = printsSingleSheets();
            d.envLoaded = DataEnv::isLoaded();
            d.marks001 = marks("001");
            d.marks002 = marks("002");
            if (const report::Document* printing = printRun::testing::printing())
                for (const report::Page& page : printing->pages)
                    d.pages.push_back(fixtures::pageTexts(page));
            // Presses sywt and lxtd during the run. Their texts are kept in refused and then
            // cleared, so they do not count in the test's own checks after the run.
            w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
            w.Toolbar1_ButtonClick(QStringLiteral("lxtd"));
            d.refused = ui::testing::shownTexts();
            ui::testing::clearShown();
            *during = d;
        });
        // A zero interval fires on each pass of the event loop, so the snapshot can only be taken
        // if the run's wait processes events.
        poll.start(0);
        watched_ = during;
    }
    // Empty when watch was never called or when the run's wait never let the timer fire.
    std::optional<During> seen() const { return watched_ ? *watched_ : std::nullopt; }

    std::shared_ptr<std::optional<During>> watched_;
};

TEST_F(CollectionPrint, ContinuousDocumentsPrintOnTheLayoutsPaperAndMarkTheirInvoicesAfterTheJob)
{
    // Late fees on, so the printed invoices are marked in the ledgers once the job is taken.
    session.lateFee.on = true;
    openWindowsUnderIt();
    frmWt w;
    w.show();
    // Job ids before the run; the run must add exactly one.
    const std::vector<int> before = scheduler->jobIds("qcustom");
    QTimer poll;
    watch(w, poll);
    // Blocks until the run ends; the watch lambda takes its snapshot while this call waits for the
    // job.
    w.Toolbar1_ButtonClick(QStringLiteral("lxtd"));
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty()) << ui::testing::shownTexts().join('\n').toStdString();

    const auto during = seen();
    ASSERT_TRUE(during) << "the wait let no event through";
    // While the run prints, the layout's paper in portrait replaces the saved landscape paper.
    EXPECT_EQ(during->paper.media, kForm);
    EXPECT_EQ(during->paper.orientation, "portrait");
    EXPECT_FALSE(during->toolbarEnabled);
    EXPECT_FALSE(during->closed);
    EXPECT_TRUE(during->progress);
    EXPECT_FALSE(during->singleSheets);
    EXPECT_TRUE(during->envLoaded);
    // 001's ledger has two rows, 1001 and 901, so it shows two marks.
    EXPECT_EQ(during->marks001, "00") << "nothing marked before the printer took the job";
    EXPECT_EQ(during->marks002, "0");
    // Each of the two presses during the run got the busy text and nothing else.
    EXPECT_EQ(during->refused, (QStringList{printRun::busyText(), printRun::busyText()}));

    // After the run the saved paper and orientation are back.
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_EQ(defaults().orientation, "landscape");
    const std::vector<int> after = scheduler->jobIds("qcustom");
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto job = scheduler->job(after.back());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->media, kForm);
    // Marks are taken after the run, once the job was accepted.
    EXPECT_EQ(marks("001"), "10") << "invoice 1001 marked, invoice 901 of the same ledger not";
    EXPECT_EQ(marks("002"), "1");
    EXPECT_FALSE(progressShown());
    EXPECT_FALSE(DataEnv::isLoaded());
    EXPECT_TRUE(w.Toolbar1->isEnabled());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.busy());
}

TEST_F(CollectionPrint, SingleSheetsPrintWithTheFlagSetOnlyWhileTheyPrint)
{
    // With late fees off, the job is still sent but no ledger row is marked.
    session.lateFee.on = false;
    openWindowsUnderIt();
    frmWt w;
    w.show();
    const std::vector<int> before = scheduler->jobIds("qcustom");
    QTimer poll;
    watch(w, poll);
    // flxtd takes the single-sheet path, which singleSheets confirms against the WTForm(true)
    // rendering.
    w.Toolbar1_ButtonClick(QStringLiteral("flxtd"));
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty()) << ui::testing::shownTexts().join('\n').toStdString();
    const auto during = seen();
    ASSERT_TRUE(during);
    EXPECT_TRUE(during->singleSheets);
    EXPECT_EQ(during->paper.media, kForm);
    // The printing document is cleared once the run has ended.
    EXPECT_EQ(printRun::testing::printing(), nullptr);
    EXPECT_EQ(scheduler->jobIds("qcustom").size(), before.size() + 1);
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_EQ(marks("001"), "00") << "no marks with late fees off";
    EXPECT_EQ(marks("002"), "0");
}

TEST_F(CollectionPrint, ARefusedJobSetsThePaperBackAndMarksNothing)
{
    session.lateFee.on = true;
    QProcess reject;
    // cupsreject makes the qcustom queue refuse jobs, so the run's submission fails; the command
    // must finish within 30 s with exit code 0.
    reject.start(QStringLiteral("/usr/sbin/cupsreject"), {QStringLiteral("qcustom")});
    ASSERT_TRUE(reject.waitForFinished(30000) && reject.exitCode() == 0);
    openWindowsUnderIt();
    frmWt w;
    w.show();
    QTimer poll;
    watch(w, poll);
    w.Toolbar1_ButtonClick(QStringLiteral("flxtd"));
    QProcess accept;
    // Lets the queue take jobs again after the run has returned; its result is not checked.
    accept.start(QStringLiteral("/usr/sbin/cupsaccept"), {QStringLiteral("qcustom")});
    accept.waitForFinished(30000);
    // The failure shows exactly one message, yet the paper is still restored and nothing is
    // marked.
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("拒绝")))
        << ui::testing::shownTexts()[0].toStdString();
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_EQ(marks("001"), "00");
    EXPECT_EQ(marks("002"), "0");
    EXPECT_FALSE(progressShown());
    EXPECT_EQ(printRun::testing::printing(), nullptr);
    EXPECT_FALSE(DataEnv::isLoaded());
    EXPECT_TRUE(w.Toolbar1->isEnabled());
}

// 001's invoice 1001 changes after its document was generated.
struct ChangedCase {
    const char* label;
    // Runs after the documents are generated and before printing.
    std::function<void()> change;
    QString says; // what became of it
    QString marks001; // PiaoJuLeiXing of 001's ledger rows afterwards
};

void PrintTo(const ChangedCase& c, std::ostream* os)
{
    *os << c.label;
}

// Parameterised over how 001's invoice changes; every case shares CollectionPrint's SetUp.
class CollectionPrintChanged : public CollectionPrint, public ::testing::WithParamInterface<ChangedCase> { };

TEST_P(CollectionPrintChanged, ADocumentWhoseInvoiceChangedIsNeitherPrintedNorMarked)
{
    // Late fees on, so the invoice that still prints is marked.
    session.lateFee.on = true;
    // Last year's invoice of 002 under the same number as this year's, in the ledger that keeps all years.
    fixtures::exec(ledgerFile(),
                   QStringLiteral("insert into ZNJ002 (KaiPiaoRiQi, FaPiaoBianHao, DaoZhangQingKuang, "
                                  "PiaoJuLeiXing, ZNJYiShou) values ('2002-03-05', '1002', 0, 0, 0)"));
    openWindowsUnderIt();
    frmWt w;
    w.show();
    // Generates both documents from the current invoices through the window, so the change below
    // makes 001's document stale.
    w.Toolbar1_ButtonClick(QStringLiteral("sywt"));
    ASSERT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 2 张委托单！")});
    // Clears the generation message so that only the run's own message is counted below.
    ui::testing::clearShown();
    // Changes 001's invoice between generation and printing.
    GetParam().change();

    const std::vector<int> before = scheduler->jobIds("qcustom");
    QTimer poll;
    watch(w, poll);
    w.Toolbar1_ButtonClick(QStringLiteral("lxtd"));
    const auto during = seen();
    ASSERT_TRUE(during) << "the wait let no event through";
    // Only one page prints: it names 002's enterprise and not 001's.
    ASSERT_EQ(during->pages.size(), 1u) << "only 002's document prints";
    const QString page = during->pages[0].join(QLatin1Char('\n'));
    EXPECT_TRUE(page.contains(QStringLiteral(":厂002"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral(":厂001"))) << page.toStdString();
    EXPECT_EQ(scheduler->jobIds("qcustom").size(), before.size() + 1);

    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString said = ui::testing::shownTexts()[0];
    // The one message names 001 with the reason for its case and says nothing about 002.
    EXPECT_TRUE(said.contains(QStringLiteral("001 厂001：") + GetParam().says)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("002"))) << said.toStdString();
    EXPECT_EQ(marks("001"), GetParam().marks001) << "the changed invoice is not marked";
    // In rowid order this year's 1002 comes before last year's row, so "10".
    EXPECT_EQ(marks("002"), "10") << "invoice 1002 of this year marked, last year's 1002 not";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CollectionPrintChanged,
    ::testing::Values(ChangedCase{"voided",
                                  [] {
                                      // The expected marks "0" leave a single row in 001's ledger,
                                      // 901's, so voiding is expected to take 1001's ledger row
                                      // away.
                                      invoicePayment::Writer(programData(), 2003)
                                          .voidInvoice(
                                              {QStringLiteral("001"), 3, QStringLiteral("1001"), QDate(2003, 3, 5)});
                                  },
                                  QStringLiteral("发票 1001 已经作废"), QStringLiteral("0")},
                      ChangedCase{"paid",
                                  [] {
                                      // Recorded as paid on 2003-03-06, the day after the invoice
                                      // date; both of 001's ledger rows stay "00".
                                      invoicePayment::Writer(programData(), 2003)
                                          .record({QStringLiteral("001"), 3, QStringLiteral("1001"), QDate(2003, 3, 5)},
                                                  {1, QDate(2003, 3, 6)});
                                  },
                                  QStringLiteral("发票 1001 已经到账"), QStringLiteral("00")},
                      ChangedCase{"renumbered",
                                  [] {
                                      // Renumbers 001's March invoice from 1001 to 1005, so the
                                      // document's number no longer matches.
                                      collection::changeInvoiceNumber(2003, 3, QStringLiteral("001"),
                                                                      QStringLiteral("1001"), QStringLiteral("1005"));
                                  },
                                  QStringLiteral("发票 1001 的编号已改为 1005"), QStringLiteral("00")}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.label); });

struct RefusedCase {
    // Names the gtest instance and what PrintTo prints.
    const char* label;
    // Breaks the setup before the run; it receives the fixture so it can rewrite layout or data
    // files.
    std::function<void(CollectionPrint*)> arrange;
    QString says;
};

class CollectionPrintRefused : public CollectionPrint, public ::testing::WithParamInterface<RefusedCase> { };

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.label;
}

TEST_P(CollectionPrintRefused, NothingIsPrintedMarkedOrChangedOnThePrinter)
{
    session.lateFee.on = true;
    // The arrangement happens after SetUp and before the window is opened.
    GetParam().arrange(this);
    const std::vector<int> before = scheduler->jobIds("qcustom");
    // Counts the requests that modify the printer, so the test can show that the run left it
    // alone.
    const int writes = scheduler->operationCount("CUPS-Add-Modify-Printer");
    openWindowsUnderIt();
    frmWt w;
    // The window is never shown; the refusal must come before any progress window opens or the
    // printer changes.
    w.Toolbar1_ButtonClick(QStringLiteral("flxtd"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(GetParam().says)) << ui::testing::shownTexts()[0].toStdString();
    EXPECT_EQ(ui::testing::shown()[0].owner, QStringLiteral("frmMsgBox"))
        << "the refusal shows in front of the progress window, not behind it";
    // No new job and no printer write, because the layout and documents are checked before the
    // printer is touched.
    EXPECT_EQ(scheduler->jobIds("qcustom"), before);
    EXPECT_EQ(scheduler->operationCount("CUPS-Add-Modify-Printer"), writes) << "the printer was not touched";
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_FALSE(marks("001").contains('1'));
    EXPECT_FALSE(marks("002").contains('1'));
    EXPECT_FALSE(progressShown());
    EXPECT_EQ(printRun::testing::printing(), nullptr);
    EXPECT_FALSE(DataEnv::isLoaded());
    // The run has ended rather than being left waiting.
    EXPECT_FALSE(printRun::running());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CollectionPrintRefused,
    ::testing::Values(
        RefusedCase{"an eleventh label",
                    [](CollectionPrint* t) {
                        // One field row and eleven label rows; the expected message names 11
                        // labels.
                        QList<LayoutRow> rows{{0, "委托密码", "字段", 1000, 1000, 2000, 500}};
                        for (int k = 1; k <= 11; ++k)
                            rows << LayoutRow{k, QStringLiteral("标签%1").arg(k), "标签", 100, 100, 1000, 300};
                        t->layoutRows(rows);
                    },
                    "11 个标签"},
        RefusedCase{"no paper row", [](CollectionPrint* t) { t->layoutPaper({}, {}, {}, {}, {}); }, "wtPaperSize"},
        RefusedCase{"a field the print file lacks",
                    [](CollectionPrint* t) {
                        // A field that is not one of WTDW's columns.
                        t->layoutRows({{0, "经办人", "字段", 1000, 1000, 2000, 500}});
                    },
                    "经办人"},
        RefusedCase{"no gap for single sheets",
                    [](CollectionPrint* t) { t->layoutPaper(17600, 10000, 16800, 9600, QVariant()); }, "偏移值"},
        RefusedCase{"no documents",
                    [](CollectionPrint* t) { fixtures::exec(t->printFile(), QStringLiteral("delete from WTDW")); },
                    "还没有委托单"},
        RefusedCase{"every document's invoice voided since",
                    [](CollectionPrint*) {
                        // Voiding both invoices leaves nothing to print; the expected fragment is
                        // 002's line of the message.
                        invoicePayment::Writer payments(programData(), 2003);
                        payments.voidInvoice({QStringLiteral("001"), 3, QStringLiteral("1001"), QDate(2003, 3, 5)});
                        payments.voidInvoice({QStringLiteral("002"), 3, QStringLiteral("1002"), QDate(2003, 3, 5)});
                    },
                    "002 厂002：发票 1002 已经作废"},
        RefusedCase{"every document's invoice paid since",
                    [](CollectionPrint*) {
                        // Paying both invoices leaves nothing to print; again the expected
                        // fragment is 002's line.
                        invoicePayment::Writer payments(programData(), 2003);
                        payments.record({QStringLiteral("001"), 3, QStringLiteral("1001"), QDate(2003, 3, 5)},
                                        {1, QDate(2003, 3, 6)});
                        payments.record({QStringLiteral("002"), 3, QStringLiteral("1002"), QDate(2003, 3, 5)},
                                        {1, QDate(2003, 3, 6)});
                    },
                    "002 厂002：发票 1002 已经到账"},
        RefusedCase{"a document whose enterprise has no ledger",
                    [](CollectionPrint* t) { fixtures::exec(t->ledgerFile(), QStringLiteral("drop table ZNJ002")); },
                    "ZNJ002"}));

} // namespace
