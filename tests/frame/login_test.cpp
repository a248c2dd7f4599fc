/*
 * Tests the login window and the operator passwords behind it. A fixed clock sets the day before
 * the program's shared state starts, the fixture adds one payee row to qelvSetUp.mdb, and
 * typeAndOk fills the four fields and presses OK. Each test then reads the window's LoginAccepted
 * and visibility, the session Module1 holds, the message boxes ui::testing records, and the User
 * table's rows by probe. The later groups check how passwords are kept: plain passwords of older
 * files become hashes on a successful login, refusals store nothing, and the hashing work a login
 * does is counted from crypto::workDone before and after it.
 */
#include "platform/calendar/calendar.h"
#include "platform/crypto/password_hash.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/Module1.h"
#include "qelv/frame/frmLogin.h"
#include "qelv/frame/operator_passwords.h"
#include "tests/fixtures/logged_warnings.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// A day on the clock and the two texts the login proposes for it: the invoice date as yyyy-MM-dd,
// and the work month as year and month with no leading zero on the month.
struct ProposedCase {
    QDate today;
    const char* invoiceDate;
    const char* workMonth;
};

// Calls the static proposal functions directly, so no window, folder or clock is needed.
class LoginProposal : public ::testing::TestWithParam<ProposedCase> { };

TEST_P(LoginProposal, ProposesTodayAndThePreviousMonth)
{
    const ProposedCase& c = GetParam();
    // E.g. 2004-01-10 proposes 2004-01-10 and, the month before crossing the year, 2003-12.
    EXPECT_EQ(frmLogin::proposedInvoiceDate(c.today), QString::fromLatin1(c.invoiceDate));
    EXPECT_EQ(frmLogin::proposedWorkMonth(c.today), QString::fromLatin1(c.workMonth));
}

// The cases are mid-month, January (the year goes back), the 31st of a month after a 28-day
// February (2003-03-31 gives 2003-2) and the first of a month.
INSTANTIATE_TEST_SUITE_P(Dates, LoginProposal,
                         ::testing::Values(ProposedCase{QDate(2003, 5, 15), "2003-05-15", "2003-4"},
                                           ProposedCase{QDate(2004, 1, 10), "2004-01-10", "2003-12"},
                                           ProposedCase{QDate(2003, 3, 31), "2003-03-31", "2003-2"},
                                           ProposedCase{QDate(2003, 11, 1), "2003-11-01", "2003-10"}),
                         [](const ::testing::TestParamInfo<ProposedCase>& info) {
                             // Each case is named by its day, e.g. 20030515; the days differ, so
                             // the names gtest needs to be unique are.
                             return info.param.today.toString(QStringLiteral("yyyyMMdd")).toStdString();
                         });

// The day the clock stands at in the login tests, and so the day the program starts on.
const QDate today(2003, 6, 18);

// The program folder, the startup defaults and a filled payee table, on the clock's day
// 2003-06-18.
class LoginTest : public fixtures::ProgramFolderTest {
protected:
    // Set before SetUp, so that the shared state starts on `today` too.
    const calendar::Fixed clock{QDateTime(today, QTime(9, 30))};

    // The clock member is constructed before this body runs, so setStartupDefaults reads
    // 2003-06-18 and the session's dates start there.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Module1::setStartupDefaults();
        // The four values of this row are what an accepted login copies into session().payee.
        fixtures::exec(folder->data(QStringLiteral("qelvSetUp.mdb")),
                       QStringLiteral("INSERT INTO hbj VALUES ('县环保局', '农行城关分理处', '1234567890', 'ID01');"));
    }

    // The default invoice date and month both convert, so a test that passes only a name and
    // password fails or passes on those alone.
    void typeAndOk(frmLogin& login, const QString& user, const QString& password,
                   const QString& invoiceDate = QStringLiteral("2003-05-20"),
                   const QString& month = QStringLiteral("2003-4"))
    {
        login.txtUserName->setText(user);
        login.txtPassword->setText(password);
        login.Text1->setText(invoiceDate);
        login.Text2->setText(month);
        // Shown first so that afterwards isVisible tells the outcome: hidden on acceptance, still
        // visible on a refusal.
        login.show();
        // Called directly, so the click is handled before this returns; any message box it raises
        // is read back through ui::testing::shown().
        login.cmdOK_Click();
    }
};

