/*
 * Tests the files layer against a temporary folder set as QELV_HOME. Paths are resolved to
 * whatever letter case is on disk. Copy, rename, replace, remove and the writes must sync their
 * changes, and any holders registered for a file are asked to let go first. Each FilesTest gets a
 * fresh folder with an empty Data subfolder. The helpers read and write through Qt, so setups and
 * checks do not depend on the layer under test. Errors are checked by the start of the
 * files::Error description that filesError captures, and the last tests check the modes of made
 * files and lock files under chosen umasks.
 */
#include "platform/files/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes through QFile, not the layer; the file is closed, and so flushed, when f leaves scope.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives a marker rather than an empty array for a file that cannot be opened, so a missing file
// never equals an expected empty content.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs f and returns the description of any files::Error it throws, or the no-error marker if
// nothing is thrown; other exception types pass through to the test.
template <typename F> QString filesError(F&& f)
{
    try {
        f();
    } catch (const files::Error& e) {
        return e.description();
    }
    return QStringLiteral("<no error>");
}

// Stands for a database connection: counts how often it was asked to let go, or refuses as a
// connection in the middle of a transaction does.
struct Holder : files::HandleHolder {
    // Counts only releases that succeed, since a busy Holder throws before the count.
    int released = 0;
    bool busy = false;
    void releaseHandle() override
    {
        if (busy)
            throw files::Error(QStringLiteral("文件正在使用：test"));
        ++released;
    }
};

class FilesTest : public ::testing::Test {
protected:
    // Points QELV_HOME at the temporary folder before any layer call, so appPath and dataFolder
    // are derived from it; the old value is kept for TearDown to put back.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        data = dir.path() + QStringLiteral("/Data");
        oldHome = qgetenv("QELV_HOME");
        qputenv("QELV_HOME", dir.path().toUtf8());
    }
    void TearDown() override { qputenv("QELV_HOME", oldHome); }
    // Builds a path in Data with exactly the spelling given; tests pass spellings that differ from
    // the disk's on purpose.
    QString at(const QString& name) const { return data + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    QString data;
    QByteArray oldHome;
};

TEST_F(FilesTest, ProgramAndDataFolderFollowQelvHome)
{
    EXPECT_EQ(files::appPath(), QDir::cleanPath(dir.path()));
    EXPECT_EQ(files::dataFolder(), data);
    EXPECT_EQ(files::dataFile(QStringLiteral("qelvdw.mdb")), at(QStringLiteral("qelvdw.mdb")));
}

TEST_F(FilesTest, NamesThatDifferOnlyInCaseFindTheSameFile)
{
    write(at(QStringLiteral("qelvSetUp.mdb")), "setup");
    write(at(QStringLiteral("QELVKZTMP.MDB")), "kz");
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"qelvSetUp.mdb", "qelvSetUp.mdb"}, {"qelvsetup.mdb", "qelvSetUp.mdb"}, {"QELVSETUP.MDB", "qelvSetUp.mdb"},
        {"qelvkztmp.mdb", "QELVKZTMP.MDB"}, {"QelvKzTmp.Mdb", "QELVKZTMP.MDB"},
    };
    // Each asked spelling must resolve to the one on disk, through resolve and dataFile alike, and
    // share its tracking key, so holders registered under either spelling meet.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const QString asked = QString::fromUtf8(c.asked);
        EXPECT_EQ(files::resolve(at(asked)), at(QString::fromUtf8(c.found)));
        EXPECT_EQ(files::dataFile(asked), at(QString::fromUtf8(c.found)));
        EXPECT_TRUE(files::exists(at(asked)));
        EXPECT_EQ(files::trackingKey(at(asked)), files::trackingKey(at(QString::fromUtf8(c.found))));
    }
    // The folder itself is matched the same way.
    EXPECT_EQ(files::resolve(dir.path() + QStringLiteral("/DATA/QELVSETUP.MDB")), at(QStringLiteral("qelvSetUp.mdb")));
}

TEST_F(FilesTest, AMissingFileKeepsTheSpellingGivenBehindTheFoldersThatExist)
{
    // Nothing by that name exists, so only the folder part is matched: the lowercase data becomes
    // the disk's Data while the file name keeps the spelling given.
    EXPECT_FALSE(files::exists(at(QStringLiteral("qelvdata2003_5.mdb"))));
    EXPECT_EQ(files::resolve(dir.path() + QStringLiteral("/data/qelvData2003_5.mdb")),
              at(QStringLiteral("qelvData2003_5.mdb")));
}

