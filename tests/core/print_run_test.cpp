// The print run against the private CUPS scheduler, with the paper control registered in a registry of
// the test's own: what the printer carries during and after a run, the jobs it gets, and the runs that
// end early.
#include "qelv/core/print_run.h"

#include "qelv/core/paper_record.h"

#include "platform/files/files.h"
#include "platform/ui/dialogs.h"
#include "tests/core/one_page_sheet.h"
#include "tests/fixtures/collected_errors.h"
#include "tests/fixtures/cups/printing_test.h"
#include "tests/fixtures/file_notice.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <cerrno>
#include <thread>

// Lets gtest print a QString in quotes in failure messages; being static, it serves only this
// file.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using fixtures::CupsScheduler;

// Media names in the form the CUPS scheduler reports; kSheet is the size the fee-list request
// turns into during a run.
const QString kA4 = QStringLiteral("iso_a4_210x297mm");
const QString kSheet = QStringLiteral("custom_297x210mm_297x210mm");
const QString kNoCode = QStringLiteral("custom_241x140mm_241x140mm"); // a size without a paper code

// The month fee list's request: a custom sheet 297 mm wide and 210 mm long, portrait.
printRun::PaperRequest feeListPaper()
{
    // The first test shows what the run makes of this request: kSheet, in portrait.
    return {1, QStringLiteral("UserDefineA4"), 2100, 2970, 256};
}

// SetUp stops early when the scheduler is not ready; otherwise the printer starts on kNoCode in
// landscape, unlike the run's paper in both media and orientation, so any restore shows in the
// checks.
class PrintRun : public fixtures::PrintingTest<> {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        if (!ready())
            return;
        usePrinter(kNoCode, "landscape", dir.path());
        if (!ready())
            return;
        // Enabled so that dialogs are answered by ui::testing::answer and recorded for shown(),
        // not shown on screen.
        ui::testing::enable();
    }
    void TearDown() override
    {
        PrintingTest::TearDown();
        // Turned off after the base teardown, and kept off for later tests.
        ui::testing::disable();
    }

    // A request that renders the sheet, noting what the printer carried while the report rendered.
    printRun::Request request()
    {
        printRun::Request r;
        r.paper = feeListPaper();
        // The defaults are read inside render, which is when the run's paper is in force.
        r.render = [this] {
            during = defaults();
            return onePageSheet();
        };
        r.errors = errors.sink();
        return r;
    }

    // The printer setup uses this folder, and so does the registry path that does not exist.
    QTemporaryDir dir;
    fixtures::CollectedErrors errors;
    // Empty until something renders; a test that fails before rendering checks that it stays
    // empty.
    std::optional<CupsScheduler::Defaults> during;
};

TEST_F(PrintRun, CustomPaperDuringTheRunAndTheSavedPaperAfterIt)
{
    // The job ids from before the run, so that the new job is the one past them.
    const std::vector<int> before = scheduler->jobIds("qcustom");
    EXPECT_EQ(printRun::run(request()), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    EXPECT_TRUE(errors.empty()) << errors.list().join('\n').toStdString();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->media, kSheet);
    EXPECT_EQ(during->orientation, "portrait");
    EXPECT_EQ(defaults().media, kNoCode) << "a media without a code is restored by its name";
    EXPECT_EQ(defaults().orientation, "landscape");

    const std::vector<int> after = scheduler->jobIds("qcustom");
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto job = scheduler->job(after.back());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->media, kSheet) << "the job carries its own page size";
    // In IPP the orientation-requested value 3 is portrait.
    EXPECT_EQ(job->orientation, 3);
    // the file queue writes what the filters made of the pages
    const QString out = scheduler->folder() + "/out/qcustom.out";
    EXPECT_TRUE(fixtures::waitForContent(out)) << "the job never reached the printer";
}