// At 2003-06-18 the window proposes that day and the month before, 2003-5, and has accepted
// nothing yet.
TEST_F(LoginTest, OpensWithTodayAndThePreviousMonth)
{
    frmLogin login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral("登录"));
    EXPECT_EQ(login.Text1->text(), QStringLiteral("2003-06-18"));
    EXPECT_EQ(login.Text2->text(), QStringLiteral("2003-5"));
    EXPECT_EQ(login.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login.LoginAccepted);
}

// Around midnight the proposals follow the clock: at the last second of a month the login proposes
// that day and the month before it, at the first second of the next day the new day and the month just
// ended; the program starts its shared state on the clock's day.
namespace {

// The clock's moment and the two texts the window should propose then.
struct MidnightCase {
    QDateTime at;
    const char* invoiceDate;
    const char* workMonth;
};

// gtest prints a parameter through this; it gives the ISO moment, e.g. 2003-05-31T23:59:59,
// instead of raw bytes.
void PrintTo(const MidnightCase& c, std::ostream* os)
{
    *os << c.at.toString(Qt::ISODate).toStdString();
}

} // namespace

// Takes the folder and payee row from LoginTest; each case then sets its own clock inside the
// test.
class LoginAcrossMidnight : public LoginTest, public ::testing::WithParamInterface<MidnightCase> { };

TEST_P(LoginAcrossMidnight, ProposesTheClocksDayAndTheMonthBefore)
{
    const MidnightCase& c = GetParam();
    // This clock replaces the fixture's for the rest of the test; the defaults are set again after
    // it, and the window built after that, so all three see c.at.
    const calendar::Fixed at(c.at);
    Module1::setStartupDefaults();
    // The session keeps the whole day here, e.g. 2003-05-31, not the first of the month.
    EXPECT_EQ(Module1::session().workMonth, c.at.date());
    EXPECT_EQ(Module1::session().invoiceDate, c.at.date());
    frmLogin login;
    EXPECT_EQ(login.Text1->text(), QString::fromLatin1(c.invoiceDate));
    EXPECT_EQ(login.Text2->text(), QString::fromLatin1(c.workMonth));
}

// The last and first second around a month end, a year end and a leap February: 2004-02-29
// 23:59:59 proposes 2004-1, and 2004-03-01 00:00:00 proposes 2004-2.
INSTANTIATE_TEST_SUITE_P(
    Clock, LoginAcrossMidnight,
    ::testing::Values(MidnightCase{QDateTime(QDate(2003, 5, 31), QTime(23, 59, 59)), "2003-05-31", "2003-4"},
                      MidnightCase{QDateTime(QDate(2003, 6, 1), QTime(0, 0, 0)), "2003-06-01", "2003-5"},
                      MidnightCase{QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59)), "2003-12-31", "2003-11"},
                      MidnightCase{QDateTime(QDate(2004, 1, 1), QTime(0, 0, 0)), "2004-01-01", "2003-12"},
                      MidnightCase{QDateTime(QDate(2004, 2, 29), QTime(23, 59, 59)), "2004-02-29", "2004-1"},
                      MidnightCase{QDateTime(QDate(2004, 3, 1), QTime(0, 0, 0)), "2004-03-01", "2004-2"}),
    [](const ::testing::TestParamInfo<MidnightCase>& info) {
        // E.g. 20040229_235959.
        return info.param.at.toString(QStringLiteral("yyyyMMdd_hhmmss")).toStdString();
    });