TEST_F(FilesTest, TheExactSpellingWinsWhenTwoFilesDifferOnlyInCase)
{
    write(at(QStringLiteral("a.mdb")), "lower");
    write(at(QStringLiteral("A.mdb")), "upper");
    // With both spellings present the exact one is taken; for any other spelling the first in name
    // order wins, and 'A' (0x41) sorts before 'a' (0x61), so a.MDB gives A.mdb.
    EXPECT_EQ(files::resolve(at(QStringLiteral("A.mdb"))), at(QStringLiteral("A.mdb")));
    EXPECT_EQ(files::resolve(at(QStringLiteral("a.mdb"))), at(QStringLiteral("a.mdb")));
    // Another spelling picks one of them the same way every time: the first in name order.
    EXPECT_EQ(files::resolve(at(QStringLiteral("a.MDB"))), at(QStringLiteral("A.mdb")));
}

TEST_F(FilesTest, CopyOverwritesAndLeavesNoPartialFile)
{
    write(at(QStringLiteral("qelvdwwrwtmp.mdb")), "template");
    write(at(QStringLiteral("qelvdata2003_5.mdb")), "old month");
    // Source and target are both spelled unlike the disk; each is resolved, so the old month is
    // overwritten under its existing lowercase name.
    files::copy(at(QStringLiteral("QELVDWWRWTMP.MDB")), at(QStringLiteral("qelvData2003_5.mdb")));
    EXPECT_EQ(read(at(QStringLiteral("qelvdata2003_5.mdb"))), "template");
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("qelvData2003_5.mdb")))); // the existing spelling was kept
    // Exactly two files remain: no temporary copy and no second spelling of the target.
    EXPECT_EQ(QDir(data).entryList(QDir::Files).size(), 2);
    files::copy(at(QStringLiteral("qelvdwwrwtmp.mdb")), at(QStringLiteral("qelvdata2003_6.mdb")));
    EXPECT_EQ(read(at(QStringLiteral("qelvdata2003_6.mdb"))), "template");
}

TEST_F(FilesTest, FailuresAreReportedInChinese)
{
    // Each failing call must begin its description with the message the layer uses for that case;
    // a missing source gives the same prefix for copy, rename and remove.
    write(at(QStringLiteral("a.mdb")), "a");
    write(at(QStringLiteral("b.mdb")), "b");
    EXPECT_TRUE(filesError([&] {
                    files::copy(at(QStringLiteral("none.mdb")), at(QStringLiteral("x.mdb")));
                }).startsWith(QStringLiteral("文件未找到")));
    EXPECT_TRUE(filesError([&] {
                    files::rename(at(QStringLiteral("none.mdb")), at(QStringLiteral("x.mdb")));
                }).startsWith(QStringLiteral("文件未找到")));
    EXPECT_TRUE(
        filesError([&] { files::remove(at(QStringLiteral("none.mdb"))); }).startsWith(QStringLiteral("文件未找到")));
    // B.MDB collides with b.mdb in another case, so the rename is refused as onto an existing file
    // and both contents stay as they were.
    EXPECT_TRUE(filesError([&] {
                    files::rename(at(QStringLiteral("a.mdb")), at(QStringLiteral("B.MDB")));
                }).startsWith(QStringLiteral("文件已存在")));
    EXPECT_EQ(read(at(QStringLiteral("a.mdb"))), "a");
    EXPECT_EQ(read(at(QStringLiteral("b.mdb"))), "b");
    // Copying a file onto itself under another spelling must fail in some way and leave its
    // content intact.
    EXPECT_NE(filesError([&] { files::copy(at(QStringLiteral("a.mdb")), at(QStringLiteral("A.MDB"))); }),
              QStringLiteral("<no error>"));
    EXPECT_EQ(read(at(QStringLiteral("a.mdb"))), "a");
}

