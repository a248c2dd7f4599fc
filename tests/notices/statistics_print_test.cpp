// The statistics report: its page model over two pages, and its print from the statistics window through
// the private CUPS scheduler with the paper control registered: A4 upright while it prints, the
// printer's own paper afterwards, also after a cancelled print dialog or a report that cannot be made.
#include "platform/calendar/calendar.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/data_env.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/core/print_run.h"
#include "qelv/notices/frmBaoBiao.h"
#include "qelv/notices/frmCXTJ.h"
#include "qelv/notices/statistics_print.h"
#include "tests/fixtures/cups/printing_test.h"
#include "tests/fixtures/file_notice.h"
#include "tests/fixtures/modal.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/statistics_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace {

using fixtures::CupsScheduler;

// The text at a position of a page ("" when there is none there).
QString textAt(const report::Page& page, double left, double top)
{
    // One is added to both sides because qFuzzyCompare cannot compare against 0.0.
    for (const report::TextItem& t : page.texts)
        if (qFuzzyCompare(t.box.x() + 1, left + 1) && qFuzzyCompare(t.box.y() + 1, top + 1))
            return t.text;
    // A missing item yields this marker, never an empty string. A check for QString() therefore
    // passes only when an empty text is actually drawn at that spot.
    return QStringLiteral("<nothing at %1,%2>").arg(left).arg(top);
}

using fixtures::progressShown;

// Fills tjk directly, without a build, so the report is tested apart from the statistics build.
class StatisticsReport : public fixtures::StatisticsYear {
protected:
    // n rows in tjk, numbered 0001 on, each of 100.5 yuan except the last, which has no amount.
    void rows(int n)
    {
        // For n = 51, the rows are 0001 to 0051 named 厂1 to 厂51, with SumMonth i % 12. Fifty
        // amounts of 100.5 make the sum of 5025 checked at the foot.
        for (int i = 1; i <= n; ++i)
            billing->execute("insert into tjk (DanWeiBianHao, DanWeiQuangCheng, HangYeLeiXing, DanWeiFenQu, SumMonth, "
                             "JinE) values (?, ?, '化工', '一中队', ?, ?)",
                             {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("厂%1").arg(i),
                              i % 12, i == n ? QVariant() : QVariant(100.5)});
    }
};