// The name is typed in capitals and the password in mixed case; the month 2003-7 becomes the date
// 2003-07-01, and no box is raised.
TEST_F(LoginTest, AcceptedLoginWritesTheSharedState)
{
    frmLogin login;
    typeAndOk(login, QStringLiteral("ADMIN"), QStringLiteral("Admin"), QStringLiteral("2003-05-20"),
              QStringLiteral("2003-7"));
    EXPECT_TRUE(login.LoginAccepted);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(Module1::session().userName, QStringLiteral("admin")) << "the name as stored, not as typed";
    EXPECT_EQ(Module1::session().workMonth, QDate(2003, 7, 1));
    EXPECT_EQ(Module1::session().invoiceDate, QDate(2003, 5, 20));
    EXPECT_EQ(Module1::session().payee.name, QStringLiteral("县环保局"));
    EXPECT_EQ(Module1::session().payee.bank, QStringLiteral("农行城关分理处"));
    EXPECT_EQ(Module1::session().payee.account, QStringLiteral("1234567890"));
    EXPECT_EQ(Module1::session().payee.collectionId, QStringLiteral("ID01"));
    EXPECT_TRUE(ui::testing::shown().empty());
}

// Each of the three refusals raises its own box; the window stays, the typed password is left
// selected so the next typing replaces it, and the session keeps the clock's day.
TEST_F(LoginTest, WrongPasswordAsksAgainAsOftenAsTried)
{
    frmLogin login;
    for (int attempt = 0; attempt < 3; ++attempt)
        typeAndOk(login, QStringLiteral("admin"), QStringLiteral("wrong"));
    ASSERT_EQ(ui::testing::shown().size(), 3u);
    for (const auto& shown : ui::testing::shown()) {
        EXPECT_EQ(shown.text, QStringLiteral("密码错误，再试一次！"));
        EXPECT_EQ(shown.title, QStringLiteral("登录"));
    }
    EXPECT_FALSE(login.LoginAccepted);
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.txtPassword->selectedText(), QStringLiteral("wrong"));
    EXPECT_EQ(Module1::session().workMonth, today);
}

// Texts full of quotes, in the password and then in both fields, are refused with the plain
// wrong-password message, the same as any other wrong text.
TEST_F(LoginTest, AQuoteCannotWidenTheMatch)
{
    frmLogin login;
    typeAndOk(login, QStringLiteral("admin"), QStringLiteral("' OR '1'='1"));
    EXPECT_FALSE(login.LoginAccepted);
    typeAndOk(login, QStringLiteral("' OR ''='"), QStringLiteral("' OR ''='"));
    EXPECT_FALSE(login.LoginAccepted);
    EXPECT_EQ(ui::testing::shownTexts(),
              QStringList({QStringLiteral("密码错误，再试一次！"), QStringLiteral("密码错误，再试一次！")}));
}

// Month 13, a date without dashes, 30 February and an empty month. The name and password would be
// accepted, so only the date refuses. Each case gets a fresh window and a cleared box list, so
// exactly one box belongs to it, and no part of the session is written.
TEST_F(LoginTest, ADateThatDoesNotConvertKeepsTheWindowOpen)
{
    for (const auto& [invoice, month] : {std::pair{"2003-05-20", "2003-13"}, std::pair{"20030520", "2003-4"},
                                         std::pair{"2003-02-30", "2003-4"}, std::pair{"2003-05-20", ""}}) {
        ui::testing::clearShown();
        frmLogin login;
        typeAndOk(login, QStringLiteral("admin"), QStringLiteral("admin"), QString::fromLatin1(invoice),
                  QString::fromLatin1(month));
        EXPECT_FALSE(login.LoginAccepted) << invoice << " " << month;
        EXPECT_TRUE(login.isVisible());
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("Tevrano"));
        EXPECT_EQ(Module1::session().userName, QString());
        EXPECT_EQ(Module1::session().invoiceDate, today);
    }
}

