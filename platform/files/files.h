#pragma once
// Files of the program folder and its data folder. Names are matched without regard to letter case,
// because the program spells one file several ways ("qelvSetUp.mdb", "qelvsetup.mdb"). A file that
// something holds open (a database connection) is let go of before it is copied, renamed or deleted:
// on Linux a file can be replaced under an open handle and the writes through it are then lost. For
// the same reason a file that another process uses is never replaced, renamed or deleted.
#include "platform/error/error.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace files {

class Error : public platform::Error {
public:
    using platform::Error::Error;
};

// The program folder: $QELV_HOME when set, else the folder of the executable.
QString appPath();
// <program folder>/Data
QString dataFolder();
// <program folder>/Data/<name>, the name resolved without regard to case.
QString dataFile(const QString& name);

// The existing file whose path matches `path` without regard to the case of each component, else
// `path` itself (so a file about to be created keeps the spelling given). The result is absolute and
// clean; folders on the way that exist are given in their own spelling. When two entries differ only
// in case, the exact spelling wins, else the first in name order.
QString resolve(const QString& path);
// Whether a file or folder of that path exists, names matched without regard to case.
bool exists(const QString& path);
// Whether that path is a file (not a folder) the user may run, names matched without regard to case.
bool isExecutableFile(const QString& path);

// Every file the layer makes (a copy, a file written) can be read and written by the user alone, and
// every folder it makes opened by the user alone: the data files hold the county's accounts and the
// operators' passwords. A folder that exists keeps its mode. The lock files beside the files (below)
// are the exception: one may be read and written by whoever may read and write the file it guards.
inline constexpr unsigned privateFileMode = 0600;
inline constexpr unsigned privateFolderMode = 0700;

// Makes the folder and those on its way that are missing; fails when one cannot be made.
void makeFolders(const QString& path);
// Copies the file to a name where no file exists yet (in any letter case), making the folders on its
// way: true when it copied, false when a file of that name was there and was left alone. For a
// program folder being filled with the shipped files. The copy is complete or absent, as with copy().
bool copyNew(const QString& from, const QString& to);

// Copy, overwriting the destination (FileCopy). Rename fails when the new name exists ("文件已存在");
// a rename that changes only the letter case is allowed. Remove fails when the file does not exist
// ("文件未找到"). All of them first let go of the handles held on the files concerned, and fail with
// "文件正在使用" when a holder cannot let go now (a connection in the middle of a transaction) or
// another process uses the file changed (the destination of a copy, either name of a rename or a
// replace, the file removed). Copying from a file that another process uses is allowed.
// A copy is written beside the destination and renamed over it, so the destination is never half a
// file. Each of them has its result on disk (synced, its folder too) before it returns, so that it
// lasts through a power cut; a sync that fails is an error ("写入文件失败", "写入文件夹失败"), the
// change then possibly made but not safe on disk.
void copy(const QString& from, const QString& to);
void rename(const QString& from, const QString& to);
void remove(const QString& path);
// The whole content of a file; fails when it does not exist ("文件未找到") or cannot be read.
QByteArray readFile(const QString& path);
// At most the first `maxBytes` bytes of a file, however large it is: for a file another program writes,
// which may be anything. Fails as readFile() does.
QByteArray readFileStart(const QString& path, qint64 maxBytes);
// Makes the file hold exactly these bytes, created when missing: a longer earlier content is cut off.
// Meant for the small exchange files of other programs, not for the database files.
void writeFile(const QString& path, const QByteArray& bytes);
// Makes the file hold exactly these bytes in one step, on disk before it returns: the file is the old
// content or the new, also after a crash or a power cut. For small records that must outlive the
// program (what it changed on a printer); the folder is made when missing.
void writeDurably(const QString& path, const QByteArray& bytes);
// Renames `from` over `to`, replacing it in one step (the destination is the old file or the new one,
// never neither); the data of `from` is on disk before the name changes.
void replace(const QString& from, const QString& to);

// Files that are not the program's to change: copy, copyNew, rename, replace and remove refuse, before
// they touch anything, to copy from such a file, copy or rename over it, rename or remove it. Asked
// with a file's path, `refusal` gives why the file must be left as it is, or an empty text. The
// database layer gives one (see platform/db/layouts.h): a data file of a newer layout than the program
// knows belongs to a later version of the program, which still needs it as it is, and a copy of it
// would be such a file too. None by default.
void setChangeRefusal(std::function<QString(const QString& path)> refusal);
// Throws files::Error with the refusal's text when the file, if there, is not the program's to change.
// The changes above ask it themselves; a caller asks it first where it would otherwise ask the operator
// about a change that cannot be made.
void refuseChange(const QString& path);

