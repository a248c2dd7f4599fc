// Marks of use shared with other processes, and the wait for a file another process holds.
//
// A process marks each file it uses with a lock on a small hidden file beside it (".<name>.lock", the
// name lower-cased so that every spelling of the file meets on one lock): shared while the process
// tracks a holder of the file, exclusive while it changes the file. A change is refused while another
// process has any lock, and a holder waits while another process changes the file.
//
// Why a file beside the database and open-file-description locks (F_OFD_SETLK):
// - A compaction or a copy gives the name a new file by renaming over it; a lock taken on the old
//   file would protect nothing from then on. The lock file stays put while the database is replaced.
// - SQLite takes classic POSIX record locks on the database file, which belong to the process: closing
//   any descriptor of a file drops all of the process's locks on that file, and SQLite closes and
//   reopens descriptors as the layer lets go of handles. OFD locks belong to the one open descriptor
//   that took them, so nothing else the process opens or closes can drop them. They also go with the
//   process, so a killed program leaves no stale mark (only the empty lock file, which is harmless).
// - Unlike flock, fcntl changes a lock between shared and exclusive in one step: a refused change
//   keeps the shared lock the process had.
// Lock files are never deleted: one deleted while another process opens it would split the processes
// between two lock files.
//
// A lock keeps other copies out only where they take it too, so a lock file is made writable for every
// account that may write the file it guards (an office's folder shared through a group). A copy that
// cannot take a lock that keeps others from what it is about to do (a work, a change of the file, or,
// where it may write the file, its use of it) does not do it: going on would let a second copy in.
#include "platform/files/registry.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

constexpr int markRetryMs = 20;

enum class LockResult { Locked, Busy, Unsupported };

QString lockFileOf(const QString& path)
{
    const QFileInfo info(resolve(path));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName().toLower() + QStringLiteral(".lock");
}

LockResult setLock(int fd, short type)
{
    struct flock fl { };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? LockResult::Busy : LockResult::Unsupported;
    }
    return LockResult::Locked;
}

[[noreturn]] void failInUse(const QString& path)
{
    throw Error(QStringLiteral("文件正在使用：%1").arg(resolve(path)));
}

// The lock file could not be opened or locked (errno `error`), so what it keeps out would not be kept
// out: `refused` says what does not happen. Most often the file is another account's, left by an
// earlier version at the mode its umask gave it.
[[noreturn]] void failUnlockable(const QString& lockFile, int error, const QString& refused)
{
    QString text = QStringLiteral("无法使用锁文件 %1（%2），%3。").arg(lockFile, systemReason(error), refused);
    if (error == EACCES || error == EPERM)
        text += QStringLiteral("请让管理员允许本用户读写这个文件后再试。");
    throw Error(text);
}

// Forgets a file's entry when a mark was not taken and the process uses the file no other way.
void dropUnused(Registry& r, const QString& key)
{
    const auto it = r.entries.find(key);
    if (it != r.entries.end() && it->second.unused()) {
        it->second.closeLock();
        r.entries.erase(it);
    }
}

