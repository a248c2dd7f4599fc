/*
 * Tests the start-up splash window: its labels and timer, the compaction of the work month's data
 * files it runs on loading, and when it closes. Each fixture test gets a fresh program folder with
 * the work month fixed, builds a frmSplash, and calls Form_Load directly. It then checks the files
 * through the SQLite probe helpers and the messages recorded by ui::testing::shown(). The
 * compaction tests check several cases: only listed files that exist are compacted, and a failure
 * stops the rest of the list. A leftover copy under the transient name is kept aside, and a file
 * another process holds is left alone.
 */
#include "platform/ui/dialogs.h"
#include "qelv/core/Module1.h"
#include "qelv/domain/data_files.h"
#include "qelv/frame/frmSplash.h"
#include "tests/fixtures/db_peer.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The list is three fixed files, then five files named by year and month, then the yearly file.
// The month has no leading zero, as the _1 and _12 suffixes show. Index 3 is the monthly data file
// and index 8 the yearly one.
TEST(CompactionList, NamesTheOperatingMonthsFilesInOrder)
{
    EXPECT_EQ(
        dataFiles::compactedAtStartup(QDate(2003, 5, 1)),
        QStringList({"qelvdw.mdb", "qelvwrw.mdb", "qelvdwznj.mdb", "qelvdata2003_5.mdb", "qelvdataPrint2003_5.mdb",
                     "qelvtzPrint2003_5.mdb", "qelvwtPrint2003_5.mdb", "qelvfpPrint2003_5.mdb", "qelvkz2003.mdb"}));
    const QStringList january = dataFiles::compactedAtStartup(QDate(2004, 1, 31));
    EXPECT_EQ(january[3], QStringLiteral("qelvdata2004_1.mdb"));
    EXPECT_EQ(january[8], QStringLiteral("qelvkz2004.mdb"));
    EXPECT_EQ(dataFiles::compactedAtStartup(QDate(2004, 12, 1))[7], QStringLiteral("qelvfpPrint2004_12.mdb"));
}

class SplashTest : public fixtures::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Module1::setStartupDefaults();
        Module1::changeSession([&](Session& s) { s.workMonth = QDate(2003, 5, 1); });
    }
    // Full path of a file in the fixture's data folder.
    QString data(const char* name) const { return folder->data(QString::fromLatin1(name)); }
};

TEST_F(SplashTest, LabelsShowProductVersionAndMaker)
{
    frmSplash splash;
    splash.Form_Load();
    EXPECT_EQ(splash.lblProductName->text(), QStringLiteral("Tevrano"));
    EXPECT_EQ(splash.lblVersion->text(), QStringLiteral("版本 3.20.1"));
    EXPECT_EQ(splash.lblCompany->text(), QStringLiteral("公司 Harnwick"));
    // The tick comes every 2000 ms and is already running after Form_Load, before the window is
    // ever shown.
    EXPECT_EQ(splash.Timer1->interval(), 2000);
    EXPECT_TRUE(splash.Timer1->isActive());
}

TEST_F(SplashTest, CompactsTheListedFilesThatExistAndNoOthers)
{
    // The month's four print files are listed but not created here, so compaction must skip them
    // without a message.
    const char* listed[] = {"qelvdw.mdb", "qelvwrw.mdb", "qelvdwznj.mdb", "qelvdata2003_5.mdb", "qelvkz2003.mdb"};
    // Files outside the list, including the previous month's and previous year's files, must keep
    // their free pages.
    const char* untouched[] = {"qelvSetUp.mdb",     "qelvDL.mdb",         "QELVKZTMP.MDB",  "qelvDataPrint.mdb",
                               "qelvdwwrwtemp.mdb", "qelvdata2003_4.mdb", "qelvkz2002.mdb", "qelvPrintSet.mdb"};
    for (const char* f : listed)
        fixtures::makeFileWithFreePages(data(f));
    for (const char* f : untouched)
        fixtures::makeFileWithFreePages(data(f));

    frmSplash splash;
    splash.Form_Load();

    EXPECT_TRUE(ui::testing::shown().empty()) << "missing month files are skipped silently";
    for (const char* f : listed) {
        // Zero free pages shows the file was compacted; the count query shows it still opens and
        // reads as a database.
        EXPECT_EQ(fixtures::freePages(data(f)), 0) << f;
        EXPECT_EQ(fixtures::probe(data(f), QStringLiteral("SELECT count(*) FROM filler")).toInt(), 0) << f;
    }
    for (const char* f : untouched)
        EXPECT_GT(fixtures::freePages(data(f)), 0) << f;
    // No file may be left under the transient name used while compacting.
    EXPECT_FALSE(QFile::exists(data("qelvbbk.mdb")));
}

