// The notices and the detail sheets printed through the private CUPS scheduler with the paper control
// registered: A4 while they print, the printer's own paper afterwards, also when the report fails; and
// the page model of both reports.
#include "platform/report/report_output.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/core/print_run.h"
#include "qelv/notices/frmCSTZ.h"
#include "qelv/notices/notice_reports.h"
#include "tests/fixtures/cups/printing_test.h"
#include "tests/fixtures/printed_lines.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/notice_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <optional>

namespace {

using fixtures::CupsScheduler;

// The paper name the scheduler must report as the default while a print waits, and the paper every
// new print job must carry.
const QString kA4 = QStringLiteral("iso_a4_210x297mm");
// The printer's own paper, set as the default before each print test; after a print, or a failed
// one, the defaults must be back on it and on landscape.
const QString kSaved = QStringLiteral("custom_241x140mm_241x140mm"); // a size without a paper code

// The texts of a page, in the order laid out.
QStringList pageTexts(const report::Page& page)
{
    QStringList out;
    for (const report::TextItem& t : page.texts)
        out << t.text;
    return out;
}

using fixtures::progressShown;

// Adds to the notice month a setup of two enterprises shared by the report tests and the print
// tests.
class NoticeReports : public fixtures::NoticeMonth {
protected:
    // Enterprise 1002 is entered first, with items of 10 and 5 (15 in all), then 1001 with a
    // single item of 1, and both are passed to the generator with 1002 first; the reports must
    // still put 1001 first.
    void twoNotices()
    {
        enterprise(QStringLiteral("1002"), QStringLiteral("乙厂"));
        assign(QStringLiteral("1002"), QStringLiteral("W1"), QStringLiteral("COD"), 1, 2, QStringLiteral("废水"), "10");
        assign(QStringLiteral("1002"), QStringLiteral("W2"), QStringLiteral("SO2"), 1, 1, QStringLiteral("废气"), "5");
        enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
        assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("COD"), 1, 1, QStringLiteral("废水"), "1");
        generateNotices({QStringLiteral("1002"), QStringLiteral("1001")});
    }
};

// The first page holds only 1001's notice with its amount of 1 in words; the second holds 1002's
// lines and their total of 15.
TEST_F(NoticeReports, EachNoticeIsAPageOfItsOwnInNumberOrder)
{
    twoNotices();
    const report::Document doc = notices::renderNotices(session.workMonth);
    ASSERT_EQ(doc.pages.size(), 2u);
    const QStringList first = pageTexts(doc.pages[0]);
    EXPECT_TRUE(first.contains(QStringLiteral("厂1001"))) << first.join('|').toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("厂1002")));
    EXPECT_TRUE(first.contains(QStringLiteral("2003年05月应缴纳排污费人民币壹元整")));
    EXPECT_TRUE(first.contains(QStringLiteral("2003年05月份应缴纳排污费明细表　　　（单位：元）")));
    EXPECT_TRUE(first.contains(QStringLiteral("法规")));
    EXPECT_TRUE(first.contains(QStringLiteral("2003年05月31日")));
    EXPECT_TRUE(first.contains(QStringLiteral("张三")));
    EXPECT_TRUE(first.contains(QStringLiteral("李四")));
    const QStringList second = pageTexts(doc.pages[1]);
    // The lines in ID order: 废水, 废气, the total.
    const qsizetype water = second.indexOf(QStringLiteral("废水收费(2003年05月)"));
    const qsizetype air = second.indexOf(QStringLiteral("废气收费(2003年05月)"));
    const qsizetype total = second.indexOf(QStringLiteral("壹拾伍元整"));
    ASSERT_GE(water, 0) << second.join('|').toStdString();
    EXPECT_LT(water, air);
    EXPECT_LT(air, total);
    EXPECT_TRUE(second.contains(QStringLiteral("15.00")));
    EXPECT_TRUE(second.contains(QStringLiteral("合计")));
    // The page is 11906 by 16838 twips, which is 210 by 297 millimetres at 1440 twips to an inch,
    // the A4 size.
    EXPECT_EQ(doc.pages[0].size, QSizeF(11906, 16838));
}

// Detail sheets follow the same page order, so the second page belongs to 1002.
TEST_F(NoticeReports, EachDetailSheetListsItsRowsByOutlet)
{
    twoNotices();
    const report::Document doc = notices::renderPollutantDetails(session.workMonth);
    ASSERT_EQ(doc.pages.size(), 2u);
    const QStringList second = pageTexts(doc.pages[1]);
    EXPECT_TRUE(second.contains(QStringLiteral("2003年05月份排污情况明细表"))) << second.join('|').toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("厂1002")));
    // COD was assigned before SO2, yet SO2 must come first, because the rows are ordered by outlet
    // and not by entry.
    const qsizetype so2 = second.indexOf(QStringLiteral("SO2"));
    const qsizetype cod = second.indexOf(QStringLiteral("COD"));
    ASSERT_GE(so2, 0);
    EXPECT_LT(so2, cod) << "outlet 1 before outlet 2";
    EXPECT_TRUE(second.contains(QStringLiteral("v1:0 ")));
}

