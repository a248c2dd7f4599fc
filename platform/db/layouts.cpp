#include "platform/db/layouts.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"

#include <QFileInfo>
#include <atomic>

namespace db {

namespace {

std::atomic<const Layouts*> given{nullptr};

} // namespace

void useLayouts(const Layouts* layouts)
{
    given.store(layouts);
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
        throw Error(QStringLiteral("数据文件“%1”的格式是第 %2 版，本程序只认识到第 %3 版：它是较新版本的程序做的。"
                                   "本程序不使用它，也没有改动它；请用较新版本的程序打开。")
                        .arg(path)
                        .arg(version)
                        .arg(today));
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