// Something that keeps a file open and can close it on request (the database layer's connections).
class HandleHolder {
public:
    virtual ~HandleHolder() = default;
    // Close the OS handle now; the holder may reopen it on its next use. Throws files::Error
    // ("文件正在使用：...") when it cannot let go now (a transaction or statement in progress).
    virtual void releaseHandle() = 0;
};
// Registers a holder for a file; the path is canonicalised, so spellings that differ in case agree.
// The first holder of a file also marks it in use for other processes, waiting a few seconds while
// another process is in the middle of changing it, and then failing with "文件正在使用：...". The
// mark lasts until the last holder is untracked, whether or not a handle is open meanwhile. A file the
// process may write but whose mark it cannot take (a lock file it can neither make nor read) is not
// tracked: files::Error names the lock file. One it may only read goes unmarked.
void track(const QString& path, HandleHolder* holder);
void untrack(const QString& path, HandleHolder* holder);
// Asks every holder of the file to close its handle.
void releaseHandles(const QString& path);
// How many holders the file has (open connections, whether or not they hold a handle right now).
int holderCount(const QString& path);
// The key under which a file is tracked: its resolved absolute path, lower-cased.
QString trackingKey(const QString& path);

// How long the program waits for a file that another process holds before it says "文件正在使用": the
// same whether the other process changes the file (its mark, above) or writes to it through SQLite
// (SQLite's own lock on it, which the database layer waits for).
inline constexpr int otherProcessWaitMs = 5000;
// Called with the file's path when the program begins to wait for a file that another process holds,
// before the wait; the wait's time runs from its return. None by default. For the GUI thread; it is
// called from inside the layers' waits, so it must not throw nor ask anything of them.
void setWaitNotice(std::function<void(const QString& path)> notice);
// Tells the notice, if one is set, that a wait for the file begins.
void noticeWait(const QString& path);

// Keeps other processes away from a file for as long as it lives: taken before a file is replaced,
// renamed or deleted (copy, rename, replace and remove take it themselves; a compaction holds it for
// its whole run). Throws files::Error ("文件正在使用：...") when another process uses the file: has a
// connection on it or is changing it. The process's own holders are not affected; they are asked to
// let go as before. Nested uses of one file in the process are allowed. Throws files::Error naming the
// lock file when the process cannot write it or lock it (another account's lock file), as then it could
// not keep other processes out.
class ExclusiveUse {
public:
    explicit ExclusiveUse(const QString& path);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    QString key_;
};

// A piece of work that two copies of the program on one folder must not do at the same time (a month's
// generation run, which takes the month's earlier run out before it writes its own; the exchange with
// the bank's password program through its fixed files). Held for as long as it lives, through an
// exclusive lock on a hidden file of its own beside `path` (".<name>.work.lock"), apart from the marks
// of use of `path` itself, which every reader takes. The lock goes with the process, so a killed copy
// leaves none. While held, the lock file names the work, so that another copy can say whose it is.
// Nested uses in one process are allowed: the work is the process's.
class WorkLock {
public:
    // Takes the work, described for the operator of another copy ("生成 2003年05月的发票（操作员 张三）").
    // While another process holds it, waits as for a file another process holds (announced through the
    // wait notice, at most otherProcessWaitMs), then throws WorkBusy naming the other's work. Where the
    // lock file cannot be written or locked (another account's), throws files::Error naming it: the
    // work would not keep another copy out.
    WorkLock(const QString& path, const QString& description);
    ~WorkLock();
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

private:
    QString key_;
};

// What the screen is told of a wait for a work another copy of the program holds (WorkLock), for as
// long as the wait lasts: `waiting` at its first try and again at each try after (about every 20 ms),
// with the other copy's description of its work ("生成 2003年05月的发票（操作员 张三）"; empty while that
// copy has written none), and `over` once the wait ends, the work taken or refused. None by default.
// For the GUI thread. Both are called without the layer's own lock held, so `waiting` may let the
// event loop run (it must not start a work itself); neither may throw.
struct WorkWaitNotice {
    std::function<void(const QString& otherWork)> waiting;
    std::function<void()> over;
};
// Sets the notice; returns the one it replaces, for the caller to put back.
WorkWaitNotice setWorkWaitNotice(WorkWaitNotice notice);

// The work another copy of the program is doing, which it did not finish within the wait.
class WorkBusy : public Error {
public:
    using Error::Error;
};

namespace testing {

// Makes the layer's syncs fail as a failing disk would: before each sync of a file or of a folder the
// layer asks `fault` with its path, and a non-zero errno value it gives is that sync's failure. An
// empty function, the default, lets every sync run.
void setSyncFault(std::function<int(const QString& path)> fault);

} // namespace testing

} // namespace files