TEST_F(NoticeReports, AnEmptyFileGivesAnEmptyReportAndAMissingOneAMessage)
{
    // With no notices generated, the report may have at most one page.
    EXPECT_TRUE(notices::renderNotices(session.workMonth).pages.size() <= 1);
    notices.reset();
    QFile::remove(folder->data(dataFiles::monthNotices(session.workMonth)));
    // Once the month's notices file is gone, rendering must throw db::Error instead of returning a
    // document.
    EXPECT_THROW(notices::renderNotices(session.workMonth), db::Error);
}

// A text of `lines` lines of the notice's notice texts (10.5 points, 8006 twips wide: 38 characters to
// a line), between markers of its own so that its first and its last characters can be found.
QString longText(const char* first, const char* last, int lines)
{
    // With three-character markers at each end, the text is `lines` × 38 − 2 characters long. For
    // 3 lines that is 106 fillers plus 6 marker characters, 112 characters against the 114 that
    // three lines hold, so the text needs exactly `lines` lines.
    return QString::fromUtf8(first) + QString(lines * 38 - 8, QChar(0x6C34)) + QString::fromUtf8(last);
}

// The notices and the detail sheets with long texts where they grow, written to PDF and read back: no
// line runs over another, and every text below the long ones is on the page, whole.
TEST_F(NoticeReports, LongTextsTakeTheirLinesAndPushWhatIsBelowThem)
{
    // One way to lengthen the notice texts, and the strings that must still appear whole on that
    // notice's page afterwards.
    struct LongCase {
        const char* what;
        std::function<void(notices::NoticeTexts&)> lengthen;
        QStringList below; // what must be on the notice's page
    };
    // The texts at the foot of the notice, the ones a longer text above them pushes down.
    const QStringList footer{QStringLiteral("开户银行："),    QStringLiteral("账号："), QStringLiteral("收款单位："),
                             QStringLiteral("联系电话："),    QStringLiteral("异议："), QStringLiteral("经办人："),
                             QStringLiteral("校对人："),      QStringLiteral("张三"),   QStringLiteral("李四"),
                             QStringLiteral("2003年05月31日")};
    const LongCase cases[] = {
        {"a 缴款期限 of three lines",
         [](notices::NoticeTexts& t) { t.JiaoKuanQiXian = longText("期限起", "期限止", 3); },
         footer +
             QStringList{QStringLiteral("期限起"), QStringLiteral("期限止"), QStringLiteral("银行"),
                         QStringLiteral("账号"), QStringLiteral("电话"), QStringLiteral("异议")}},
        {"every notice text that grows long, and a long item",
         [](notices::NoticeTexts& t) {
             t.FaLvFaGui = longText("法规起", "法规止", 3);
             t.JiaoKuanQiXian = longText("期限起", "期限止", 2);
             t.KaiHuYinHang = longText("银行起", "银行止", 2);
             t.YiYi = longText("异议起", "异议止", 4);
         },
         footer +
             QStringList{QStringLiteral("法规起"), QStringLiteral("法规止"), QStringLiteral("期限起"),
                         QStringLiteral("期限止"), QStringLiteral("银行起"), QStringLiteral("银行止"),
                         QStringLiteral("异议起"), QStringLiteral("异议止"), QStringLiteral("项目起"),
                         QStringLiteral("项目止"), QStringLiteral("合计")}},
    };
    // A single enterprise, so each report must stay on one page however long its texts grow.
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    // a separate fee item is listed under its pollutant's name, a long one here
    assign(QStringLiteral("1001"), QStringLiteral("W9"), longText("项目起", "项目止", 1), 1, 1, QStringLiteral("废水"),
           "12", "0", "0", true);
    // `texts` is fixture state and keeps what each case set, so a later case is built on top of
    // the earlier ones. The notices are generated again so they pick up the new texts.
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.lengthen(texts);
        generateNotices({QStringLiteral("1001")});

        // Each case is checked on both reports, because the long item appears on both.
        for (const bool detailSheet : {false, true}) {
            SCOPED_TRACE(detailSheet ? "detail sheet" : "notice");
            const report::Document doc = detailSheet ? notices::renderPollutantDetails(session.workMonth)
                                                     : notices::renderNotices(session.workMonth);
            ASSERT_EQ(doc.pages.size(), 1u);
            // Checks the page model for text items whose boxes overlap; the check on the read-back
            // PDF below catches overlaps that only appear once the lines are laid out.
            EXPECT_EQ(fixtures::overlappingTexts(doc).join(u'\n').toStdString(), "");
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("notice.pdf"));
            report::writePdf(doc, pdf);
            const fixtures::PdfReadBack back = fixtures::readPdf(pdf);
            ASSERT_EQ(back.pages.size(), 1u);
            EXPECT_EQ(fixtures::overlappingLines(back).join(u'\n').toStdString(), "");
            QString all;
            for (const fixtures::PdfText& line : back.lines) {
                all += line.text;
                // Every line must end at least 1000 units above the bottom of the page, so nothing
                // that was pushed down runs off the page.
                EXPECT_LE(line.box.bottom(), back.pages[0].height() - 1000) << line.text.toStdString();
            }
            // The detail sheet shows none of the notice texts, so only the long item and its row
            // values are looked for there.
            const QStringList wanted = detailSheet
                ? QStringList{QStringLiteral("项目起"), QStringLiteral("项目止"), QStringLiteral("v1:0")}
                : c.below;
            for (const QString& text : wanted)
                EXPECT_TRUE(all.contains(text)) << text.toStdString() << " is not in the PDF";
        }
    }
}

