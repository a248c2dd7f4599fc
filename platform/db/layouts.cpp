#include "platform/db/layouts.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/files/files.h"

#include <QFileInfo>
#include <atomic>

namespace db {

namespace {

std::atomic<const Layouts*> given{nullptr};

QString newerText(const QString& path, int version, int today)
{
    return QStringLiteral("数据文件“%1”的格式是第 %2 版，本程序只认识到第 %3 版：它是较新版本的程序做的。"
                          "本程序不使用它，也没有改动它；请用较新版本的程序打开。")
        .arg(path)
        .arg(version)
        .arg(today);
}

// The version a database file states, read from its header as it is on disk (SQLite keeps
// user_version there, big-endian, at byte 60), without opening it: nothing is written, not even a
// journal played back. None for a file that is no database or cannot be read.
std::optional<int> statedVersion(const QString& path)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    QByteArray header;
    try {
        header = files::readFileStart(path, 64);
    } catch (const files::Error&) {
        return std::nullopt;
    }
    if (header.size() < 64 || !header.startsWith(magic))
        return std::nullopt;
    const auto byte = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(header[i])); };
    return static_cast<qint32>(byte(60) << 24 | byte(61) << 16 | byte(62) << 8 | byte(63));
}

// For the files layer: a data file of a newer layout is neither copied nor replaced, renamed or removed.
QString newerRefusal(const QString& path)
{
    const std::optional<int> today = currentLayout(path);
    if (!today)
        return QString();
    const std::optional<int> version = statedVersion(path);
    return version && *version > *today ? newerText(path, *version, *today) : QString();
}

} // namespace

void useLayouts(const Layouts* layouts)
{
    given.store(layouts);
    files::setChangeRefusal(layouts ? std::function<QString(const QString&)>(newerRefusal) : nullptr);
}

std::optional<int> currentLayout(const QString& path)
{
    const Layouts* layouts = given.load();
    if (!layouts)
        return std::nullopt;
    return layouts->current(QFileInfo(path).fileName());
}

void refuseNewer(const QString& path, int version, int today)
{
    if (version > today)
        throw Error(newerText(path, version, today));
}

void bringUp(const QString& path, int today)
{
    const Layouts* layouts = given.load();
    if (!layouts)
        return;
    Connection file;
    file.openPath(path, Layout::AsItIs);
    bool newer = false;
    try {
        const int before = file.scalar(QStringLiteral("PRAGMA user_version")).toInt();
        if (before < today)
            for (const Layouts::Companion& c : layouts->companions(path, before)) {
                if (!QFileInfo::exists(c.path))
                    continue;
                // Brought up, or refused, on a connection of its own first: attached here, it is not
                // checked again.
                Connection{}.openPath(c.path);
                file.attachPath(c.path, c.schema);
            }
        // Another copy of the program may bring the file up meanwhile: the version is read again
        // once the file is the transaction's to write.
        Transaction steps(file);
        const int version = file.scalar(QStringLiteral("PRAGMA user_version")).toInt();
        if (version > today) {
            newer = true;
            refuseNewer(path, version, today);
        }
        if (version == today)
            return;
        layouts->upgrade(file, version);
        file.execute(QStringLiteral("PRAGMA user_version = %1").arg(today));
        steps.commit();
    } catch (const platform::Error& e) {
        if (newer)
            throw;
        throw Error(QStringLiteral("数据文件“%1”无法更新为本程序的格式（第 %2 版），文件未改变：%3")
                        .arg(path)
                        .arg(today)
                        .arg(e.description()));
    }
}

} // namespace db