TEST_F(SplashTest, AFailurePartWayStopsTheListAndKeepsTheFile)
{
    for (const char* f : {"qelvdw.mdb", "qelvdwznj.mdb", "qelvkz2003.mdb"})
        fixtures::makeFileWithFreePages(data(f));
    // 8192 bytes of 'x' are no database, so compacting this second file of the list fails.
    QFile bad(data("qelvwrw.mdb"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write(QByteArray(8192, 'x'));
    bad.close();

    frmSplash splash;
    splash.Form_Load();

    // The failure yields exactly one message, under the program's title.
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("Tevrano"));
    // The file before the failure was compacted and those after it keep their free pages, so the
    // list stops at the first failure.
    EXPECT_EQ(fixtures::freePages(data("qelvdw.mdb")), 0);
    EXPECT_GT(fixtures::freePages(data("qelvdwznj.mdb")), 0);
    EXPECT_GT(fixtures::freePages(data("qelvkz2003.mdb")), 0);
    QFile kept(data("qelvwrw.mdb"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the file that failed is still there under its own name";
    // The file that failed is left byte for byte as it was.
    EXPECT_EQ(kept.readAll(), QByteArray(8192, 'x'));
    EXPECT_FALSE(QFile::exists(data("qelvbbk.mdb")));
}

TEST_F(SplashTest, ATransientFileLeftBehindIsKeptNotOverwritten)
{
    fixtures::makeFileWithFreePages(data("qelvdw.mdb"));
    // A copy left under the transient name holds a row that exists nowhere else.
    fixtures::exec(data("qelvbbk.mdb"),
                   QStringLiteral("CREATE TABLE only_copy (x); INSERT INTO only_copy VALUES (42);"));

    frmSplash splash;
    splash.Form_Load();

    EXPECT_EQ(fixtures::freePages(data("qelvdw.mdb")), 0);
    // Entries that start with the transient name, minus that exact name, are the copy moved aside.
    // Exactly one must exist, it must still hold 42, and the message must name it.
    QStringList kept = QDir(folder->data()).entryList({QStringLiteral("qelvbbk.mdb*")}, QDir::Files);
    kept.removeAll(QStringLiteral("qelvbbk.mdb"));
    ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(fixtures::probe(folder->data(kept[0]), QStringLiteral("SELECT x FROM only_copy")).toInt(), 42);
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(ui::testing::shown()[0].text.contains(kept[0]));
}

TEST_F(SplashTest, AnInterruptedCompactionLeavesTheFileWholeAndTheNextStartCompactsIt)
{
    // Leaves an interrupted compaction of qelvdw.mdb behind, using qelvbbk.mdb as the transient
    // name; bulk records the rows the file holds afterwards.
    ASSERT_TRUE(fixtures::interruptCompaction(data("qelvdw.mdb"), QStringLiteral("qelvbbk.mdb")));
    const int bulk = fixtures::probe(data("qelvdw.mdb"), QStringLiteral("SELECT count(*) FROM bulk")).toInt();

    frmSplash splash;
    splash.Form_Load();

    EXPECT_TRUE(ui::testing::shown().empty());
    // The pattern also matches journals beside the transient name, so none of those may remain
    // either.
    EXPECT_TRUE(QDir(folder->data()).entryList({QStringLiteral("qelvbbk.mdb*")}, QDir::Files).isEmpty());
    EXPECT_EQ(fixtures::freePages(data("qelvdw.mdb")), 0);
    // Compaction must keep every row that was there before start-up.
    EXPECT_EQ(fixtures::probe(data("qelvdw.mdb"), QStringLiteral("SELECT count(*) FROM bulk")).toInt(), bulk);
}

// The program started a second time on the same data folder while the first has a file open.
TEST_F(SplashTest, AFileAnotherProcessHoldsIsNotCompactedAndItsWritesGoOn)
{
    // DbPeer is a separate process; it answers each call with ok and, for exec, a tab and the
    // count of changed rows.
    fixtures::makeFileWithFreePages(data("qelvwrw.mdb"));
    fixtures::DbPeer first;
    ASSERT_EQ(first.call({QStringLiteral("open"), data("qelvdw.mdb")}), QStringLiteral("ok"));
    ASSERT_EQ(first.call({QStringLiteral("exec"), QStringLiteral("CREATE TABLE written (n INTEGER)")}),
              QStringLiteral("ok\t0"));

    frmSplash splash;
    splash.Form_Load();

    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].text, QStringLiteral("文件正在使用：") + data("qelvdw.mdb"));
    // qelvwrw.mdb follows qelvdw.mdb in the list, so it stays uncompacted.
    EXPECT_GT(fixtures::freePages(data("qelvwrw.mdb")), 0) << "the list stops at the file in use";
    // The other process can still write after start-up, and its row is on disk once it closes.
    EXPECT_EQ(first.call({QStringLiteral("exec"), QStringLiteral("INSERT INTO written VALUES (1)")}),
              QStringLiteral("ok\t1"));
    EXPECT_EQ(first.call({QStringLiteral("close")}), QStringLiteral("ok"));
    EXPECT_EQ(fixtures::probe(data("qelvdw.mdb"), QStringLiteral("SELECT count(*) FROM written")).toInt(), 1);
}

TEST_F(SplashTest, ClosesAtTheFirstTickAfterStartUpIsDone)
{
    // Made on the heap because the window deletes itself on closing; QPointer turns null when that
    // happens, which is how the test sees the close.
    auto* splash = new frmSplash();
    QPointer<frmSplash> alive(splash);
    splash->Form_Load();
    splash->show();
    // Counted after the window's own handler of the tick has run.
    int ticks = 0, ticksWhenClosed = -1;
    // Qt calls slots in connection order, so this counter runs after the window's own handler of
    // the same tick.
    QObject::connect(splash->Timer1, &QTimer::timeout, [&ticks] { ++ticks; });
    QObject::connect(splash, &QDialog::finished, [&] { ticksWhenClosed = ticks; });
    // The deadline only guards against a hang.
    const auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QTest::qWait(10);
    };
    // Waits for one tick; the splash must survive it because startupDone has not been called yet.
    waitFor([&] { return ticks >= 1 || !alive; });
    EXPECT_TRUE(alive) << "start-up not done yet: the splash stays";
    splash->startupDone();
    // Suppose one tick passed so far: ticksWhenDone is 1, and finished must fire inside the second
    // tick's handler while ticks is still 1.
    const int ticksWhenDone = ticks;
    waitFor([&] { return !alive; });
    EXPECT_FALSE(alive);
    EXPECT_EQ(ticksWhenClosed, ticksWhenDone) << "closed by the first tick after start-up was done";
}