TEST_F(FilesTest, RenameAndRemove)
{
    write(at(QStringLiteral("qelvdw.mdb")), "dw");
    // The upper-case source is resolved to qelvdw.mdb before the rename.
    files::rename(at(QStringLiteral("QELVDW.MDB")), at(QStringLiteral("qelvbbk.mdb")));
    EXPECT_FALSE(files::exists(at(QStringLiteral("qelvdw.mdb"))));
    EXPECT_EQ(read(at(QStringLiteral("qelvbbk.mdb"))), "dw");
    // Only the letter case changes: allowed, the file takes the new spelling.
    files::rename(at(QStringLiteral("qelvbbk.mdb")), at(QStringLiteral("QELVBBK.mdb")));
    // Only the new spelling is listed, so a case-only rename changes the name instead of leaving
    // two entries.
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("QELVBBK.mdb")});
    // The mixed-case spelling is resolved too, and the folder ends empty.
    files::remove(at(QStringLiteral("qelvbbk.MDB")));
    EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
}

TEST_F(FilesTest, WriteFileLeavesExactlyItsBytesAndReadFileGivesThemBack)
{
    write(at(QStringLiteral("Infile.txt")), QByteArray(200, 'x'));
    // The 200-byte file is written through another spelling; the write must cut it to the four new
    // bytes and keep the carriage return untranslated.
    files::writeFile(at(QStringLiteral("INFILE.TXT")), QByteArray("abc\r"));
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("Infile.txt")}) << "the file of any case";
    EXPECT_EQ(read(at(QStringLiteral("Infile.txt"))), QByteArray("abc\r")) << "the longer old content is gone";
    EXPECT_EQ(files::readFile(at(QStringLiteral("infile.txt"))), QByteArray("abc\r"));
    // An empty write still makes the file, and reading it gives an empty array, not an error.
    files::writeFile(at(QStringLiteral("new.txt")), QByteArray());
    EXPECT_EQ(files::readFile(at(QStringLiteral("new.txt"))), QByteArray());
    EXPECT_TRUE(
        filesError([&] { files::readFile(at(QStringLiteral("none.txt"))); }).startsWith(QStringLiteral("文件未找到")));
    // writeFile makes no missing folders, unlike copyNew and writeDurably in the mode test below,
    // so this must throw.
    EXPECT_NE(filesError([&] { files::writeFile(at(QStringLiteral("no/such/folder.txt")), "a"); }),
              QStringLiteral("<no error>"));
}

// A file of several gigabytes, sparse so that it takes no room: only the bytes asked for are read.
TEST_F(FilesTest, ReadFileStartReadsOnlyTheBeginningOfAHugeFile)
{
    const QString huge = at(QStringLiteral("Outfile.txt"));
    write(huge, "\"AB\",1\r\n");
    // 6LL << 30 is 6 GiB; the resize extends the file sparsely, so reading it whole would mean
    // gigabytes.
    ASSERT_TRUE(QFile::resize(huge, 6LL << 30));
    // A limit of 4 gives the quoted first field, "AB" with its quotes, through a different
    // spelling.
    EXPECT_EQ(files::readFileStart(at(QStringLiteral("OUTFILE.TXT")), 4), QByteArray("\"AB\""));
    EXPECT_EQ(files::readFileStart(huge, 0), QByteArray());
    write(at(QStringLiteral("short.txt")), "ab");
    // A limit past the end gives the whole two-byte file without error.
    EXPECT_EQ(files::readFileStart(at(QStringLiteral("short.txt")), 100), QByteArray("ab"));
    EXPECT_TRUE(filesError([&] {
                    files::readFileStart(at(QStringLiteral("none.txt")), 10);
                }).startsWith(QStringLiteral("文件未找到")));
}

TEST_F(FilesTest, ReplaceSwapsTheFileInOneStep)
{
    write(at(QStringLiteral("qelvbbk.mdb")), "compacted");
    write(at(QStringLiteral("qelvdw.mdb")), "original");
    // The mixed-case target resolves to the existing qelvdw.mdb, which takes the source's content
    // while the source's name disappears.
    files::replace(at(QStringLiteral("qelvbbk.mdb")), at(QStringLiteral("QELVDW.mdb")));
    EXPECT_EQ(read(at(QStringLiteral("qelvdw.mdb"))), "compacted");
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("qelvbbk.mdb"))));
}

