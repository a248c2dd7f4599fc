// The sample county's PDF printer (scripts/demo-printer): a private scheduler whose default printer
// writes each job, as the program sends it, into a PDF file of its own in the folder; stopped, it is gone.
// Copies of the program on one folder share it, and it runs until the last of them ends.
#include "tests/fixtures/file_notice.h"
#include "tests/fixtures/program_folder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString script()
{
    return QStringLiteral(QELV_SOURCE_DIR "/scripts/demo-printer");
}

// Whether the process runs: gone, or ended and waiting to be reaped by whoever adopted it, it has no
// command line.
bool runs(const QString& pid)
{
    return !fixtures::bytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).isEmpty();
}

// Sends a PDF file to the scheduler's default printer as a job of its own, `jobs` times.
void print(const QString& server, const QString& pdf, int jobs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), server);
    for (int job = 0; job < jobs; ++job) {
        QProcess lp;
        lp.setProcessEnvironment(env);
        lp.start(QStringLiteral("lp"), {pdf});
        ASSERT_TRUE(lp.waitForFinished(30000));
        EXPECT_EQ(lp.exitCode(), 0) << lp.readAllStandardError().toStdString();
    }
}

// The printouts in the folder once there are `count` of them (fewer if they never come within the
// limit): the folder is read again at each change the file system reports in it.
QStringList printouts(const QString& folder, int count)
{
    const QString out = folder + QStringLiteral("/printouts");
    const auto list = [&out] { return QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files); };
    fixtures::waitOnFiles(out, [&] { return list().size() >= count; });
    return list();
}

void writePdf(const QString& pdf)
{
    QPdfWriter writer(pdf);
    QPainter painter(&writer);
    painter.drawText(QPointF(500, 500), QStringLiteral("sample county"));
}

// A copy of the program as the script knows it: a process that runs until the test ends it.
class Copy {
public:
    Copy()
    {
        process_.start(QStringLiteral("cat"), {});
        process_.waitForStarted();
    }
    ~Copy() { kill(); }
    QString pid() const { return QString::number(process_.processId()); }
    // Ends without saying so to anyone, as a copy that is killed does.
    void kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// Runs the script with `what` (start or stop) on the folder for a copy; the exit code, and what it
// printed.
std::pair<int, QString> demoPrinter(const QString& what, const QString& folder, const Copy& copy)
{
    QProcess p;
    p.start(script(), {what, folder, copy.pid()});
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    const QString said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return {p.exitCode(), p.exitCode() == 0 ? said : said + QString::fromUtf8(p.readAllStandardError())};
}

TEST(DemoPrinter, WritesEachPrintoutAsAPdfFileIntoTheFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the private scheduler needs root";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    QProcess start;
    start.start(script(), {QStringLiteral("start"), folder});
    ASSERT_TRUE(start.waitForFinished(60000));
    const QString said = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    ASSERT_TRUE(said.startsWith(QStringLiteral("CUPS_SERVER=127.0.0.1:"))) << said.toStdString();
    const QString pidFile = folder + QStringLiteral("/cups/cupsd.pid");
    const QString pid = QString::fromLatin1(fixtures::bytes(pidFile)).trimmed();
    ASSERT_FALSE(pid.isEmpty());

    // What the print dialog shows of the printer is Chinese, as the rest of the program.
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), said.section(QLatin1Char('='), 1));
        QProcess ask;
        ask.setProcessEnvironment(env);
        ask.start(QStringLiteral("lpoptions"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        ASSERT_TRUE(ask.waitForFinished(30000));
        const QString options = QString::fromUtf8(ask.readAllStandardOutput());
        for (const char* attribute : {"printer-info=", "printer-make-and-model=", "printer-location="}) {
            const qsizetype at = options.indexOf(QLatin1String(attribute));
            ASSERT_GE(at, 0) << attribute << " in " << options.toStdString();
            const QString value = options.mid(at).section(QLatin1Char('\''), 1, 1);
            const bool chinese = std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x4e00; });
            EXPECT_TRUE(chinese) << attribute << value.toStdString();
            EXPECT_FALSE(value.contains(QStringLiteral("printer"), Qt::CaseInsensitive)) << value.toStdString();
            EXPECT_FALSE(value.contains(QStringLiteral("files"), Qt::CaseInsensitive)) << value.toStdString();
        }
    }

    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    writePdf(pdf);
    print(said.section(QLatin1Char('='), 1), pdf, 2);
    const QStringList printouts = ::printouts(folder, 2);
    // A client that sends a job again after a slow answer may leave one more; each job has its file.
    ASSERT_GE(printouts.size(), 2) << "each job is a file of its own: " << printouts.join(u' ').toStdString();
    for (const QString& name : printouts)
        EXPECT_EQ(fixtures::bytes(folder + QStringLiteral("/printouts/") + name), fixtures::bytes(pdf))
            << "the PDF as it was sent";

    QProcess stop;
    stop.start(script(), {QStringLiteral("stop"), folder});
    ASSERT_TRUE(stop.waitForFinished(30000));
    EXPECT_EQ(stop.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(pidFile));
    EXPECT_FALSE(runs(pid)) << "the scheduler ends";
}

// A second scripts/run --demo on the folder prints through the scheduler the first one started; the
// first ending leaves it to the second, and when the last copy ends, the scheduler does too. A copy
// killed without a word holds it no longer.
TEST(DemoPrinter, CopiesOnOneFolderShareThePrinterUntilTheLastEnds)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the private scheduler needs root";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    const QString pidFile = folder + QStringLiteral("/cups/cupsd.pid");
    Copy first, second, killed;

    const auto [started, said] = demoPrinter(QStringLiteral("start"), folder, first);
    ASSERT_EQ(started, 0) << said.toStdString();
    ASSERT_TRUE(said.startsWith(QStringLiteral("CUPS_SERVER=127.0.0.1:"))) << said.toStdString();
    const QString pid = QString::fromLatin1(fixtures::bytes(pidFile)).trimmed();
    ASSERT_TRUE(runs(pid));

    const auto [shared, saidAgain] = demoPrinter(QStringLiteral("start"), folder, second);
    ASSERT_EQ(shared, 0) << saidAgain.toStdString();
    EXPECT_EQ(saidAgain.toStdString(), said.toStdString()) << "the same printer";
    EXPECT_EQ(QString::fromLatin1(fixtures::bytes(pidFile)).trimmed().toStdString(), pid.toStdString())
        << "the scheduler is not started again";
    EXPECT_TRUE(runs(pid));

    EXPECT_EQ(demoPrinter(QStringLiteral("stop"), folder, first).first, 0);
    first.kill();
    EXPECT_TRUE(runs(pid)) << "the second copy still runs";
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    writePdf(pdf);
    print(said.section(QLatin1Char('='), 1), pdf, 1);
    EXPECT_FALSE(printouts(folder, 1).isEmpty()) << "the second copy prints";

    EXPECT_EQ(demoPrinter(QStringLiteral("start"), folder, killed).second.toStdString(), said.toStdString());
    killed.kill();
    EXPECT_TRUE(runs(pid));
    EXPECT_EQ(demoPrinter(QStringLiteral("stop"), folder, second).first, 0);
    EXPECT_FALSE(QFile::exists(pidFile));
    EXPECT_FALSE(runs(pid)) << "the last copy ended: so does the scheduler";
}

} // namespace