// With hbj empty the login still succeeds, but it raises one information box and leaves every
// payee value as it was.
TEST_F(LoginTest, EmptyPayeeTableStillLogsInAndKeepsThePayeeValues)
{
    fixtures::exec(folder->data(QStringLiteral("qelvSetUp.mdb")), QStringLiteral("DELETE FROM hbj;"));
    // A marker name, to see that the empty table does not overwrite it.
    Module1::changeSession([&](Session& s) { s.payee.name = QStringLiteral("原来的单位"); });
    frmLogin login;
    typeAndOk(login, QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(login.LoginAccepted);
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].text, QStringLiteral("委托收款单位内容不存在！请填写。"));
    EXPECT_EQ(ui::testing::shown()[0].icon, ui::Icon::Information);
    EXPECT_EQ(Module1::session().payee.name, QStringLiteral("原来的单位"));
    // The bank kept is the one the session held before this login, not the deleted row's.
    EXPECT_EQ(Module1::session().payee.bank, QStringLiteral("农行"));
}

// Valid credentials are typed but never submitted; cancel hides the window and writes nothing.
TEST_F(LoginTest, CancelChangesNothing)
{
    frmLogin login;
    login.show();
    login.txtUserName->setText(QStringLiteral("admin"));
    login.txtPassword->setText(QStringLiteral("admin"));
    login.cmdCancel_Click();
    EXPECT_FALSE(login.LoginAccepted);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(Module1::session().userName, QString());
    EXPECT_EQ(Module1::session().workMonth, today);
}

