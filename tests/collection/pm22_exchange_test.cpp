// The PM22 exchange with the stand-in as pm22.exe.
#include "qelv/collection/pm22_exchange.h"
#include "tests/collection/pm22_standin.h"
#include "tests/domain/pm22_example.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

using collectionTests::Pm22StandIn;
using pm22Tests::baseRequest;

namespace {

class Pm22Exchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        standIn = std::make_unique<Pm22StandIn>(dir.path());
        standIn->install();
    }
    QByteArray record(const QString& invoice = QStringLiteral("123"))
    {
        pm22::Request r = baseRequest();
        r.invoiceNumber = invoice;
        return pm22::requestRecord(r);
    }

    QTemporaryDir dir;
    std::unique_ptr<Pm22StandIn> standIn;
};

TEST_F(Pm22Exchange, StartsTheProgramWithTheAbsolutePathsAndReadsItsPassword)
{
    pm22::Exchange exchange(dir.path());
    const pm22::Answer answer = exchange.ask(record());
    EXPECT_EQ(answer.outcome, pm22::Answer::Outcome::Password) << answer.reason.toStdString();
    EXPECT_EQ(answer.password, QStringLiteral("0000012300123450"));
    ASSERT_EQ(standIn->starts(), 1);
    EXPECT_EQ(standIn->request(1), record());
    // The expected arguments are compared against the canonical folder, so the exchange must pass
    // resolved absolute paths, not the folder as given.
    const QString folder = QDir(dir.path()).canonicalPath();
    EXPECT_EQ(standIn->start(1), QStringList({folder + "/Infile.txt", folder + "/Outfile.txt", "answer absent"}));
    EXPECT_EQ(standIn->read("Infile.txt"), record()) << "the request stays behind";
    EXPECT_FALSE(pm22::Exchange::busy());
}

TEST_F(Pm22Exchange, ALongerEarlierRequestLeavesNothingBehindTheNewOne)
{
    // At 200 bytes, this earlier request is longer than the 137-byte record, so writing without
    // truncation would leave 63 'x' bytes after the new request.
    standIn->write("Infile.txt", QByteArray(200, 'x'));
    pm22::Exchange(dir.path()).ask(record());
    EXPECT_EQ(standIn->read("Infile.txt").size(), 137);
    EXPECT_EQ(standIn->request(1), record());
}

TEST_F(Pm22Exchange, AnEarlierAnswerIsDeletedBeforeEachStart)
{
    standIn->write("Outfile.txt", "\"stale\",1\r\n");
    // Start 1 exits with code 3, start 2 exits with 0 and writes nothing, start 3 writes an empty
    // first field, and start 4 answers normally.
    standIn->script({"fail", "silent", "empty", "ok"});
    pm22::Exchange exchange(dir.path());
    const pm22::Answer failed = exchange.ask(record());
    EXPECT_EQ(failed.outcome, pm22::Answer::Outcome::Failed);
    EXPECT_TRUE(failed.password.isEmpty());
    // The reason carries the program's exit code, which is 3 for "fail".
    EXPECT_TRUE(failed.reason.contains(QStringLiteral("3"))) << failed.reason.toStdString();
    // The stale Outfile.txt written before the test must already be gone when start 1 begins.
    EXPECT_EQ(standIn->start(1).value(2), "answer absent");

    const pm22::Answer silent = exchange.ask(record());
    EXPECT_EQ(silent.outcome, pm22::Answer::Outcome::NoAnswer);
    EXPECT_TRUE(silent.password.isEmpty());

    const pm22::Answer empty = exchange.ask(record());
    // An empty first field counts as no answer, never as an empty password.
    EXPECT_EQ(empty.outcome, pm22::Answer::Outcome::NoAnswer);
    EXPECT_TRUE(empty.password.isEmpty());

    // The empty answer is still there when the next one starts, and deleted all the same.
    const pm22::Answer ok = exchange.ask(record(QStringLiteral("77")));
    EXPECT_EQ(standIn->start(4).value(2), "answer absent");
    EXPECT_EQ(ok.outcome, pm22::Answer::Outcome::Password);
    EXPECT_EQ(ok.password, QStringLiteral("0000007700123450"));
}

TEST_F(Pm22Exchange, TheProgramsNameIsMatchedWithoutCase)
{
    // With no pm22.exe, the exchange reports no program and refuses before writing Infile.txt.
    // Reinstalling it as PM22.EXE then works on the same Exchange object, so the program is looked
    // up again on each call.
    QFile::remove(standIn->at("pm22.exe"));
    pm22::Exchange exchange(dir.path());
    EXPECT_TRUE(exchange.program().isEmpty());
    try {
        exchange.ask(record());
        ADD_FAILURE() << "asked without a program";
    } catch (const pm22::Error& e) {
        EXPECT_EQ(e.description(), pm22::Exchange::notFoundText());
    }
    EXPECT_EQ(standIn->read("Infile.txt"), "<missing>") << "nothing written without a program";

    standIn->install(QStringLiteral("PM22.EXE"));
    EXPECT_EQ(exchange.program(), QDir(dir.path()).canonicalPath() + "/PM22.EXE");
    EXPECT_EQ(exchange.ask(record()).outcome, pm22::Answer::Outcome::Password);
}