// Runs the same fixture against the private scheduler, with the windows and the printer set up for
// printing.
class NoticePrint : public fixtures::PrintingTest<NoticeReports> {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // Without a scheduler there is no printer to set up, so the setup stops here.
        if (!ready())
            return;
        // A landscape custom size as the printer's default, so that the A4 portrait paper used
        // during printing can be told apart from it.
        usePrinter(kSaved, "landscape", folder->path());
        openWindowsUnderIt();
    }
};

TEST_F(NoticePrint, NoticesAndDetailSheetsPrintOnA4AndThePaperIsSetBack)
{
    twoNotices();
    frmCSTZ w;
    w.show();
    // Each of the two print buttons is checked in turn, on the same window.
    for (const char* key : {"dy", "dymx"}) {
        const std::vector<int> before = scheduler->jobIds("qcustom");
        std::optional<CupsScheduler::Defaults> during;
        bool toolbarEnabled = true, progress = false, refused = false;
        // Looked at once the run waits for its job.
        QTimer poll;
        // The button click below returns only when the print ends, so the state during the print
        // can only be seen from this timer. It fires only if the wait lets events through, and it
        // records the state just once, on the first tick after the run has started.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!printRun::running() || during)
                return;
            poll.stop();
            during = defaults();
            toolbarEnabled = w.Toolbar1->isEnabled();
            progress = progressShown();
            // close() returns false when it refuses to close, so `refused` is true only if the
            // window stayed open.
            refused = !w.close();
            // A run or a second print is refused while this one waits.
            w.Toolbar1_ButtonClick(QStringLiteral("sytz"));
            w.Toolbar1_ButtonClick(QStringLiteral("dy"));
        });
        poll.start(0);
        w.Toolbar1_ButtonClick(QString::fromLatin1(key));
        EXPECT_EQ(ui::testing::shownTexts(), QStringList(2, printRun::busyText()));
        ui::testing::clearShown();
        // Both notices still exist, so the refused run did not regenerate them.
        EXPECT_EQ(noticeCount("tzdw"), 2) << "no run while printing";
        ASSERT_TRUE(during) << "the wait let no event through";
        EXPECT_EQ(during->media, kA4) << key;
        EXPECT_EQ(during->orientation, "portrait");
        EXPECT_FALSE(toolbarEnabled);
        EXPECT_TRUE(progress);
        EXPECT_TRUE(refused) << "the window closed while it printed";
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Toolbar1->isEnabled());
        EXPECT_FALSE(progressShown());
        EXPECT_EQ(w.panels[0]->text(), QStringLiteral("状态"));
        EXPECT_EQ(defaults().media, kSaved);
        EXPECT_EQ(defaults().orientation, "landscape");
        const std::vector<int> after = scheduler->jobIds("qcustom");
        // Each button must add exactly one job, and that job must be on A4 even though the
        // printer's default is back on the saved paper.
        ASSERT_EQ(after.size(), before.size() + 1);
        const auto job = scheduler->job(after.back());
        ASSERT_TRUE(job);
        EXPECT_EQ(job->media, kA4);
    }
}

// Dropping the MX table makes the report fail after two notices have been generated. The failure
// must still end the run, show exactly one message naming the table, close the progress, set the
// paper back and send no job.
TEST_F(NoticePrint, AReportThatFailsSetsThePaperBackAndClosesTheProgress)
{
    twoNotices();
    notices.reset();
    fixtures::exec(folder->data(dataFiles::monthNotices(session.workMonth)), QStringLiteral("DROP TABLE MX"));
    const std::vector<int> before = scheduler->jobIds("qcustom");
    frmCSTZ w;
    std::optional<CupsScheduler::Defaults> during;
    EXPECT_EQ(notices::PrintNotices(&w, session.workMonth), printRun::Outcome::Failed);
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("MX")))
        << ui::testing::shownTexts()[0].toStdString();
    EXPECT_FALSE(progressShown());
    EXPECT_EQ(defaults().media, kSaved);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_EQ(scheduler->jobIds("qcustom"), before);
    EXPECT_FALSE(printRun::running());
}

} // namespace