// Order matters: the record is written after rendering, while the run's paper is set but no job
// exists yet, and the commit comes only once the scheduler holds the job.
TEST_F(PrintRun, RecordsAreWrittenBeforeTheJobAndStandOnceTheSchedulerHasIt)
{
    const std::vector<int> before = scheduler->jobIds("qcustom");
    QStringList steps;
    printRun::Request r = request();
    r.render = [&] {
        steps << "render";
        return onePageSheet();
    };
    r.record = [&] {
        steps << QStringLiteral("record %1 jobs, %2")
                     .arg(scheduler->jobIds("qcustom").size() - before.size())
                     .arg(defaults().media);
    };
    r.commit = [&] {
        steps << QStringLiteral("commit %1 jobs").arg(scheduler->jobIds("qcustom").size() - before.size());
    };
    EXPECT_EQ(printRun::run(r), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    EXPECT_EQ(steps, (QStringList{"render", "record 0 jobs, " + kSheet, "commit 1 jobs"}));

    // A record that fails prints nothing and commits nothing; the paper is set back.
    steps.clear();
    // The record now throws, so the job count stays at one past before, the first run's job, and
    // the printer is back on kNoCode.
    r.record = [&] {
        steps << "record";
        throw report::Error(QStringLiteral("单位 001 在开票控制表中没有记录。"));
    };
    EXPECT_EQ(printRun::run(r), printRun::Outcome::Failed);
    EXPECT_EQ(steps, (QStringList{"render", "record"}));
    EXPECT_EQ(errors.list(), QStringList{"单位 001 在开票控制表中没有记录。"});
    EXPECT_EQ(scheduler->jobIds("qcustom").size(), before.size() + 1);
    EXPECT_EQ(defaults().media, kNoCode);
}

// render throws after the paper was set, since during holds kSheet, and the printer is still put
// back in both media and orientation.
TEST_F(PrintRun, ErrorAfterSetPaperLeavesThePrinterAsItWas)
{
    const std::vector<int> before = scheduler->jobIds("qcustom");
    printRun::Request r = request();
    r.render = [this]() -> report::Document {
        during = defaults();
        throw report::Error(QStringLiteral("报表数据中没有字段：HeJi"));
    };
    EXPECT_EQ(printRun::run(r), printRun::Outcome::Failed);
    EXPECT_EQ(errors.list(), QStringList{"报表数据中没有字段：HeJi"});
    ASSERT_TRUE(during);
    EXPECT_EQ(during->media, kSheet);
    EXPECT_EQ(defaults().media, kNoCode);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_EQ(scheduler->jobIds("qcustom"), before) << "a report that fails to render prints nothing";
}

TEST_F(PrintRun, CancelledPrintDialogLeavesThePrinterAsItWas)
{
    const std::vector<int> before = scheduler->jobIds("qcustom");
    printRun::Request r = request();
    // With the print dialog asked for, the answer Cancel ends the run before any paper change or
    // job; the same request then prints once Ok is the answer.
    r.showPrintDialog = true;
    ui::testing::answer(ui::Answer::Cancel);
    EXPECT_EQ(printRun::run(r), printRun::Outcome::Cancelled);
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].kind, ui::testing::Shown::Dialog);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(defaults().media, kNoCode);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_EQ(scheduler->jobIds("qcustom"), before);

    ui::testing::answer(ui::Answer::Ok);
    EXPECT_EQ(printRun::run(r), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    EXPECT_EQ(scheduler->jobIds("qcustom").size(), before.size() + 1);
}