// Without the settings file the login cannot check anything: one box, and the window stays open.
TEST_F(LoginTest, MissingSettingsFileIsReportedAndTheWindowStays)
{
    QFile::remove(folder->data(QStringLiteral("qelvSetUp.mdb")));
    frmLogin login;
    typeAndOk(login, QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_FALSE(login.LoginAccepted);
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(ui::testing::shown().size(), 1u);
}

// --- passwords at rest ---------------------------------------------------------------------------------

namespace {

// The user table of an older file: passwords of at most 50 characters, kept in plain.
void makeOlderUserTable(const QString& file, const QString& rows)
{
    // The new table's rows go in the same script, after the CREATE, so they land in it. The
    // columns hold 50 characters at most and compare without case (NOCASE); a conversion later
    // retypes PassWord to TEXT(255).
    fixtures::exec(file,
                   QStringLiteral("DROP TABLE \"User\";"
                                  "CREATE TABLE \"User\" ("
                                  "  \"UserName\" TEXT(50) COLLATE NOCASE CHECK (length(\"UserName\") <= 50) NOT NULL,"
                                  "  \"PassWord\" TEXT(50) COLLATE NOCASE CHECK (length(\"PassWord\") <= 50));"
                                  // A file of before the layouts had versions.
                                  "PRAGMA user_version = 1;") +
                       rows);
}

// How often a text occurs in a file's bytes, without regard to the letters' case.
int occurrences(const QString& file, const QString& text)
{
    // Counts in the raw bytes, free pages included, so a password that has been overwritten must
    // leave no copy anywhere in the file.
    return int(fixtures::bytes(file).toLower().count(text.toLower().toUtf8()));
}

} // namespace

// A password matches as the login has always matched it, as the column compares text (only the letters A
// to Z without regard to case), whether it is kept as its hash or, in an older file, in plain.
TEST(OperatorPasswords, MatchAsTheColumnComparesTextWhetherHashedOrPlain)
{
    // The password as kept, the password typed, and whether they should match.
    struct Case {
        const char* kept;
        const char* typed;
        bool matches;
    };
    // Only ASCII letters ignore case: Admin/aDMIN and 密码Ab/密码aB match, Äpfel/äpfel does not. A
    // trailing space counts, and an empty password matches an empty one.
    const Case cases[] = {
        {"Admin", "aDMIN", true},   {"Äpfel", "äpfel", false}, {"Äpfel", "Äpfel", true},
        {"密码Ab", "密码aB", true}, {"pw", "pw ", false},      {"", "", true},
    };
    for (const Case& c : cases) {
        const QString kept = QString::fromUtf8(c.kept);
        const QString typed = QString::fromUtf8(c.typed);
        // Each kept password is also hashed, and both forms are checked, so the hash must give the
        // same answer the plain text does.
        const QString hash = operatorPasswords::stored(kept);
        EXPECT_TRUE(crypto::isPasswordHash(hash));
        EXPECT_EQ(operatorPasswords::matches(typed, hash), c.matches) << c.kept << " / " << c.typed;
        EXPECT_EQ(operatorPasswords::matches(typed, kept), c.matches) << c.kept << " / " << c.typed << " in plain";
    }
    // A NULL stored value matches nothing, not even an empty typed password.
    EXPECT_FALSE(operatorPasswords::matches(QString(), QVariant()));
}

class LoginPasswords : public LoginTest {
protected:
    // The settings file's path; lower-case, unlike the fixture's SetUp.
    QString setUp() const { return folder->data(QStringLiteral("qelvSetUp.mdb")); }
    // By rowid: the shipped admin is row 1, and the first row a test adds is row 2.
    QVariant kept(int row) const
    {
        return fixtures::probe(setUp(), QStringLiteral("SELECT PassWord FROM \"User\" WHERE rowid = %1").arg(row));
    }
    // Logs in on a window of its own; the operator's name as the login left it, or none when refused.
    std::optional<QString> logIn(const QString& user, const QString& password)
    {
        // Cleared first, so the name returned is the one this login wrote and not one left by an
        // earlier call.
        Module1::changeSession([](Session& s) { s.userName.clear(); });
        frmLogin login;
        typeAndOk(login, user, password);
        if (!login.LoginAccepted)
            return std::nullopt;
        return Module1::session().userName;
    }
};

// The shipped row is a hash that the name and password open in any letter case; a login does not
// rewrite it.
TEST_F(LoginPasswords, TheShippedAdminIsKeptAsAHashThatAdminOpens)
{
    const QString shipped = kept(1).toString();
    EXPECT_TRUE(crypto::isPasswordHash(shipped)) << shipped.toStdString();
    EXPECT_EQ(logIn(QStringLiteral("admin"), QStringLiteral("admin")), QStringLiteral("admin"));
    EXPECT_EQ(logIn(QStringLiteral("Admin"), QStringLiteral("ADMIN")), QStringLiteral("admin"));
    EXPECT_EQ(logIn(QStringLiteral("admin"), QStringLiteral("admin2")), std::nullopt);
    EXPECT_EQ(kept(1).toString(), shipped) << "a hash stays as it is";
    // The only "admin" in the file is the user name.
    EXPECT_EQ(occurrences(setUp(), QStringLiteral("admin")), 1);
}

// An older file with three operators: one to convert, one left for later, and one with no
// password.
TEST_F(LoginPasswords, APlainPasswordOfAnOlderFileLogsInOnceAndIsThenKeptAsItsHash)
{
    makeOlderUserTable(setUp(),
                       QStringLiteral("INSERT INTO \"User\" VALUES ('admin', 'Qx7-Plain!'), ('zhang', 'pw1'),"
                                      " ('li', NULL);"));
    // Rows and names before the conversion, to show that it rewrites the password in place without
    // adding, dropping or reordering rows.
    const QString order = QStringLiteral("SELECT rowid, UserName FROM \"User\" ORDER BY rowid");
    const QStringList rows = fixtures::probeRows(setUp(), order);

    // Every letter's case differs from the kept text, and it still matches.
    EXPECT_EQ(logIn(QStringLiteral("ADMIN"), QStringLiteral("qX7-pLAIN!")), QStringLiteral("admin"));
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    const QString hash = kept(1).toString();
    EXPECT_TRUE(crypto::isPasswordHash(hash)) << hash.toStdString();
    EXPECT_EQ(occurrences(setUp(), QStringLiteral("Qx7-Plain!")), 0) << "not even in the file's free space";
    EXPECT_EQ(kept(2).toString(), QStringLiteral("pw1")) << "another operator's password waits for their login";
    EXPECT_TRUE(kept(3).isNull());
    EXPECT_EQ(fixtures::probeRows(setUp(), order), rows);
    // The column is widened so the hash fits; the older one's CHECK allowed 50 characters.
    EXPECT_EQ(fixtures::probe(setUp(),
                              QStringLiteral("SELECT type FROM pragma_table_info('User') WHERE name = "
                                             "'PassWord'")),
              QStringLiteral("TEXT(255)"));

    // From now on the hash answers, in any letter case, and is not made again.
    EXPECT_EQ(logIn(QStringLiteral("admin"), QStringLiteral("qx7-plain!")), QStringLiteral("admin"));
    // Without the final "!" the hash refuses; that single refusal is the only box of the whole
    // test.
    EXPECT_EQ(logIn(QStringLiteral("admin"), QStringLiteral("Qx7-Plain")), std::nullopt);
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("密码错误，再试一次！")});
    EXPECT_EQ(kept(1).toString(), hash);
}