TEST_F(StatisticsReport, TwoPagesOfTitleConditionColumnsPageNumbersCountAndSum)
{
    // Fixes the clock so that the printed date is 2003-6-18.
    const calendar::Fixed clock(QDateTime(QDate(2003, 6, 18), QTime(9, 30)));
    // 51 rows fill the first page (36) and part of the second (15).
    rows(51);
    // The condition is printed after "条件为 " as given, trailing blank included.
    const report::Document doc = statistics::renderReport(session, QStringLiteral("行业类型=化工 "));
    ASSERT_EQ(doc.pages.size(), 2u);
    const report::Page& first = doc.pages[0];
    const report::Page& second = doc.pages[1];
    // 11906 × 16838 is A4 in twips. All positions below are in twips, offset by the left margin of
    // 900 and the top margin of 1440.
    EXPECT_EQ(first.size, QSizeF(11906, 16838));
    EXPECT_EQ(first.orientation, report::Orientation::Portrait);

    // The report header at the top of the first page (margins 900 and 1440).
    EXPECT_EQ(textAt(first, 900 + 2236, 1440 + 57), QStringLiteral("某县环境保护局2003报表"));
    EXPECT_EQ(textAt(first, 900 + 624, 1440 + 567), QStringLiteral("条件为 行业类型=化工 "));
    // The date has no leading zeros and is followed by two blanks before 打印.
    EXPECT_EQ(textAt(first, 900 + 7597, 1440 + 794), QStringLiteral("2003-6-18  打印"));
    // The title is the first text drawn on the page, which is why it is found at index 0.
    const report::TextItem& title = first.texts[0];
    EXPECT_EQ(title.font, (report::Font{report::printFontFamily(), 18, false}));
    EXPECT_EQ(title.alignment, report::Alignment::Centre);
    EXPECT_EQ(first.texts[1].font.pointSize, 9);

    // The column headings below it, and at the top of the second page.
    const double head1 = 1440 + 1125, head2 = 1440;
    // Heading offsets from the left margin. The same offsets are used on both pages, only at a
    // different height.
    const struct {
        double left;
        const char* caption;
    } headings[] = {{113, "单位编号"},  {1814, "单位名称"}, {4592, "行业类型"},
                    {5953, "所属中队"}, {7427, "月数"},     {8787, "金额"}};
    // The heading band sits 1125 below the top margin on the first page, under the report header.
    // On the second page it sits at the margin itself.
    for (const auto& h : headings) {
        EXPECT_EQ(textAt(first, 900 + h.left, head1 + 57), QString::fromUtf8(h.caption));
        EXPECT_EQ(textAt(second, 900 + h.left, head2 + 57), QString::fromUtf8(h.caption));
    }
    for (const report::TextItem& t : second.texts)
        EXPECT_NE(t.text, QStringLiteral("某县环境保护局2003报表")) << "the title only once";

    // The rows in the table's order, 36 on the first page (body down to the page footer at 14875).
    const double row1 = head1 + 330;
    // The body's first row lies 330 below the headings: 1440 + 1125 + 330 = 2895.
    EXPECT_EQ(textAt(first, 900 + 57, row1 + 57), QStringLiteral("0001"));
    EXPECT_EQ(textAt(first, 900 + 1757, row1 + 57), QStringLiteral("厂1"));
    EXPECT_EQ(textAt(first, 900 + 4592, row1 + 57), QStringLiteral("化工"));
    EXPECT_EQ(textAt(first, 900 + 5953, row1 + 57), QStringLiteral("一中队"));
    // Month count 1 is row 1's 1 % 12. The number sits at 7370, left of its heading at 7427.
    EXPECT_EQ(textAt(first, 900 + 7370, row1 + 57), QStringLiteral("1"));
    // Amounts are shown in whole yuan with a currency sign, so 100.5 shows as ￥101.
    EXPECT_EQ(textAt(first, 900 + 8220, row1 + 57), QStringLiteral("￥101"));
    // The 36th row starts at 2895 + 35 × 330 = 14445 and ends at 14775, inside the footer at
    // 14875. A 37th row would end at 15105, so it moves to the next page.
    EXPECT_EQ(textAt(first, 900 + 57, row1 + 35 * 330 + 57), QStringLiteral("0036"));
    EXPECT_EQ(textAt(second, 900 + 57, head2 + 330 + 57), QStringLiteral("0037"));
    // 0051 is the second page's 15th row: 0037 to 0051.
    const double last = head2 + 330 + 14 * 330;
    EXPECT_EQ(textAt(second, 900 + 57, last + 57), QStringLiteral("0051"));
    // The last row's Null amount is drawn as an empty text; it is not left out.
    EXPECT_EQ(textAt(second, 900 + 8220, last + 57), QString()) << "no amount";
    // Six framed cells a line, three at the end.
    EXPECT_EQ(first.boxes.size(), 6u + 36 * 6);
    EXPECT_EQ(second.boxes.size(), 6u + 15 * 6 + 3);
    // The first body cell is 1701 wide and one 330 row high. The last cell starts 8164 from the
    // margin and is 1710 wide.
    EXPECT_EQ(first.boxes[6].rect, QRectF(900, row1, 1701, 330));
    EXPECT_EQ(first.boxes[11].rect, QRectF(900 + 8164, row1, 1710, 330));

    // Page number and count at the foot of each page.
    const double foot = 16838 - 1440 - 523 + 170;
    // The foot line is at 16838 − 1440 − 523 + 170 = 15045. The page number and the page count are
    // two separate texts.
    EXPECT_EQ(textAt(first, 900 + 3458, foot), QStringLiteral("第1页/"));
    EXPECT_EQ(textAt(first, 900 + 4932, foot), QStringLiteral("总2页"));
    EXPECT_EQ(textAt(second, 900 + 3458, foot), QStringLiteral("第2页/"));
    EXPECT_EQ(textAt(second, 900 + 4932, foot), QStringLiteral("总2页"));

    // The count of enterprises and the sum of their amounts, in whole yuan.
    const double end = last + 330;
    EXPECT_EQ(textAt(second, 900 + 113, end + 57), QStringLiteral("合计"));
    // The count is all 51 rows. The row whose amount is Null still counts as an enterprise.
    EXPECT_EQ(textAt(second, 900 + 1757, end + 57), QStringLiteral("51"));
    EXPECT_EQ(textAt(second, 900 + 3685, end + 57), QStringLiteral("家单位"));
    // The sum is 50 × 100.5 = 5025: the Null amount adds nothing. It is printed with a thousands
    // separator.
    EXPECT_EQ(textAt(second, 900 + 5953, end + 57), QStringLiteral("￥5,025"));
    EXPECT_EQ(second.boxes.back().rect, QRectF(900 + 4535, end, 5341, 340));
    // Rendering leaves the data environment unloaded afterwards.
    EXPECT_FALSE(DataEnv::isLoaded());
}