TEST_F(FilesTest, HoldersLetGoBeforeTheirFileIsCopiedRenamedOrRemoved)
{
    write(at(QStringLiteral("qelvdw.mdb")), "dw");
    Holder source, target, other;
    files::track(at(QStringLiteral("qelvdw.mdb")), &source);
    files::track(at(QStringLiteral("QELVDW.MDB")), &source); // another spelling is the same file: no second entry
    files::track(at(QStringLiteral("copy.mdb")), &target);
    files::track(at(QStringLiteral("other.mdb")), &other);
    // Asked under a third spelling, the count is still 1 because all spellings share one tracking
    // key.
    EXPECT_EQ(files::holderCount(at(QStringLiteral("qelvDW.mdb"))), 1);

    // A copy asks both the source's and the target's holders to let go, even though the target
    // file did not yet exist.
    files::copy(at(QStringLiteral("qelvdw.mdb")), at(QStringLiteral("copy.mdb")));
    EXPECT_EQ(source.released, 1);
    EXPECT_EQ(target.released, 1);
    // Only copy.mdb's holder is asked; moved.mdb had none.
    files::rename(at(QStringLiteral("copy.mdb")), at(QStringLiteral("moved.mdb")));
    EXPECT_EQ(target.released, 2);
    files::remove(at(QStringLiteral("QELVDW.mdb")));
    EXPECT_EQ(source.released, 2);
    // The holder of an unrelated file is never asked.
    EXPECT_EQ(other.released, 0);

    // Each Holder is untracked before it leaves scope, so the registry keeps no pointer to it, and
    // the count then drops to 0.
    files::untrack(at(QStringLiteral("qelvdw.mdb")), &source);
    files::untrack(at(QStringLiteral("copy.mdb")), &target);
    files::untrack(at(QStringLiteral("other.mdb")), &other);
    EXPECT_EQ(files::holderCount(at(QStringLiteral("qelvdw.mdb"))), 0);
}

TEST_F(FilesTest, AHolderThatCannotLetGoStopsTheOperationBeforeAnythingChanges)
{
    write(at(QStringLiteral("qelvdw.mdb")), "dw");
    write(at(QStringLiteral("copy.mdb")), "old copy");
    Holder busy;
    busy.busy = true;
    files::track(at(QStringLiteral("copy.mdb")), &busy);
    // The busy holder throws from releaseHandle, and both copy and remove must pass that error on
    // before touching copy.mdb, whose old content is checked next.
    EXPECT_TRUE(filesError([&] {
                    files::copy(at(QStringLiteral("qelvdw.mdb")), at(QStringLiteral("copy.mdb")));
                }).startsWith(QStringLiteral("文件正在使用")));
    EXPECT_TRUE(
        filesError([&] { files::remove(at(QStringLiteral("copy.mdb"))); }).startsWith(QStringLiteral("文件正在使用")));
    EXPECT_EQ(read(at(QStringLiteral("copy.mdb"))), "old copy");
    // Untracked so the busy Holder leaves no registration behind.
    files::untrack(at(QStringLiteral("copy.mdb")), &busy);
}

TEST_F(FilesTest, AJournalLeftBesideAReplacedFileGoesWithTheOldContent)
{
    // A rollback journal left by an interrupted write would be played back into whatever file next
    // takes the name.
    write(at(QStringLiteral("qelvdwwrwtmp.mdb")), "template");
    write(at(QStringLiteral("qelvdata2003_5.mdb")), "old month");
    write(at(QStringLiteral("qelvdata2003_5.mdb-journal")), "journal of the old month");
    // Both copy and remove are checked: each must take away the target's -journal file.
    files::copy(at(QStringLiteral("qelvdwwrwtmp.mdb")), at(QStringLiteral("qelvdata2003_5.mdb")));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("qelvdata2003_5.mdb-journal"))));

    write(at(QStringLiteral("qelvkz2003.mdb-journal")), "stale");
    write(at(QStringLiteral("qelvkz2003.mdb")), "kz");
    files::remove(at(QStringLiteral("qelvkz2003.mdb")));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("qelvkz2003.mdb-journal"))));
}