// Four rows named zhang in different cases: two with passwords, one NULL and one empty.
TEST_F(LoginPasswords, OperatorsOfOneNameEachLogInWithTheirOwnPassword)
{
    makeOlderUserTable(setUp(),
                       QStringLiteral("INSERT INTO \"User\" VALUES ('zhang', 'pw1'), ('ZHANG', 'pw2'),"
                                      " ('zhang', NULL), ('zhang', '');"));
    // Matches the ZHANG row and returns that row's name as stored; only that row is hashed.
    EXPECT_EQ(logIn(QStringLiteral("Zhang"), QStringLiteral("PW2")), QStringLiteral("ZHANG"));
    EXPECT_EQ(kept(1).toString(), QStringLiteral("pw1"));
    EXPECT_TRUE(crypto::isPasswordHash(kept(2).toString()));
    EXPECT_EQ(logIn(QStringLiteral("zhang"), QStringLiteral("pw1")), QStringLiteral("zhang"));
    EXPECT_TRUE(crypto::isPasswordHash(kept(1).toString()));
    EXPECT_TRUE(kept(3).isNull()) << "a row without a password matches none";
    for (const char* password : {"pw1", "pw2"})
        EXPECT_TRUE(logIn(QStringLiteral("zhang"), QString::fromLatin1(password))) << password;
    EXPECT_EQ(logIn(QStringLiteral("zhang"), QStringLiteral("pw3")), std::nullopt);
    // An empty password kept in plain logs in with an empty password, as it always did, and is hashed.
    EXPECT_EQ(logIn(QStringLiteral("zhang"), QString()), QStringLiteral("zhang"));
    EXPECT_TRUE(crypto::isPasswordHash(kept(4).toString()));
    EXPECT_TRUE(kept(3).isNull());
    EXPECT_TRUE(logIn(QStringLiteral("zhang"), QString()));
}