TEST_F(StatisticsReport, ATitleOfNameYearAndReportAndAnEmptyTable)
{
    // The title is the organisation name, then the work month's year, then 报表.
    EXPECT_EQ(statistics::reportTitle(QStringLiteral("B"), QDate(2003, 5, 1)), QStringLiteral("B2003报表"));
    session.orgName.clear();
    // With an empty name, an empty condition and an empty tjk, one page is still made, showing a
    // count of 0 and a sum of ￥0.
    const report::Document doc = statistics::renderReport(session, QString());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(textAt(doc.pages[0], 900 + 2236, 1440 + 57), QStringLiteral("2003报表"));
    EXPECT_EQ(textAt(doc.pages[0], 900 + 624, 1440 + 567), QStringLiteral("条件为 "));
    EXPECT_EQ(textAt(doc.pages[0], 900 + 1757, 1440 + 1125 + 330 + 57), QStringLiteral("0"));
    EXPECT_EQ(textAt(doc.pages[0], 900 + 5953, 1440 + 1125 + 330 + 57), QStringLiteral("￥0"));
}

// The fixture makes only the 2003 year file. With the work month in 2004, the 2003 rows are not
// shown; the count of 0 comes from the template's empty tjk.
TEST_F(StatisticsReport, WithoutTheYearsFileTheTemplateIsRead)
{
    rows(2);
    session.workMonth = QDate(2004, 1, 1);
    const report::Document doc = statistics::renderReport(session, QString());
    EXPECT_EQ(textAt(doc.pages[0], 900 + 2236, 1440 + 57), QStringLiteral("某县环境保护局2004报表"));
    EXPECT_EQ(textAt(doc.pages[0], 900 + 1757, 1440 + 1125 + 330 + 57), QStringLiteral("0"));
}

// The A4 media name the printer must hold during the print and that the job must carry.
const QString kA4 = QStringLiteral("iso_a4_210x297mm");
const QString kSaved = QStringLiteral("iso_a5_148x210mm"); // paper code 11

// Adds the CUPS test scheduler to the report fixture, with a printer whose saved paper is A5
// portrait. A4 during the print can then be told apart from the restored default.
class StatisticsPrint : public fixtures::PrintingTest<StatisticsReport> {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // SetUp stops as soon as ready() reports false, leaving nothing further arranged.
        if (!ready())
            return;
        usePrinter(kSaved, "portrait", folder->path());
        if (!ready())
            return;
        // The windows opened by these tests work under this fixture's session.
        openWindowsUnderIt();
        enterprise("0001", "甲厂", "化工", "一中队");
        billingRow("0001", {{"M1M", 1234.5}});
        enterprise("0002", "乙厂", "冶金", "二中队");
        billingRow("0002", {{"M1M", 20}});
    }
    // Builds and queries in the window: every enterprise of industry type 化工.
    void buildAndQuery(frmBaoBiao& w)
    {
        w.Command1->click();
        // Registers the dialog's answer before Command2 opens the dialog.
        fixtures::whenShown<frmCXTJ>(QStringLiteral("frmCXTJ"), [](frmCXTJ* d) {
            d->Combo1->setEditText(QStringLiteral("行业类型"));
            d->Combo2->setEditText(QStringLiteral("="));
            d->Combo3->setEditText(QStringLiteral("化工"));
            d->OKButton->click();
        });
        w.Command2->click();
        // Printing is offered only after a successful query. Any message shown is printed on
        // failure.
        ASSERT_TRUE(w.Command3->isEnabled()) << messages().join('\n').toStdString();
    }
};