// Whether the process may write the file: change it in place, with a journal beside it.
bool mayWrite(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A new lock file, open for writing: it takes the group of the file it guards and the read and write
// bits of that file's group and others, whatever the umask, so that whoever may write that file may
// take its locks; made by root, it takes the file's owner too. Beside a private file, or one not there
// yet, it is the user's alone. Where the process cannot give it that group, the group's bits would be
// another group's, and are left out. Fails with EEXIST when the lock file is there.
int createLock(const QByteArray& name, const QString& guarded)
{
    struct stat target { };
    const bool known = ::stat(QFile::encodeName(guarded).constData(), &target) == 0;
    mode_t mode = privateFileMode | (known ? target.st_mode & 0066 : 0);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return fd;
    struct stat made { };
    if (known && ::fstat(fd, &made) == 0 && (made.st_uid != target.st_uid || made.st_gid != target.st_gid) &&
        ::fchown(fd, target.st_uid, target.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0)
        mode &= ~mode_t(0070);
    ::fchmod(fd, mode);
    return fd;
}

std::function<void(const QString&)>& waitNotice()
{
    static std::function<void(const QString&)> notice;
    return notice;
}

} // namespace

// The lock file, made when missing. Where the process may only read it (a read-only folder, a lock file
// another user made) it is opened for reading, which allows a shared lock and no more.
void Entry::openLock(const QString& lockFile, const QString& guarded)
{
    if (lockFd >= 0)
        return;
    const QByteArray name = QFile::encodeName(lockFile);
    lockFd = createLock(name, guarded);
    if (lockFd < 0 && errno == EEXIST)
        lockFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    lockWritable = lockFd >= 0;
    lockError = lockWritable ? 0 : errno;
    if (lockFd < 0) {
        lockFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (lockFd < 0)
            lockError = errno;
    }
}

void Entry::closeLock()
{
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
}

// The shared mark of a file the process starts to use; waits while another process changes it.
void markShared(Entry& e, const QString& path)
{
    const QString file = resolve(path);
    const QString lockFile = lockFileOf(file);
    e.openLock(lockFile, file);
    if (e.lockFd < 0) {
        // Where the process may only read the file (a read-only folder), the mark is for the others'
        // sake: the file goes unmarked rather than unusable. Where it may write the file, another copy
        // could replace the file under its writes.
        if (mayWrite(file))
            failUnlockable(lockFile, e.lockError,
                           QStringLiteral("不能确保另一个程序不会在本程序使用 %1 时替换它，所以没有打开它").arg(file));
        return;
    }
    // Where the file system takes no locks at all, the file goes unmarked: no copy's change of it can
    // take its mark either.
    for (int waited = 0;; waited += markRetryMs) {
        if (setLock(e.lockFd, F_RDLCK) != LockResult::Busy)
            return;
        if (waited == 0)
            noticeWait(resolve(path));
        if (waited >= otherProcessWaitMs) {
            e.closeLock();
            failInUse(path);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(markRetryMs));
    }
}

void setWaitNotice(std::function<void(const QString& path)> notice)
{
    waitNotice() = std::move(notice);
}

void noticeWait(const QString& path)
{
    if (const auto& notice = waitNotice())
        notice(path);
}

ExclusiveUse::ExclusiveUse(const QString& path)
    : key_(trackingKey(path))
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    Entry& e = r.entries[key_];
    if (e.changing == 0) {
        const QString file = resolve(path);
        const QString lockFile = lockFileOf(file);
        e.openLock(lockFile, file);
        // Only an exclusive lock keeps every other copy out, those about to open the file as well as
        // those changing it, and only a lock file the process may write takes one.
        int unlockable = e.lockWritable ? 0 : e.lockError;
        if (unlockable == 0) {
            const LockResult result = setLock(e.lockFd, F_WRLCK);
            if (result == LockResult::Busy) {
                dropUnused(r, key_);
                failInUse(path);
            }
            if (result == LockResult::Unsupported)
                unlockable = errno;
        }
        if (unlockable != 0) {
            dropUnused(r, key_);
            failUnlockable(lockFile, unlockable,
                           QStringLiteral("不能确保另一个程序没有在使用 %1，所以没有改动它").arg(file));
        }
    }
    ++e.changing;
}

ExclusiveUse::~ExclusiveUse()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.entries.find(key_);
    if (it == r.entries.end())
        return;
    Entry& e = it->second;
    if (--e.changing > 0)
        return;
    if (e.unused()) {
        e.closeLock();
        r.entries.erase(it);
    } else if (e.lockFd >= 0) {
        setLock(e.lockFd, F_RDLCK); // back to the shared mark of the holders, in one step
    }
}