// The trigger aborts every UPDATE on User, so the hash of a successful login cannot be written.
TEST_F(LoginPasswords, AConversionThatCannotBeWrittenLeavesTheLoginStandingAndIsTriedAgain)
{
    fixtures::exec(setUp(),
                   QStringLiteral("INSERT INTO \"User\" VALUES ('wang', 'plain1');"
                                  "CREATE TRIGGER refuse BEFORE UPDATE ON \"User\" "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    {
        // Collects warnings only while this block lasts.
        fixtures::LoggedWarnings log;
        // The login still succeeds: one warning beginning "dropped: login:" and no box for the
        // operator.
        EXPECT_EQ(logIn(QStringLiteral("wang"), QStringLiteral("plain1")), QStringLiteral("wang"));
        ASSERT_EQ(log.list().size(), 1);
        EXPECT_TRUE(log.list()[0].startsWith(QStringLiteral("dropped: login:"))) << log.list()[0].toStdString();
    }
    EXPECT_TRUE(ui::testing::shown().empty());
    EXPECT_EQ(kept(2).toString(), QStringLiteral("plain1"));
    // Once updates go through again, the next login makes the conversion.
    fixtures::exec(setUp(), QStringLiteral("DROP TRIGGER refuse;"));
    EXPECT_EQ(logIn(QStringLiteral("wang"), QStringLiteral("plain1")), QStringLiteral("wang"));
    EXPECT_TRUE(crypto::isPasswordHash(kept(2).toString()));
}

// --- what a login costs ---------------------------------------------------------------------------------

namespace {

// The slow hashes a login computed, counted rather than timed.
crypto::Work workOf(const std::function<void()>& step)
{
    // The counters' difference across the step gives the hashes and iterations it made, whatever
    // the machine's speed.
    const crypto::Work before = crypto::workDone();
    step();
    const crypto::Work after = crypto::workDone();
    return {after.hashes - before.hashes, after.iterations - before.iterations};
}

} // namespace

// A refused login costs a hash of the program's count whether the name exists or not, and whatever the
// name's password is kept as: the time a refusal takes does not tell which names exist.
TEST_F(LoginPasswords, ARefusalCostsTheSameWhetherOrNotTheNameExists)
{
    // zhang kept in plain, li as a hash of only 1000 iterations.
    fixtures::exec(setUp(),
                   QStringLiteral("INSERT INTO \"User\" VALUES ('zhang', 'plain1'), ('li', '%1');")
                       .arg(crypto::hashPassword(QStringLiteral("cheap1"), 1000)));
    // The program's own iteration count.
    const qint64 full = crypto::passwordIterations;
    struct Case {
        const char* user;
        qint64 least, most; // iterations
    };
    // li may cost its own 1000-iteration hash on top of one at the program's count, hence the
    // upper bound full + 1000.
    const Case cases[] = {
        {"nobody", full, full}, // unknown
        {"admin", full, full}, // kept as a hash of the program's count
        {"zhang", full, full}, // kept in plain
        {"li", full, full + 1000}, // kept as a cheaper hash: that one, and the stand-in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ui::testing::clearShown();
        const crypto::Work work =
            workOf([&] { EXPECT_EQ(logIn(QString::fromLatin1(c.user), QStringLiteral("wrong")), std::nullopt); });
        EXPECT_GE(work.iterations, c.least);
        EXPECT_LE(work.iterations, c.most);
        EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("密码错误，再试一次！")});
    }
    // The refused plain password is not converted.
    EXPECT_EQ(kept(2).toString(), QStringLiteral("plain1")) << "a refusal stores nothing";
}

// A hash of far more iterations than the program makes comes from a file edited by hand: the login
// refuses it without computing it, and says the operator's password must be set again. The refusal
// costs what any other costs, the stand-in's hash.
TEST_F(LoginPasswords, AHashOfAnAbsurdCountIsRefusedAtOnceAndMustBeSetAgain)
{
    const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA");
    const QString hash = QStringLiteral("VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw");
    // A hash text whose count is 1000000000.
    const QString absurd = QStringLiteral("$pbkdf2-sha256$1000000000$%1$%2").arg(salt, hash);
    fixtures::exec(setUp(), QStringLiteral("INSERT INTO \"User\" VALUES ('wang', '%1');").arg(absurd));
    // Typing the stored text itself opens it no more than arbitrary text does.
    for (const QString& typed : {QStringLiteral("anything"), absurd}) {
        ui::testing::clearShown();
        const crypto::Work work = workOf([&] { EXPECT_EQ(logIn(QStringLiteral("WANG"), typed), std::nullopt); });
        // One hash, at the program's count: the billion-iteration one is never computed.
        EXPECT_EQ(work.hashes, 1) << "the stand-in only";
        EXPECT_EQ(work.iterations, crypto::passwordIterations) << "the absurd count is never computed";
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        // The message sends the operator to the 用户管理 window to set the password again (重新设置).
        EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("用户管理")))
            << ui::testing::shown()[0].text.toStdString();
        EXPECT_TRUE(ui::testing::shown()[0].text.contains(QStringLiteral("重新设置")));
        EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("登录"));
    }
    EXPECT_EQ(kept(2).toString(), absurd) << "nothing is written";
}