TEST_F(StatisticsPrint, PrintsOnA4WhileTheWindowWaitsAndSetsThePaperBack)
{
    frmBaoBiao w;
    w.show();
    buildAndQuery(w);
    // Job ids taken before the print, so exactly one new job can be found afterwards.
    const std::vector<int> before = scheduler->jobIds("qcustom");
    std::optional<CupsScheduler::Defaults> during;
    QList<bool> buttonsDuring;
    bool progress = false, closed = false, refused = false;
    QTimer poll;
    // The timer runs inside the print's wait. It records the state once, the first time it sees
    // printRun::running(), and ignores later ticks.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!printRun::running() || during)
            return;
        poll.stop();
        during = defaults();
        for (QPushButton* b : {w.Command1, w.Command2, w.Command3, w.Command4})
            buttonsDuring << b->isEnabled();
        progress = progressShown();
        // close() is expected to refuse while the print waits.
        closed = w.close();
        // A second print is refused while this one waits.
        refused = statistics::PrintReport(&w, session, {}, QString()) == printRun::Outcome::Refused;
    });
    // A zero-interval timer fires only when events are processed, so `during` stays empty unless
    // the wait processes events.
    poll.start(0);
    // The Ok answer is given to the print dialog that Command3 opens.
    ui::testing::answer(ui::Answer::Ok);
    w.Command3->click();
    // The only message is the busy text shown to the refused second print.
    EXPECT_EQ(messages(), QStringList{printRun::busyText()});
    EXPECT_EQ(dialogs(), 1) << "the print dialog is shown";
    ASSERT_TRUE(during) << "the wait let no event through";
    EXPECT_EQ(during->media, kA4);
    EXPECT_EQ(during->orientation, "portrait");
    // All four buttons are disabled for the duration of the print.
    EXPECT_EQ(buttonsDuring, (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(progress);
    EXPECT_FALSE(closed) << "the window closed while it printed";
    EXPECT_TRUE(refused);
    // After the print, the window is still open, its buttons are enabled again and the progress
    // display is gone.
    EXPECT_TRUE(w.isVisible());
    for (QPushButton* b : {w.Command1, w.Command2, w.Command3, w.Command4})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(progressShown());
    EXPECT_FALSE(DataEnv::isLoaded());
    // The printer's default is set back from A4 to the saved A5 portrait.
    EXPECT_EQ(defaults().media, kSaved) << "the saved paper code set back";
    EXPECT_EQ(defaults().orientation, "portrait");

    // Exactly one job was added, and it carries A4.
    const std::vector<int> after = scheduler->jobIds("qcustom");
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto job = scheduler->job(after.back());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->media, kA4);
    // 3 is IPP's orientation-requested value for portrait.
    EXPECT_EQ(job->orientation, 3);
    const QString out = scheduler->folder() + "/out/qcustom.out";
    // Waits for the printer's output file, so the job must have printed, not only been queued.
    EXPECT_TRUE(fixtures::waitForContent(out)) << "the job never reached the printer";
}

// Cancelling the print dialog adds no job and shows no message. The paper default, the run state
// and the window stay as they were, and the window can still be closed.
TEST_F(StatisticsPrint, ACancelledPrintDialogPrintsNothingAndSetsEverythingBack)
{
    frmBaoBiao w;
    w.show();
    buildAndQuery(w);
    // Only messages from the print itself are counted from here on.
    ui::testing::clearShown();
    const std::vector<int> before = scheduler->jobIds("qcustom");
    ui::testing::answer(ui::Answer::Cancel);
    w.Command3->click();
    EXPECT_EQ(dialogs(), 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(scheduler->jobIds("qcustom"), before);
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_EQ(defaults().orientation, "portrait");
    EXPECT_FALSE(progressShown());
    EXPECT_FALSE(DataEnv::isLoaded());
    EXPECT_FALSE(printRun::running());
    EXPECT_TRUE(w.Command3->isEnabled());
    EXPECT_TRUE(w.close());
}

// Dropping tjk makes the report impossible to make. The print must stop with one message before
// any dialog and before any printer setting is written.
TEST_F(StatisticsPrint, AReportThatCannotBeMadeLeavesThePrinterUntouched)
{
    frmBaoBiao w;
    w.show();
    buildAndQuery(w);
    ui::testing::clearShown();
    // The query has already run, so Command3 is enabled and the failure comes only from making the
    // report.
    fixtures::exec(folder->data(dataFiles::billing(2003)), "DROP TABLE tjk");
    const std::vector<int> before = scheduler->jobIds("qcustom");
    // Counts writes of printer settings. An unchanged count shows the paper was never switched to
    // A4.
    const int writes = scheduler->operationCount("CUPS-Add-Modify-Printer");
    ui::testing::answer(ui::Answer::Ok);
    w.Command3->click();
    ASSERT_EQ(messages().size(), 1);
    // The message names the missing table.
    EXPECT_TRUE(messages()[0].contains("tjk")) << messages()[0].toStdString();
    EXPECT_EQ(dialogs(), 0);
    EXPECT_EQ(scheduler->jobIds("qcustom"), before);
    EXPECT_EQ(scheduler->operationCount("CUPS-Add-Modify-Printer"), writes) << "the printer was not touched";
    EXPECT_FALSE(progressShown());
    EXPECT_FALSE(DataEnv::isLoaded());
    EXPECT_TRUE(w.Command3->isEnabled());
}

} // namespace