// Every change is synced, its folder too, before it returns, and a disk that fails a sync is said,
// naming the file or folder: the operator must not take for done a change that a power cut can undo.
// Where the failed sync comes before the change is made, nothing is changed.
TEST_F(FilesTest, AFailedSyncIsReportedAndAChangeNotYetMadeIsNotMade)
{
    // Each failing path is a function of the case folder, since every case runs in a folder of its
    // own; file(name) builds one for a file named in that folder.
    const auto file = [](const char* name) { return [=](const QString& d) { return d + QLatin1Char('/') + name; }; };
    const auto folderItself = [](const QString& d) { return d; };
    const auto sub = [](const QString& d) { return d + QStringLiteral("/sub"); };
    const QString fileFailed = QStringLiteral("写入文件失败："), folderFailed = QStringLiteral("写入文件夹失败：");
    const struct {
        const char* name;
        std::function<void(const QString& d)> change;
        std::function<QString(const QString& d)> failing; // the path whose sync fails
        QString text;
        const char* left; // the files afterwards
    } cases[] = {
        {"copy: the copy's data", [](const QString& d) { files::copy(d + "/a.mdb", d + "/b.mdb"); },
         file("b.mdb.copying"), fileFailed, "a.mdb=a b.mdb=old"},
        {"copy: the folder", [](const QString& d) { files::copy(d + "/a.mdb", d + "/b.mdb"); }, folderItself,
         folderFailed, "a.mdb=a b.mdb=a"},
        {"copy: the folder after the old journal went",
         [](const QString& d) {
             // With a journal beside b.mdb, the copy removes it first; the expected files show the
             // journal gone but b.mdb still old, so the failing folder sync comes after that
             // removal and before the copy takes the name.
             write(d + "/b.mdb-journal", "journal");
             files::copy(d + "/a.mdb", d + "/b.mdb");
         },
         folderItself, folderFailed, "a.mdb=a b.mdb=old"},
        {"rename: the folder", [](const QString& d) { files::rename(d + "/a.mdb", d + "/c.mdb"); }, folderItself,
         folderFailed, "b.mdb=old c.mdb=a"},
        {"rename: the folder it went to", [](const QString& d) { files::rename(d + "/a.mdb", d + "/sub/a.mdb"); }, sub,
         folderFailed, "b.mdb=old sub/a.mdb=a"},
        {"rename: the folder it left", [](const QString& d) { files::rename(d + "/a.mdb", d + "/sub/a.mdb"); },
         folderItself, folderFailed, "b.mdb=old sub/a.mdb=a"},
        {"replace: the new file's data", [](const QString& d) { files::replace(d + "/a.mdb", d + "/b.mdb"); },
         file("a.mdb"), fileFailed, "a.mdb=a b.mdb=old"},
        {"replace: the folder", [](const QString& d) { files::replace(d + "/a.mdb", d + "/b.mdb"); }, folderItself,
         folderFailed, "b.mdb=a"},
        {"remove: the folder", [](const QString& d) { files::remove(d + "/a.mdb"); }, folderItself, folderFailed,
         "b.mdb=old"},
        {"write: the data", [](const QString& d) { files::writeDurably(d + "/b.mdb", "new"); }, file("b.mdb.writing"),
         fileFailed, "a.mdb=a b.mdb=old"},
        {"write: the folder", [](const QString& d) { files::writeDurably(d + "/b.mdb", "new"); }, folderItself,
         folderFailed, "a.mdb=a b.mdb=new"},
    };
    // Lists every file under the case folder, subfolders included, as sorted relative name=content
    // pairs joined by spaces, e.g. "b.mdb=old sub/a.mdb=a"; a leftover temporary file would show
    // up here.
    const auto left = [](const QString& d) {
        QStringList names;
        for (QDirIterator it(d, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            names << QDir(d).relativeFilePath(path) + QLatin1Char('=') + QString::fromUtf8(read(path));
        }
        names.sort();
        return names.join(QLatin1Char(' '));
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, case1 to case11, with a sub folder for the renames across
        // folders, so no case sees another's files.
        const QString d = data + QStringLiteral("/case%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/sub")));
        write(d + QStringLiteral("/a.mdb"), "a");
        write(d + QStringLiteral("/b.mdb"), "old");
        const QString failing = c.failing(d);
        // The fault hook returns EIO for the one failing path and 0, success, for every other
        // sync.
        files::testing::setSyncFault([&](const QString& path) { return path == failing ? EIO : 0; });
        const QString error = filesError([&] { c.change(d); });
        // Cleared at once, so no later layer call sees the fault.
        files::testing::setSyncFault({});
        // The description must be the file or folder message followed by exactly the path whose
        // sync failed.
        EXPECT_TRUE(error.startsWith(c.text + failing)) << error.toStdString();
        EXPECT_EQ(left(d), QString::fromUtf8(c.left));
    }
}

} // namespace

