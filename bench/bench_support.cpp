/*
 * Sets up an isolated program folder for the benchmarks and prints their figures. The constructor
 * copies the shipped Data files into a temporary folder and points QELV_HOME and XDG_CONFIG_HOME
 * at it. Helpers copy the settings file, save one setting, pick a repetition count and take
 * medians. The print functions write one flushed line per figure.
 */
#include "bench_support.h"

#include "platform/settings/settings.h"
#include "qelv/domain/data_layouts.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <string>

namespace bench {

// dir_ is already constructed when the body runs, so its path is ready for the environment and the
// copies.
ProgramFolder::ProgramFolder()
{
    // The program's files are checked as the program opens them.
    dataLayouts::install();
    qputenv("QELV_HOME", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
    const QDir from(QStringLiteral(QELV_SHIPPED_DIR "/Data"));
    const QString to = dir_.path() + QStringLiteral("/Data");
    QDir().mkpath(to);
    const QStringList names = from.entryList(QDir::Files);
    // ready_ starts false if the temporary folder is invalid or nothing is shipped, and the && in
    // the loop keeps any failed copy sticky.
    ready_ = dir_.isValid() && !names.isEmpty();
    for (const QString& name : names)
        ready_ = ready_ && QFile::copy(from.filePath(name), to + QLatin1Char('/') + name);
    if (!ready_)
        std::fprintf(stderr, "the shipped files are missing under %s\n", QELV_SHIPPED_DIR);
}

QString settingsCopy()
{
    const QString folder = settings::folder(QString::fromUtf8(settings::appName));
    const QString program = folder + QLatin1Char('/') + QString::fromUtf8(settings::appName) + QStringLiteral(".ini");
    const QString copy = folder + QStringLiteral("/bare.ini");
    QDir().mkpath(folder);
    // QFile::copy will not overwrite an existing file, so a stale copy must go first.
    QFile::remove(copy);
    // If the program has no settings file yet, an empty one is created so callers always get a
    // file.
    if (!QFile::copy(program, copy)) {
        QFile empty(copy);
        empty.open(QIODevice::WriteOnly);
    }
    return copy;
}

void saveSetting(const QString& file, const QString& key, const QString& value)
{
    QSettings store(file, QSettings::IniFormat);
    store.beginGroup(QString::fromUtf8(settings::section));
    store.setValue(key, value);
    store.endGroup();
    // sync writes to disk inside the timed step rather than at destruction.
    store.sync();
}

int repetitions(int fallback)
{
    // This reads 0 when the variable is unset or not a number, which selects the fallback.
    const int asked = qEnvironmentVariableIntValue("QELV_BENCH_REPETITIONS");
    return asked > 0 ? asked : fallback;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // For example, {3,1,2} gives 2 and {4,1,3,2} gives (2+3)/2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printRatio(const char* name, double oursMs, double baseMs, const char* target)
{
    std::printf("bench %s ours_ms=%.3f base_ms=%.3f ratio=%.2f target=%s\n", name, oursMs, baseMs,
                baseMs > 0 ? oursMs / baseMs : 0.0, target);
    std::fflush(stdout);
}

void printGrowth(const char* name, double at4000Ms, double at1500Ms)
{
    const std::string growth = std::string(name) + "_growth";
    // For example, 8 ms at 4,000 and 3 ms at 1,500 print ratio=2.67.
    printRatio(growth.c_str(), at4000Ms, at1500Ms, "3.0");
}

void printGrowthBeside(const char* name, double oursGrowth, double bareGrowth, double target)
{
    const std::string growth = std::string(name) + "_growth";
    std::printf("bench %s ours_ms=%.3f base_ms=%.3f ratio=%.2f target=%.1f\n", growth.c_str(), oursGrowth, bareGrowth,
                bareGrowth > 0 ? oursGrowth / bareGrowth : 0.0, target);
    std::fflush(stdout);
}

void printLimit(const char* name, double oursMs, double limitMs)
{
    if (limitMs > 0)
        std::printf("bench %s ours_ms=%.3f limit_ms=%.1f\n", name, oursMs, limitMs);
    else
        std::printf("bench %s ours_ms=%.3f limit_ms=-\n", name, oursMs);
    std::fflush(stdout);
}

} // namespace bench