TEST_F(PrintRun, SecondPrintAndClosingAreRefusedDuringTheWait)
{
    QDialog window;
    auto* command = new QPushButton(QStringLiteral("打印开票单位数据"), &window);
    command->setObjectName("Command7");
    window.show();
    printRun::Request r = request();
    r.window = &window;
    r.commands = {command};

    std::optional<printRun::Outcome> second;
    // Each flag starts at the value the checks reject, so a timer that never fires fails the test.
    bool closed = true, commandEnabled = true, shownAfterEsc = false;
    fixtures::CollectedErrors secondErrors;
    // A zero-delay timer fires inside the first run's wait, which lets events through, and there
    // tries a second run, closing the window, and Esc.
    QTimer::singleShot(0, [&] {
        commandEnabled = command->isEnabled();
        printRun::Request again = request();
        again.errors = secondErrors.sink();
        second = printRun::run(again);
        closed = window.close();
        QTest::keyClick(&window, Qt::Key_Escape);
        shownAfterEsc = window.isVisible();
    });
    EXPECT_EQ(printRun::run(r), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    ASSERT_TRUE(second) << "the wait let no event through";
    EXPECT_EQ(*second, printRun::Outcome::Refused);
    EXPECT_EQ(secondErrors.list(), QStringList{printRun::busyText()});
    EXPECT_FALSE(closed);
    EXPECT_TRUE(shownAfterEsc) << "Esc rejected the dialog during the wait";
    EXPECT_FALSE(commandEnabled);

    // Once the run is over it is no longer running and the command it disabled is enabled again.
    EXPECT_FALSE(printRun::running());
    EXPECT_TRUE(command->isEnabled());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.close()) << "closing works again once the run is over";
    EXPECT_EQ(defaults().media, kNoCode);
}

TEST_F(PrintRun, NothingIsTouchedWhenTheReportLacksWhatItNeeds)
{
    // Counts the scheduler's printer writes, so the test can show that a failed check changed no
    // printer setting.
    const int writesBefore = scheduler->operationCount("CUPS-Add-Modify-Printer");
    printRun::Request r = request();
    // check throws before anything else, so nothing renders and no paper is set.
    r.check = [] { throw report::Error(QStringLiteral("文件不存在：qelvdataPrint2003_5.mdb")); };
    EXPECT_EQ(printRun::run(r), printRun::Outcome::Failed);
    EXPECT_EQ(errors.list(), QStringList{"文件不存在：qelvdataPrint2003_5.mdb"});
    EXPECT_FALSE(during) << "nothing rendered";
    EXPECT_EQ(scheduler->operationCount("CUPS-Add-Modify-Printer"), writesBefore);
}

TEST_F(PrintRun, WithoutTheControlTheReportPrintsOnThePrintersPaper)
{
    // A registry path that does not exist means there is no paper control, so during the run the
    // printer keeps kNoCode.
    qputenv("QELV_COMPONENT_REGISTRY", (dir.path() + "/no-such-registry.json").toUtf8());
    EXPECT_EQ(printRun::run(request()), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->media, kNoCode);
    EXPECT_EQ(defaults().media, kNoCode);
}

TEST_F(PrintRun, RefusedJobIsAnErrorAndThePaperIsSetBack)
{
    QString error;
    ASSERT_TRUE(scheduler->setDefaultPrinter("qlisted", &error)) << error.toStdString();
    // qlisted becomes the default printer, on A4 in landscape, and cupsreject then makes it refuse
    // jobs.
    ASSERT_TRUE(scheduler->setPrinterDefaults("qlisted", kA4, "landscape", &error)) << error.toStdString();
    QProcess reject;
    reject.start(QStringLiteral("/usr/sbin/cupsreject"), {QStringLiteral("qlisted")});
    ASSERT_TRUE(reject.waitForFinished(30000) && reject.exitCode() == 0) << reject.readAllStandardError().toStdString();
    printRun::Request r = request();
    r.paper = {1, QStringLiteral("UserDefineA4"), 0, 0, 8}; // A3, which the printer lists
    r.render = [this] {
        during = defaults(QStringLiteral("qlisted"));
        return onePageSheet();
    };
    bool recorded = false, committed = false;
    r.record = [&] { recorded = true; };
    r.commit = [&] { committed = true; };
    const printRun::Outcome outcome = printRun::run(r);
    // The printer accepts jobs again before any check, so a failing check does not leave it
    // refusing.
    QProcess accept;
    accept.start(QStringLiteral("/usr/sbin/cupsaccept"), {QStringLiteral("qlisted")});
    accept.waitForFinished(30000);
    EXPECT_EQ(outcome, printRun::Outcome::Failed);
    EXPECT_TRUE(recorded);
    // The record ran before the job went out, but commit did not run.
    EXPECT_FALSE(committed) << "the records of a refused job fall with it";
    ASSERT_EQ(errors.list().size(), 1);
    EXPECT_TRUE(errors.list()[0].contains(QStringLiteral("拒绝"))) << errors.list()[0].toStdString();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->media, QStringLiteral("iso_a3_297x420mm"));
    EXPECT_EQ(defaults(QStringLiteral("qlisted")).media, kA4);
    EXPECT_EQ(defaults(QStringLiteral("qlisted")).orientation, "landscape");
}

} // namespace

