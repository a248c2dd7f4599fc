#pragma once
// The exchange with the bank's password program PM22, which gives each collection document its
// password (委托密码). The request goes into Infile.txt of the program folder as one fixed-width record
// in the Chinese code page; pm22.exe of the program folder is started with the absolute paths of
// Infile.txt and Outfile.txt as its two arguments and awaited; the first field of Outfile.txt is the
// password. Outfile.txt is deleted before every start, so an answer is always the one to this request.
// The answer is another program's file and may hold anything: one larger than a request record is
// refused unread, and so is a password with a control character in it.
//
// The two files have fixed names, so one exchange at a time in the program folder: a second one asked
// for while one waits for PM22 is refused, in this copy of the program at once, in another copy once
// it has waited a few seconds for this one (see hold()).
#include "platform/files/files.h"
#include "qelv/domain/pm22_record.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace pm22 {

// How one exchange ended.
struct Answer {
    enum class Outcome {
        Password, // PM22 ended with exit code 0 and gave a non-empty first field
        NoAnswer, // it ended with 0 but left no Outfile.txt, one larger than answerLimit, an empty first
        // field or one holding a control character (a NUL, a line end, a tab...)
        Failed, // it ended with another code, or started and did not end normally
    };
    Outcome outcome = Outcome::Failed;
    QString password;
    QString reason; // for the operator, when there is no password
};

class Exchange {
public:
    // The exchange files and the program in a folder: the program folder unless told otherwise.
    Exchange();
    explicit Exchange(const QString& folder);

    // pm22.exe of the folder, its name matched without regard to case; empty when there is none.
    QString program() const;
    // Why pm22.exe cannot be started: notFoundText() without it, another text for one that is no file
    // the user may run; empty when it may be started.
    QString programProblem() const;
    QString requestFile() const; // absolute path of Infile.txt
    QString answerFile() const; // absolute path of Outfile.txt

    // Writes the record to Infile.txt, deletes Outfile.txt, starts pm22.exe and waits for it without a
    // time limit, the event loop running meanwhile, calls `afterEnd` once it has ended, and reads the
    // answer. Throws Error when pm22.exe is not there or cannot be started at all (the system cannot
    // run it: it would fail for every request alike), when another exchange waits, or when the request
    // cannot be written or the old answer not deleted; PM22's own failures are given in the Answer.
    Answer ask(const QByteArray& record, const std::function<void()>& afterEnd = {});

    // The most bytes an answer may have: a request record's length and a line end. PM22 answers with
    // the password and a few short fields; anything larger is no answer of it.
    static constexpr qint64 answerLimit = recordLength + 2;

    // Keeps the exchange files to this copy of the program for as long as it lives, for `work` as
    // another copy names it when it is refused ("生成 2003年03月的委托单"): a collection run holds them
    // from its first read to its last write, so that another copy's run waits for it or is refused
    // (files::WorkBusy), and every exchange holds them while it lasts. Without it two copies write
    // Infile.txt and read Outfile.txt over each other, and documents carry other enterprises' passwords.
    files::WorkLock hold(const QString& work) const;

    // Whether an exchange waits for PM22 somewhere in the program.
    static bool busy();
    static QString busyText();
    // The message for a program folder without pm22.exe.
    static QString notFoundText();

private:
    QString folder_;
};

} // namespace pm22