// Every file the layer makes is the user's alone, and so is every folder it makes, whatever the source's
// mode and however permissive the process's umask; a folder that exists keeps its mode.
TEST_F(FilesTest, WhatTheLayerMakesIsTheUsersAlone)
{
    // A umask of 0 lets through any group or other bits the layer might set, and the source's 0644
    // would show if its mode were copied.
    const mode_t oldMask = ::umask(0);
    const QString source = at(QStringLiteral("template.mdb"));
    write(source, "template");
    ::chmod(QFile::encodeName(source).constData(), 0644);
    const QString existing = at(QStringLiteral("existing.mdb"));
    write(existing, "old");
    ::chmod(QFile::encodeName(existing).constData(), 0644);
    // The test makes this folder itself with 0755, to show that a folder the layer finds is not
    // narrowed.
    const QString shared = dir.path() + QStringLiteral("/shared");
    ::mkdir(QFile::encodeName(shared).constData(), 0755);

    struct Case {
        const char* what;
        QString file;
        std::function<void(const QString&)> make;
    };
    // The new copy and the durable write go to folders that do not exist, so the layer must make
    // the four folders checked below.
    const Case cases[] = {
        {"copy", at(QStringLiteral("month.mdb")), [&](const QString& f) { files::copy(source, f); }},
        {"copy over a file", existing, [&](const QString& f) { files::copy(source, f); }},
        {"new copy", dir.path() + QStringLiteral("/new/Data/qelvSetUp.mdb"),
         [&](const QString& f) { EXPECT_TRUE(files::copyNew(source, f)); }},
        {"written", at(QStringLiteral("Infile.txt")), [](const QString& f) { files::writeFile(f, "record"); }},
        {"written durably", dir.path() + QStringLiteral("/config/Tevrano/paper.json"),
         [](const QString& f) { files::writeDurably(f, "{}"); }},
        {"in a folder that exists", shared + QStringLiteral("/kept.mdb"),
         [&](const QString& f) { files::copy(source, f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(c.file);
        // 0x7777 keeps all of Qt's permission flags, one hex digit each for owner, user, group and
        // other; only read and write for owner and user may remain, that is 0600.
        EXPECT_EQ(QFileInfo(c.file).permissions() & 0x7777,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    ::umask(oldMask);
    // Every folder the layer made must be 0700.
    for (const char* folder : {"/new", "/new/Data", "/config", "/config/Tevrano"}) {
        const QFileInfo made(dir.path() + QString::fromLatin1(folder));
        EXPECT_EQ(made.permissions() & 0x7777,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                      QFile::ExeUser)
            << folder;
    }
    // The folder that already existed still has its 0755.
    EXPECT_EQ(QFileInfo(shared).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                  QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(read(source), QByteArray("template"));
    // Making the copies must not have narrowed the source's 0644.
    EXPECT_EQ(QFileInfo(source).permissions() & QFile::ReadOther, QFile::ReadOther) << "the source is not changed";
}

TEST_F(FilesTest, ANewCopyLeavesAFileThatExistsInAnyLetterCaseAlone)
{
    const QString source = dir.path() + QStringLiteral("/shipped.mdb");
    write(source, "shipped");
    write(at(QStringLiteral("QELVSETUP.MDB")), "the operator's");
    // copyNew returns false because QELVSETUP.MDB already exists in another case, and leaves that
    // file untouched.
    EXPECT_FALSE(files::copyNew(source, at(QStringLiteral("qelvSetUp.mdb"))));
    EXPECT_EQ(read(at(QStringLiteral("QELVSETUP.MDB"))), QByteArray("the operator's"));
    // Hidden files are listed too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("QELVSETUP.MDB")});
    EXPECT_TRUE(files::copyNew(source, at(QStringLiteral("qelvdw.mdb"))));
    EXPECT_EQ(read(at(QStringLiteral("qelvdw.mdb"))), QByteArray("shipped"));
    // A missing source throws rather than returning false, and the whole description is the
    // not-found prefix followed by the path asked.
    EXPECT_EQ(filesError([&] { files::copyNew(dir.path() + QStringLiteral("/none.mdb"), at(QStringLiteral("x"))); }),
              QStringLiteral("文件未找到：%1").arg(dir.path() + QStringLiteral("/none.mdb")));
}

namespace {

// Mode bits, owner and group of a path, compared as one value so that a mismatch prints all three
// through the operator<< below.
struct Made {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const Made&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Made& m)
{
    // Prints the mode in octal with a leading 0, e.g. 0600, then goes back to decimal for the ids.
    return out << std::oct << "0" << m.mode << std::dec << " owner " << m.owner << " group " << m.group;
}

// Returns all zeros when stat fails, so a lock file that was never made matches none of the
// expected values.
Made madeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

} // namespace

// A lock file the layer makes may be written by whoever may write the file it guards, so that another
// operator's copy on a shared folder can take it: it takes that file's group and the read and write bits
// of its group and others, whatever the umask, and, made by root, its owner. Beside a private file, or
// one not there yet, it is the user's alone. A lock file that exists keeps its mode.
TEST_F(FilesTest, ANewLockFileMayBeWrittenByWhoeverMayWriteTheFileItGuards)
{
    const mode_t oldMask = ::umask(022); // the usual one, which takes the group's write away
    // Root gives a file to anyone; another user keeps it, in a group of its own.
    const bool root = ::geteuid() == 0;
    // As root both ids are 65534, so a lock left owned by root would not match; for any other
    // user, chown to their own ids succeeds.
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    const struct {
        const char* what;
        mode_t data; // 0: no file
        Made lock;
    } cases[] = {
        {"a private file", 0600, {0600, owner, group}},
        {"a file its group may write", 0660, {0660, owner, group}},
        {"a file its group may read", 0640, {0640, owner, group}},
        {"a file everyone may write", 0666, {0666, owner, group}},
        {"a file its owner may only read", 0400, {0600, owner, group}},
        {"a file not there yet", 0, {0600, ::geteuid(), ::getegid()}},
    };
    // The layer makes a lock beside a file in three ways: tracking a holder and an ExclusiveUse
    // both make .name.lock, and a WorkLock makes .name.work.lock.
    const struct {
        const char* what;
        const char* suffix;
        std::function<void(const QString&)> take;
    } locks[] = {
        {"the mark of a holder", ".lock",
         [](const QString& f) {
             // Tracking alone must make the lock; untracking at once keeps the stack Holder out of
             // the registry.
             Holder h;
             files::track(f, &h);
             files::untrack(f, &h);
         }},
        {"the mark of a change", ".lock", [](const QString& f) { const files::ExclusiveUse changing(f); }},
        {"a work's lock", ".work.lock", [](const QString& f) { const files::WorkLock work(f, QStringLiteral("生成")); }},
    };
    // n runs across both loops, so each of the 18 pairs of lock and case gets its own data file,
    // f1.mdb to f18.mdb.
    int n = 0;
    for (const auto& l : locks) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(l.what) + " beside " + c.what);
            const QString name = QStringLiteral("f%1.mdb").arg(++n);
            // A mode of 0 leaves the data file unmade, and the lock must then be 0600 with the
            // process's own ids.
            if (c.data) {
                write(at(name), "data");
                ASSERT_EQ(::chown(QFile::encodeName(at(name)).constData(), owner, group), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(at(name)).constData(), c.data), 0);
            }
            l.take(at(name));
            // For example, f2.mdb is a 0660 file whose holder lock .f2.mdb.lock must be 0660,
            // although umask 022 would clear the group's write bit.
            EXPECT_EQ(madeOf(at(QStringLiteral(".") + name + QString::fromLatin1(l.suffix))), c.lock);
        }
    }
    // One that is there is left as it is.
    write(at(QStringLiteral("kept.mdb")), "data");
    ::chmod(QFile::encodeName(at(QStringLiteral("kept.mdb"))).constData(), 0660);
    // An existing 0644 lock beside a 0660 file must not be widened by a new ExclusiveUse.
    write(at(QStringLiteral(".kept.mdb.lock")), "");
    ::chmod(QFile::encodeName(at(QStringLiteral(".kept.mdb.lock"))).constData(), 0644);
    { const files::ExclusiveUse changing(at(QStringLiteral("kept.mdb"))); }
    EXPECT_EQ(madeOf(at(QStringLiteral(".kept.mdb.lock"))).mode, mode_t(0644));
    ::umask(oldMask);
}
