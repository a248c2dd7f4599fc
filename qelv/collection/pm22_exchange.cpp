/*
 * Carries out one password exchange with PM22 per call. ask() refuses at once when another
 * exchange in this program is waiting, or when pm22.exe is missing or cannot be run. Otherwise it
 * holds the exchange files, writes the request, deletes any old answer and runs the program
 * hidden. Each result after the run becomes an Answer. A failed wait or a nonzero exit is Failed;
 * a missing, oversized, unreadable, empty or control-laden answer is NoAnswer; anything else is
 * Password.
 */
#include "qelv/collection/pm22_exchange.h"

#include "platform/convert/convert.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace pm22 {

namespace {

// Shared by every Exchange in the program, whatever its folder, so busy() reports a wait from any
// of them.
bool gBusy = false;

} // namespace

Exchange::Exchange()
    : Exchange(files::appPath())
{
}

Exchange::Exchange(const QString& folder)
    : folder_(files::resolve(folder))
{
}

QString Exchange::program() const
{
    const QString path = files::resolve(folder_ + QStringLiteral("/pm22.exe"));
    return files::exists(path) ? path : QString();
}

QString Exchange::programProblem() const
{
    const QString exe = program();
    if (exe.isEmpty())
        return notFoundText();
    if (!files::isExecutableFile(exe))
        return QStringLiteral("pm22.exe 不能运行：%1 不是可以执行的文件。请确认它是 PM22 程序（或启动它的脚本），"
                              "并允许执行它（chmod +x pm22.exe）。")
            .arg(exe);
    return QString();
}

QString Exchange::requestFile() const
{
    return files::resolve(folder_ + QStringLiteral("/Infile.txt"));
}

QString Exchange::answerFile() const
{
    return files::resolve(folder_ + QStringLiteral("/Outfile.txt"));
}

files::WorkLock Exchange::hold(const QString& work) const
{
    return files::WorkLock(requestFile(), work);
}

bool Exchange::busy()
{
    return gBusy;
}

QString Exchange::busyText()
{
    return QStringLiteral("PM22 正在为另一张委托单计算密码，请等它完成后再试。");
}

QString Exchange::notFoundText()
{
    return QStringLiteral("没有发现 pm22.exe ！请将SJY57(PM22)特约委托收款密码系统文件 PM22.EXE 烤到安装目录下！");
}

Answer Exchange::ask(const QByteArray& record, const std::function<void()>& afterEnd)
{
    if (gBusy)
        throw Error(busyText());
    if (const QString problem = programProblem(); !problem.isEmpty())
        throw Error(problem);
    const QString exe = program();
    // Set before the lock and the run, and restored on every way out of ask(), throws included, so
    // a refused or failed exchange never leaves the program marked busy.
    const QScopedValueRollback busy(gBusy, true);
    // Held until ask() returns, so another copy of the program cannot touch Infile.txt or
    // Outfile.txt during this exchange.
    const files::WorkLock exchangeFiles = hold(QStringLiteral("向 PM22 取委托密码"));

    const QString in = requestFile();
    const QString out = answerFile();
    files::writeFile(in, record);
    // An answer left from an earlier request must never pass for this one's.
    if (files::exists(out))
        files::remove(out);

    Answer answer;
    int exitCode = 0;
    QString notEnded;
    try {
        // The event loop runs during this wait, so the window can call ask() again; gBusy is what
        // refuses that second call.
        exitCode = process::runHiddenAndWait(exe, {in, out}, folder_);
    } catch (const process::NotStarted& e) {
        throw Error(QStringLiteral("pm22.exe 不能运行：%1\n请确认它是能在本机运行的 PM22 程序（或启动它的脚本）。")
                        .arg(e.description()));
    } catch (const std::exception& e) {
        // Any other failure during the wait is kept rather than thrown, so afterEnd still runs
        // before the Failed answer is returned.
        notEnded = platform::describe(e);
    }
    // Runs exactly once whenever the program started, whether or not it ended normally, and before
    // the answer is read.
    if (afterEnd)
        afterEnd();
    if (!notEnded.isEmpty()) {
        answer.outcome = Answer::Outcome::Failed;
        answer.reason = notEnded;
        return answer;
    }
    if (exitCode != 0) {
        answer.outcome = Answer::Outcome::Failed;
        answer.reason = QStringLiteral("PM22 以代码 %1 结束").arg(exitCode);
        return answer;
    }
    // The answer's name as PM22 spelled it, whatever the case.
    const QString written = answerFile();
    if (!files::exists(written)) {
        answer.outcome = Answer::Outcome::NoAnswer;
        answer.reason = QStringLiteral("PM22 没有写出 Outfile.txt");
        return answer;
    }
    // Read no further than an answer can reach, whatever size the file has.
    const QByteArray bytes = files::readFileStart(written, answerLimit + 1);
    if (bytes.size() > answerLimit) {
        answer.outcome = Answer::Outcome::NoAnswer;
        answer.reason = QStringLiteral("PM22 写出的 Outfile.txt 超过 %1 个字节，不是它的回答").arg(answerLimit);
        return answer;
    }
    try {
        answer.password = firstField(bytes);
    } catch (const convert::Error& e) {
        answer.outcome = Answer::Outcome::NoAnswer;
        answer.reason = QStringLiteral("PM22 的回答无法识别：%1").arg(e.description());
        return answer;
    }
    if (answer.password.isEmpty()) {
        answer.outcome = Answer::Outcome::NoAnswer;
        answer.reason = QStringLiteral("PM22 没有给出密码");
        return answer;
    }
    // A text stored or printed would end at a NUL or break at a line end, and the bank's form takes no
    // tab or escape: what the document carried would not be the password.
    const auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    if (std::any_of(answer.password.cbegin(), answer.password.cend(), control)) {
        answer.outcome = Answer::Outcome::NoAnswer;
        // Cleared so that a caller ignoring the outcome still never receives a password that would
        // be cut or broken.
        answer.password.clear();
        answer.reason = QStringLiteral("PM22 给出的密码中有控制字符（如 NUL、换行、制表符），不能作为密码");
        return answer;
    }
    answer.outcome = Answer::Outcome::Password;
    return answer;
}

} // namespace pm22