// A stored text that begins as a hash does but does not read is a damaged hash, never a password kept in
// plain: neither its own text nor the password it was made from opens it. The login says the operator's
// password must be set again, costs what any refusal costs, and stores nothing.
TEST_F(LoginPasswords, ADamagedHashIsRefusedAndMustBeSetAgain)
{
    // A real 1000-iteration hash of secret1. A leading '$' leaves section 0 empty, so
    // "$pbkdf2-sha256$1000$S$H" gives the scheme at 1, the count at 2, S at 3 and H at 4.
    const QString made = crypto::hashPassword(QStringLiteral("secret1"), 1000);
    ASSERT_TRUE(crypto::isPasswordHash(made));
    const QString salt = made.section(QLatin1Char('$'), 3, 3);
    const QString hash = made.section(QLatin1Char('$'), 4, 4);
    struct Case {
        const char* what;
        QString stored;
    };
    // Five damaged forms, all still beginning the way a hash does.
    const Case cases[] = {
        {"last character lost", made.chopped(1)},
        {"empty salt", QStringLiteral("$pbkdf2-sha256$1000$$%1").arg(hash)},
        {"hash field missing", QStringLiteral("$pbkdf2-sha256$1000$%1").arg(salt)},
        {"iteration count not a number", QStringLiteral("$pbkdf2-sha256$1k$%1$%2").arg(salt, hash)},
        {"nothing after the prefix", QStringLiteral("$pbkdf2-sha256$")},
    };
    // Row 2; each case then overwrites its password.
    fixtures::exec(setUp(), QStringLiteral("INSERT INTO \"User\" VALUES ('wang', NULL);"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::exec(setUp(),
                       QStringLiteral("UPDATE \"User\" SET PassWord = '%1' WHERE UserName = 'wang';").arg(c.stored));
        // Its own text typed against it does not match, so a damaged hash is never compared as
        // plain text.
        EXPECT_FALSE(operatorPasswords::matches(c.stored, c.stored));
        for (const QString& typed : {c.stored, QStringLiteral("secret1"), QStringLiteral("anything")}) {
            SCOPED_TRACE(typed.toStdString());
            ui::testing::clearShown();
            const crypto::Work work = workOf([&] { EXPECT_EQ(logIn(QStringLiteral("wang"), typed), std::nullopt); });
            // The message built for this operator's name, and no other box.
            EXPECT_EQ(ui::testing::shownTexts(),
                      QStringList{operatorPasswords::mustBeSetAgainText(QStringLiteral("wang"))});
            for (const auto& box : ui::testing::shown())
                EXPECT_EQ(box.title, QStringLiteral("登录"));
            EXPECT_EQ(work.hashes, 1) << "the stand-in, as any refusal";
            EXPECT_EQ(work.iterations, crypto::passwordIterations);
            EXPECT_EQ(kept(2).toString(), c.stored) << "nothing is written";
        }
    }
}

// A hash of fewer iterations than the program's own logs in and is then kept at the program's count.
TEST_F(LoginPasswords, ACheaperHashLogsInAndIsStoredAgainAtTheProgramsCount)
{
    // A valid hash, but of fewer iterations than the program makes.
    const QString cheap = crypto::hashPassword(QStringLiteral("cheap1"), 1000);
    fixtures::exec(setUp(), QStringLiteral("INSERT INTO \"User\" VALUES ('li', '%1');").arg(cheap));
    const crypto::Work first =
        workOf([&] { EXPECT_EQ(logIn(QStringLiteral("li"), QStringLiteral("CHEAP1")), QStringLiteral("li")); });
    // 1000 iterations to check the typed password, then a full count to hash it anew.
    EXPECT_EQ(first.iterations, 1000 + crypto::passwordIterations) << "checked, then hashed anew";
    const QString now = kept(2).toString();
    EXPECT_EQ(crypto::passwordHashIterations(now), crypto::passwordIterations) << now.toStdString();
    // Section 4 onward is the cheaper hash's digest; no copy of it is left in the file.
    EXPECT_EQ(occurrences(setUp(), cheap.section(QLatin1Char('$'), 4)), 0) << "the cheaper hash is overwritten";

    const crypto::Work second =
        workOf([&] { EXPECT_EQ(logIn(QStringLiteral("li"), QStringLiteral("cheap1")), QStringLiteral("li")); });
    // Now only the program's count is computed, and nothing is rewritten.
    EXPECT_EQ(second.iterations, crypto::passwordIterations);
    EXPECT_EQ(kept(2).toString(), now) << "stored once";
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
}