namespace {

// A print run killed while it waits for the scheduler leaves the printer on the run's paper: the
// next start, or the next run before it reads the printer, sets the paper the printer had back.
class KilledPrintRun : public PrintRun {
protected:
    // Starts the child's run, holds the scheduler while its job goes out and kills the child there.
    void killWhileWaiting()
    {
        // The child's stderr is forwarded, so its failures show in the test's output.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(PRINT_RUN_CHILD), {});
        ASSERT_TRUE(child.waitForStarted(60000));
        // The deadline only guards against a child that hangs.
        const auto said = [&](const QByteArray& what) {
            // Waits up to 120 s for a line, polling every 100 ms, and stops early if the child
            // exits.
            QDeadlineTimer deadline(120000);
            while (!deadline.hasExpired() && child.state() == QProcess::Running && !child.canReadLine())
                child.waitForReadyRead(100);
            const QByteArray line = child.readLine().trimmed();
            EXPECT_EQ(line, what);
            return line == what;
        };
        ASSERT_TRUE(said("rendering"));
        // The scheduler is paused before "go" is sent, so the child's job cannot complete and it
        // is caught in the wait.
        ASSERT_TRUE(scheduler->pause());
        // The scheduler answers nothing now: the run hands its job over and waits.
        child.write("go\n");
        ASSERT_TRUE(said("sending"));
        // Taken before the kill, so a child that ended on its own fails the check below.
        const bool alive = child.state() == QProcess::Running;
        child.kill();
        child.waitForFinished(60000);
        // The scheduler resumes before the checks, so a failed check does not leave it paused for
        // later tests.
        ASSERT_TRUE(scheduler->resume());
        ASSERT_TRUE(alive) << child.readAll().toStdString();
        // The kill leaves the printer on kSheet, with the paper record still on disk.
        ASSERT_EQ(defaults().media, kSheet) << "killed with the printer on the run's paper";
        ASSERT_TRUE(QFile::exists(paperRecord::path()));
    }
};

TEST_F(KilledPrintRun, TheNextStartSetsThePaperBackAndTheNextPrintRestoresToIt)
{
    killWhileWaiting();
    // Restoring puts back kNoCode and landscape and deletes the record.
    paperRecord::restoreAll(errors.sink()); // what the start does first
    EXPECT_TRUE(errors.empty()) << errors.list().join('\n').toStdString();
    EXPECT_EQ(defaults().media, kNoCode);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_FALSE(QFile::exists(paperRecord::path()));

    EXPECT_EQ(printRun::run(request()), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->media, kSheet);
    EXPECT_EQ(defaults().media, kNoCode);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_FALSE(QFile::exists(paperRecord::path()));
}

TEST_F(KilledPrintRun, TheNextRunSetsThePaperBackBeforeItReadsThePrinter)
{
    // No restore at start here: the run itself restores before it reads the printer, so it returns
    // to kNoCode and never to kSheet.
    killWhileWaiting();
    EXPECT_EQ(printRun::run(request()), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    EXPECT_TRUE(errors.empty()) << errors.list().join('\n').toStdString();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->media, kSheet);
    EXPECT_EQ(defaults().media, kNoCode) << "never the paper the killed run left";
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_FALSE(QFile::exists(paperRecord::path()));
}

TEST_F(KilledPrintRun, APaperThatCannotBeSetBackIsKeptAndStillTheOneToRestore)
{
    killWhileWaiting();
    // An operator who may not change the printer cannot set the paper back: the record stays, and a
    // run (allowed again) restores to the recorded paper.
    // libcups keeps the user it first sees per thread: the operator's attempt runs in a thread of its own.
    qputenv("CUPS_USER", CupsScheduler::unprivilegedUser().toUtf8());
    // The restore runs in a fresh thread and is joined right away, so it takes up the unprivileged
    // CUPS_USER; the variable is unset again afterwards.
    std::thread([&] { paperRecord::restoreAll(errors.sink()); }).join();
    qunsetenv("CUPS_USER");
    ASSERT_EQ(errors.list().size(), 1);
    EXPECT_TRUE(errors.list()[0].contains(QStringLiteral("qcustom"))) << errors.list()[0].toStdString();
    // The failed restore leaves the printer on kSheet and keeps its record.
    EXPECT_EQ(defaults().media, kSheet);
    EXPECT_TRUE(QFile::exists(paperRecord::path()));

    // Cleared so that the next run's errors are not mixed with the restore's one error.
    errors = fixtures::CollectedErrors();
    EXPECT_EQ(printRun::run(request()), printRun::Outcome::Printed) << errors.list().join('\n').toStdString();
    EXPECT_EQ(defaults().media, kNoCode);
    EXPECT_EQ(defaults().orientation, "landscape");
    EXPECT_FALSE(QFile::exists(paperRecord::path()));
}

TEST(PaperRecord, EntriesOfPrintersAreKeptApartAndAnUnreadableRecordIsReported)
{
    QTemporaryDir config;
    // The config home points into a temporary folder, so the record's path falls inside it.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const paperRecord::Entry a{QStringLiteral("qcustom"), {QStringLiteral("iso_a4_210x297mm"), 3}, 9};
    // An entry whose media and orientation are both absent, kept apart from qcustom's.
    const paperRecord::Entry b{QStringLiteral("qlisted"), {std::nullopt, std::nullopt}, 256};
    paperRecord::remember(a);
    paperRecord::remember(b);
    // entries lists both entries in the order they were remembered.
    EXPECT_EQ(paperRecord::entries(), (QList<paperRecord::Entry>{a, b}));
    paperRecord::forget(QStringLiteral("qcustom"));
    EXPECT_EQ(paperRecord::entries(), QList<paperRecord::Entry>{b}) << "an absent setting stays absent";
    paperRecord::forget(QStringLiteral("qlisted"));
    // Forgetting the last printer deletes the record file.
    EXPECT_FALSE(QFile::exists(paperRecord::path()));

    QFile damaged(paperRecord::path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ not a record");
    damaged.close();
    fixtures::CollectedErrors reported;
    // The damaged record reads as no entries and is reported once.
    EXPECT_TRUE(paperRecord::entries(reported.sink()).isEmpty());
    EXPECT_EQ(reported.list().size(), 1);
    paperRecord::restoreAll(reported.sink());
    EXPECT_FALSE(QFile::exists(paperRecord::path())) << "reported once, not at every start";
}

// Forgetting the last printer removes the record as lastingly as it was written: its folder is synced,
// and a sync that fails is reported, so that no record comes back after a power cut.
TEST(PaperRecord, TheLastForgetSyncsTheRecordsFolder)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    paperRecord::remember({QStringLiteral("qcustom"), {QStringLiteral("iso_a4_210x297mm"), 3}, 9});
    const QString folder = QFileInfo(paperRecord::path()).absolutePath();
    QStringList synced;
    // The hook records every path synced and fails with EIO only for the record's folder.
    files::testing::setSyncFault([&](const QString& path) {
        synced << path;
        return path == folder ? EIO : 0;
    });
    // forget throws when the folder sync fails, yet the record is gone by then.
    EXPECT_THROW(paperRecord::forget(QStringLiteral("qcustom")), platform::Error);
    // The hook is cleared, so later syncs run normally.
    files::testing::setSyncFault({});
    EXPECT_TRUE(synced.contains(folder)) << synced.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(paperRecord::path()));
}

} // namespace