// A pm22.exe that is there but cannot be run fails every request alike: the exchange throws, as for a
// missing one, instead of answering for this request alone.
TEST_F(Pm22Exchange, AProgramThatCannotBeRunIsAnErrorNotAnAnswer)
{
    // Read and write permission without execute: programProblem reports this before any ask.
    QFile::setPermissions(standIn->at("pm22.exe"), QFile::ReadOwner | QFile::WriteOwner);
    pm22::Exchange exchange(dir.path());
    EXPECT_FALSE(exchange.programProblem().isEmpty());
    try {
        exchange.ask(record());
        ADD_FAILURE() << "a program without the right to run it was asked";
    } catch (const pm22::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("pm22.exe"))) << e.description().toStdString();
    }
    EXPECT_EQ(standIn->read("Infile.txt"), "<missing>") << "nothing written for a program that cannot run";
    EXPECT_FALSE(pm22::Exchange::busy());

    // Allowed to run, but no program: a text file without a "#!" line.
    standIn->write("pm22.exe", "this is no program this system runs\r\n");
    QFile::setPermissions(standIn->at("pm22.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(exchange.programProblem().isEmpty());
    EXPECT_THROW(exchange.ask(record()), pm22::Error);
    EXPECT_EQ(standIn->starts(), 0);
    EXPECT_FALSE(pm22::Exchange::busy());
}

struct AnswerCase {
    const char* behaviour; // the stand-in's
    pm22::Answer::Outcome outcome;
    QString password;
    // An empty reasonSays skips the reason check below.
    QString reasonSays; // a part of the reason, when there is no password
};

// Makes gtest print a case by its behaviour name alone.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.behaviour;
}

class Pm22Answers : public Pm22Exchange, public ::testing::WithParamInterface<AnswerCase> { };

TEST_P(Pm22Answers, AreTakenOnlyAsAPasswordCanBe)
{
    // Only start 1 is scripted, since each case makes a single ask.
    standIn->script({QString::fromLatin1(GetParam().behaviour)});
    const pm22::Answer answer = pm22::Exchange(dir.path()).ask(record());
    EXPECT_EQ(answer.outcome, GetParam().outcome) << answer.reason.toStdString();
    EXPECT_EQ(answer.password, GetParam().password);
    if (!GetParam().reasonSays.isEmpty()) {
        EXPECT_TRUE(answer.reason.contains(GetParam().reasonSays)) << answer.reason.toStdString();
    }
    EXPECT_FALSE(pm22::Exchange::busy());
}

// Each behaviour name doubles as the test name, so the names must stay unique and usable as gtest
// identifiers. For "lines", only the text before the line end is kept. "huge" is refused by its
// size, and the reason names the 138-byte limit. "long" is refused with a reason that names
// Outfile.txt.
INSTANTIATE_TEST_SUITE_P(
    Answers, Pm22Answers,
    ::testing::Values(AnswerCase{"ok", pm22::Answer::Outcome::Password, QStringLiteral("0000012300123450"), {}},
                      // "AB, a line end and more: the password is AB, never one with a line end in it.
                      AnswerCase{"lines", pm22::Answer::Outcome::Password, QStringLiteral("AB"), {}},
                      AnswerCase{"tab", pm22::Answer::Outcome::NoAnswer, {}, QStringLiteral("控制字符")},
                      AnswerCase{"nul", pm22::Answer::Outcome::NoAnswer, {}, QStringLiteral("控制字符")},
                      // Six gigabytes refused unread: read whole, its first field would pass for the password.
                      AnswerCase{"huge", pm22::Answer::Outcome::NoAnswer, {}, QStringLiteral("超过 138 个字节")},
                      AnswerCase{"long", pm22::Answer::Outcome::NoAnswer, {}, QStringLiteral("Outfile.txt")}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.behaviour); });

TEST_F(Pm22Exchange, OneExchangeAtATimeAndTheWaitLetsEventsThrough)
{
    standIn->script({"wait"});
    pm22::Exchange exchange(dir.path());
    std::optional<QString> second;
    bool busyDuring = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Acts once, and only after the first start, so the first exchange is certain to be in
        // progress. Setting second stops any later runs.
        if (standIn->starts() < 1 || second)
            return;
        busyDuring = pm22::Exchange::busy();
        try {
            // This second exchange must be refused with busyText without starting the program or
            // rewriting Infile.txt.
            pm22::Exchange(dir.path()).ask(record(QStringLiteral("9")));
            second = QStringLiteral("<not refused>");
        } catch (const pm22::Error& e) {
            second = e.description();
        }
        // Released only after the refusal, so the first exchange then finishes with the normal
        // password.
        standIn->release();
    });
    poll.start(10);
    const pm22::Answer answer = exchange.ask(record());
    ASSERT_TRUE(second) << "the wait let no event through";
    EXPECT_TRUE(busyDuring);
    EXPECT_EQ(*second, pm22::Exchange::busyText());
    EXPECT_EQ(standIn->starts(), 1) << "the refused exchange started nothing";
    EXPECT_EQ(standIn->read("Infile.txt"), record()) << "nor touched the request";
    EXPECT_EQ(answer.password, QStringLiteral("0000012300123450"));
    EXPECT_FALSE(pm22::Exchange::busy());
}

} // namespace