namespace {

// The name the lock of a work on `path` is kept under: beside the file, apart from its marks of use.
QString workPath(const QString& path)
{
    return resolve(path) + QStringLiteral(".work");
}

// What the holder of a work lock wrote into it; empty when it wrote nothing (yet).
QString workDescription(int fd)
{
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? QString::fromUtf8(buffer, static_cast<qsizetype>(n)).trimmed() : QString();
}

WorkWaitNotice& workWaitNotice()
{
    static WorkWaitNotice notice;
    return notice;
}

// One wait for a work another process holds, told to the work-wait notice: each try while it lasts,
// and its end when this goes.
class WorkWait {
public:
    WorkWait() = default;
    WorkWait(const WorkWait&) = delete;
    WorkWait& operator=(const WorkWait&) = delete;
    ~WorkWait()
    {
        if (told_ && workWaitNotice().over)
            workWaitNotice().over();
    }

    // Waits one step before the next try. The notice, when there is one, is told whose work it is and
    // runs with the registry let go of, since it may let the event loop run meanwhile; it starts no
    // work of its own, so the entry of this one stays as it is.
    void step(std::unique_lock<std::mutex>& registryLock, int lockFd)
    {
        if (!workWaitNotice().waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(markRetryMs));
            return;
        }
        const QString other = workDescription(lockFd);
        registryLock.unlock();
        told_ = true;
        workWaitNotice().waiting(other);
        std::this_thread::sleep_for(std::chrono::milliseconds(markRetryMs));
        registryLock.lock();
    }

private:
    bool told_ = false;
};

void writeDescription(int fd, const QString& description)
{
    const QByteArray bytes = description.toUtf8();
    // A description that cannot be written only leaves the other copy's message without it.
    if (::ftruncate(fd, 0) != 0 || bytes.isEmpty())
        return;
    if (::pwrite(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0) < 0)
        return;
}

} // namespace

WorkWaitNotice setWorkWaitNotice(WorkWaitNotice notice)
{
    return std::exchange(workWaitNotice(), std::move(notice));
}

WorkLock::WorkLock(const QString& path, const QString& description)
    : key_(trackingKey(workPath(path)))
{
    const QString lockPath = workPath(path);
    Registry& r = registry();
    WorkWait wait; // its end told once the registry is let go of
    std::unique_lock<std::mutex> guard(r.lock);
    Entry& e = r.entries[key_];
    if (e.changing == 0) {
        const QString lockFile = lockFileOf(lockPath);
        e.openLock(lockFile, resolve(path));
        // Without a lock file that can be written and locked there is nothing to keep another copy
        // out with: the work does not begin.
        int unlockable = e.lockWritable ? 0 : e.lockError;
        for (int waited = 0; unlockable == 0; waited += markRetryMs) {
            const LockResult result = setLock(e.lockFd, F_WRLCK);
            if (result == LockResult::Locked)
                break;
            if (result == LockResult::Unsupported) {
                unlockable = errno;
                break;
            }
            if (waited == 0)
                noticeWait(resolve(path));
            if (waited >= otherProcessWaitMs) {
                const QString other = workDescription(e.lockFd);
                dropUnused(r, key_);
                throw WorkBusy(
                    other.isEmpty()
                        ? QStringLiteral("另一个程序正在做同样的工作（%1），请等它完成后再试。").arg(resolve(path))
                        : QStringLiteral("另一个程序正在%1，请等它完成后再试。").arg(other));
            }
            wait.step(guard, e.lockFd);
        }
        if (unlockable != 0) {
            dropUnused(r, key_);
            failUnlockable(lockFile, unlockable,
                           QStringLiteral("不能确保另一个程序没有在同时做这项工作，所以没有开始"));
        }
        writeDescription(e.lockFd, description);
    }
    ++e.changing;
}

WorkLock::~WorkLock()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.entries.find(key_);
    if (it == r.entries.end())
        return;
    Entry& e = it->second;
    if (--e.changing > 0)
        return;
    // The description goes first, so that no copy names a work that has ended.
    if (e.lockFd >= 0 && e.lockWritable)
        writeDescription(e.lockFd, QString());
    e.closeLock();
    r.entries.erase(it);
}

} // namespace files
