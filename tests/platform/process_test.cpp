/*
 * Tests the process layer by running sh scripts. runHiddenAndWait must return exit codes, throw
 * NotStarted for a program that cannot start and only Error for one that was killed, and keep the
 * event loop running while it waits. startDetached must return before its program ends. Scripts
 * wait on marker files in temporary folders rather than on timing.
 */
#include "platform/process/process.h"
#include "tests/fixtures/file_notice.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Process, ReturnsTheExitCode)
{
    // The codes 0, 3 and 255 span a shell's exit status range, so all three must arrive unchanged.
    for (int code : {0, 3, 255})
        EXPECT_EQ(process::runHiddenAndWait(QStringLiteral("sh"),
                                            {QStringLiteral("-c"), QStringLiteral("exit %1").arg(code)}),
                  code);
}

TEST(Process, AMissingProgramIsAnError)
{
    try {
        process::runHiddenAndWait(QStringLiteral("/nonexistent/PM22"));
        FAIL() << "no error";
    } catch (const process::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("/nonexistent/PM22"))) << e.what();
    }
    // startDetached reports the same failure as false instead of throwing.
    EXPECT_FALSE(process::startDetached(QStringLiteral("/nonexistent/PM22")));
}

TEST(Process, AKilledProgramIsAnErrorNotAnExitCode)
{
    // kill -9 $$ makes the shell kill itself, so there is no exit code to return.
    EXPECT_THROW(process::runHiddenAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}),
                 process::Error);
}

// A program that never ran is told from one that ran and crashed: the first is NotStarted, the second
// only an Error.
TEST(Process, AProgramThatCannotBeStartedIsNotStarted)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.exe"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no program, only text\n");
    }
    const QString plain = dir.filePath(QStringLiteral("plain.exe"));
    ASSERT_TRUE(QFile::copy(text, plain));
    QFile::setPermissions(text, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    // All three fail before anything runs: a path that does not exist, a text file marked
    // executable that is no program, and a copy without the executable bit.
    for (const QString& program : {QStringLiteral("/nonexistent/PM22"), text, plain})
        EXPECT_THROW(process::runHiddenAndWait(program), process::NotStarted) << program.toStdString();
    // NotStarted is caught before Error because a base-class handler listed first would also take
    // a derived exception.
    try {
        process::runHiddenAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")});
        ADD_FAILURE() << "no error";
    } catch (const process::NotStarted&) {
        ADD_FAILURE() << "a program that ran and was killed is no program that did not start";
    } catch (const process::Error&) {
    }
}

TEST(Process, RunsInTheWorkingFolderWithEmptyInput)
{
    QTemporaryDir dir;
    const int code = process::runHiddenAndWait(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("pwd > here.txt; cat > input.txt")}, dir.path());
    EXPECT_EQ(code, 0);
    QFile here(dir.filePath(QStringLiteral("here.txt")));
    ASSERT_TRUE(here.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(here.readAll()).trimmed(), dir.path());
    EXPECT_EQ(QFile(dir.filePath(QStringLiteral("input.txt"))).size(), 0);
}

// A shell command that waits until `file` exists, for a minute at most (a guard against a hang), then
// runs `then`.
QString waitingFor(const QString& file, const QString& then = QStringLiteral(":"))
{
    // 6000 rounds of sleep 0.01 make the one-minute cap; the default then, ':', does nothing.
    return QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; %2")
        .arg(file, then);
}

// The program waits for what only the event loop does.
TEST(Process, TheEventLoopRunsWhileWaiting)
{
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    bool ticked = false;
    // A zero timer fires only when the event loop runs, so the script can see go only if the wait
    // keeps processing events.
    QTimer::singleShot(0, [&] {
        ticked = true;
        QFile(go).open(QIODevice::WriteOnly);
    });
    // The final [ -e go ] is the script's exit status: 0 only if go appeared, 1 if the minute ran
    // out.
    EXPECT_EQ(process::runHiddenAndWait(QStringLiteral("sh"),
                                        {QStringLiteral("-c"), waitingFor(go, QStringLiteral("[ -e '%1' ]").arg(go))}),
              0);
    EXPECT_TRUE(ticked);
}

// The program waits until the test has looked, so it cannot have ended before.
TEST(Process, StartDetachedDoesNotWait)
{
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const QString marker = dir.filePath(QStringLiteral("done"));
    ASSERT_TRUE(process::startDetached(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), waitingFor(go, QStringLiteral(": > '%1'").arg(marker))}));
    EXPECT_FALSE(QFile::exists(marker));
    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
    // The limit only guards against a hang.
    EXPECT_TRUE(fixtures::waitForFile(marker, 120000));
}

TEST(Process, FindsProgramsOnThePath)
{
    EXPECT_TRUE(process::findProgram(QStringLiteral("sh")).endsWith(QStringLiteral("/sh")));
    // An unknown program gives an empty QString, not an error.
    EXPECT_EQ(process::findProgram(QStringLiteral("no-such-program-qelv")), QString());
}

} // namespace
