// The single-record data-entry windows: the pattern's states, buttons, keys and errors, and what
// each of the five windows adds.
#include "platform/crypto/password_hash.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/core/Module1.h"
#include "qelv/frame/frmDWFQ.h"
#include "qelv/frame/frmHBJ.h"
#include "qelv/frame/frmHangYeLeiXing.h"
#include "qelv/frame/frmTZJCNR.h"
#include "qelv/frame/frmUser.h"
#include "qelv/frame/operator_passwords.h"
#include "tests/fixtures/db_peer.h"
#include "tests/fixtures/logged_warnings.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Texts in failure messages as text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The windows show this shared text, so the tests compare against the very same bytes rather than
// a copy of the words.
QString noCurrentRecord()
{
    return QString::fromUtf8(db::messages::noCurrentRecord);
}

// Types into a box as the operator does, replacing what a one-line box held; Chinese text comes
// as an input method's commit, as it does from a Chinese keyboard.
void type(QWidget* box, const QString& text)
{
    // Only a one-line box is emptied first; a multi-line box keeps its text and the new text goes
    // in at its cursor.
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
    }
    // A single character at or above 128 sends the whole string as one commit: "AB" goes key by
    // key, while "一中队" arrives as one input-method event.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Each test gets a fresh program folder with the shipped data files, and then the program's
// startup defaults from Module1.
class DataEntryTest : public fixtures::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Module1::setStartupDefaults();
    }
    // The data file that holds HangYeLeiXing and DanWeiFenQu; setUp() below holds User, hbj and
    // tz.
    QString dw() const { return folder->data(QStringLiteral("qelvdw.mdb")); }
    QString setUp() const { return folder->data(QStringLiteral("qelvSetUp.mdb")); }
    // Five industry types, stored out of order: the window shows them sorted.
    void fiveTypes() const
    {
        // Inserted in this order, the rows get row ids C 1, A 2, E 3, B 4, D 5, so the window's
        // first row, A, is row id 2.
        fixtures::exec(dw(), QStringLiteral("INSERT INTO HangYeLeiXing VALUES ('C'),('A'),('E'),('B'),('D');"));
    }
    // The position counts from 1: after moveToIndex(2), which counts from 0, it reads 3.
    static int position(DataEntryForm& w) { return w.recordset()->absolutePosition(); }
    static QString shown(DataEntryForm& w) { return qobject_cast<QLineEdit*>(w.txtFields[0])->text(); }
    // Returns true only in the browsing state: all five command buttons visible, all four
    // navigation buttons enabled, and Update and Cancel hidden. Otherwise it requires the exact
    // opposite, the adding or editing state, and records a failure if the buttons are in a mix of
    // the two.
    static bool browsingButtons(DataEntryForm& w)
    {
        const bool shown = w.cmdAdd->isVisibleTo(&w) && w.cmdEdit->isVisibleTo(&w) && w.cmdDelete->isVisibleTo(&w) &&
            w.cmdRefresh->isVisibleTo(&w) && w.cmdClose->isVisibleTo(&w);
        const bool hidden = !w.cmdAdd->isVisibleTo(&w) && !w.cmdEdit->isVisibleTo(&w) &&
            !w.cmdDelete->isVisibleTo(&w) && !w.cmdRefresh->isVisibleTo(&w) && !w.cmdClose->isVisibleTo(&w);
        const bool navigation =
            w.cmdFirst->isEnabled() && w.cmdPrevious->isEnabled() && w.cmdNext->isEnabled() && w.cmdLast->isEnabled();
        const bool noNavigation = !w.cmdFirst->isEnabled() && !w.cmdPrevious->isEnabled() && !w.cmdNext->isEnabled() &&
            !w.cmdLast->isEnabled();
        const bool editButtons = w.cmdUpdate->isVisibleTo(&w) && w.cmdCancel->isVisibleTo(&w);
        const bool noEditButtons = !w.cmdUpdate->isVisibleTo(&w) && !w.cmdCancel->isVisibleTo(&w);
        if (shown && navigation && noEditButtons)
            return true;
        EXPECT_TRUE(hidden && noNavigation && editButtons) << "buttons are in neither state";
        return false;
    }
};

} // namespace

// Each step does its action, then checks both flags, the button state, the position, the status
// text and the first box. While adding, the position is 6 because the new row follows the five. An
// added row stays at 6 after Update and moves to its sorted place only on Refresh.
TEST_F(DataEntryTest, StatesButtonsAndStatusTextsThroughASession)
{
    fiveTypes();
    frmHangYeLeiXing w;
    w.show();
    struct Step {
        const char* action; // a button, or "type:<text>"
        bool adding, editing;
        int position;
        const char* status;
        const char* box;
    };
    const Step steps[] = {
        {"", false, false, 1, "Record: 1", "A"},
        {"cmdNext", false, false, 2, "Record: 2", "B"},
        {"cmdAdd", true, false, 6, "添加记录", ""},
        {"cmdCancel", false, false, 2, "Record: 2", "B"},
        {"cmdEdit", false, true, 2, "编辑记录", "B"},
        {"type:BB", false, true, 2, "编辑记录", "BB"},
        {"cmdUpdate", false, false, 2, "编辑记录", "BB"}, // Update shows no new text
        {"cmdNext", false, false, 3, "Record: 3", "C"},
        {"cmdAdd", true, false, 6, "添加记录", ""},
        {"type:AB", true, false, 6, "添加记录", "AB"},
        {"cmdUpdate", false, false, 6, "Record: 6", "AB"}, // the added row stands last until Refresh
        {"cmdRefresh", false, false, 1, "Record: 1", "A"},
        {"cmdLast", false, false, 6, "Record: 6", "E"},
        {"cmdFirst", false, false, 1, "Record: 1", "A"},
    };
    for (const Step& s : steps) {
        const QString action = QString::fromLatin1(s.action);
        SCOPED_TRACE(action.toStdString());
        // The prefix has five characters, so mid(5) is the text to type.
        if (action.startsWith(QLatin1String("type:"))) {
            type(w.txtFields[0], action.mid(5));
        } else if (!action.isEmpty()) {
            // Buttons are found by object name, so each action string must match one. The ASSERT
            // keeps a step from clicking a button the operator could not reach.
            auto* b = w.findChild<QPushButton*>(action);
            ASSERT_TRUE(b && b->isVisibleTo(&w) && b->isEnabled());
            b->click();
        }
        EXPECT_EQ(w.mbAddNewFlag, s.adding);
        EXPECT_EQ(w.mbEditFlag, s.editing);
        EXPECT_EQ(browsingButtons(w), !s.adding && !s.editing);
        EXPECT_EQ(position(w), s.position);
        EXPECT_EQ(w.lblStatus->text(), QString::fromUtf8(s.status));
        EXPECT_EQ(shown(w), QString::fromUtf8(s.box));
    }
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    // Both the edited row and the added row reached the file.
    EXPECT_EQ(
        fixtures::probe(dw(), QStringLiteral("select count(*) from HangYeLeiXing where HangYeLeiXing in ('AB','BB')"))
            .toInt(),
        2);
}

// Every case starts at row 3 of 5. Exactly Ctrl goes to an end, and Ctrl with Shift or Alt counts
// as a plain one-row move. The keypad flag does not change Ctrl, and Ctrl+A does not move.
TEST_F(DataEntryTest, NavigationKeysWhileBrowsing)
{
    fiveTypes();
    frmHangYeLeiXing w;
    w.show();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers shift;
        int expected; // from row 3 of 5
    };
    const Case cases[] = {
        {Qt::Key_Home, Qt::NoModifier, 1},
        {Qt::Key_End, Qt::NoModifier, 5},
        {Qt::Key_Up, Qt::NoModifier, 2},
        {Qt::Key_PageUp, Qt::NoModifier, 2},
        {Qt::Key_Up, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, 2}, // not exactly Ctrl
        {Qt::Key_Up, Qt::ShiftModifier, 2},
        {Qt::Key_Down, Qt::NoModifier, 4},
        {Qt::Key_PageDown, Qt::NoModifier, 4},
        {Qt::Key_Down, Qt::ControlModifier, 5},
        {Qt::Key_PageDown, Qt::ControlModifier, 5},
        {Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier, 4},
        {Qt::Key_Down, Qt::ControlModifier | Qt::KeypadModifier, 5}, // the keypad's arrows are the same keys
        {Qt::Key_A, Qt::ControlModifier, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.shift).toString().toStdString());
        // Index 2, counted from 0, is row 3.
        w.recordset()->moveToIndex(2);
        QTest::keyClick(w.txtFields[0], c.key, c.shift);
        EXPECT_EQ(position(w), c.expected);
        EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: %1").arg(c.expected));
    }
    // From row 3 no move reaches past an end, so no case beeps.
    EXPECT_EQ(ui::testing::beeps(), 0);
    // The key also reaches the box: Home after the move puts its cursor at the start.
    auto* box = qobject_cast<QLineEdit*>(w.txtFields[0]);
    w.recordset()->moveToIndex(2);
    QTest::keyClick(box, Qt::Key_Home);
    // The handler moves the row and still lets the box handle the key.
    EXPECT_EQ(box->cursorPosition(), 0);
    // A key sent to the window itself acts once.
    w.recordset()->moveToIndex(2);
    // Row 3 to row 4, not 5: the window handles a key sent to it directly only once.
    QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(position(w), 4);
}

TEST_F(DataEntryTest, KeysAreIgnoredWhileAddingOrEditingAndEscClosesWhileBrowsing)
{
    fiveTypes();
    // A new window for each state, so Esc closing the first does not affect the second.
    for (const char* state : {"cmdEdit", "cmdAdd"}) {
        SCOPED_TRACE(state);
        frmHangYeLeiXing w;
        w.show();
        w.cmdNext->click();
        w.findChild<QPushButton*>(QString::fromLatin1(state))->click();
        const int before = position(w);
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_Escape})
            QTest::keyClick(w.txtFields[0], k);
        EXPECT_EQ(position(w), before);
        EXPECT_TRUE(w.isVisible()) << "Esc does not close while adding or editing";
        w.cmdCancel->click();
        // Once Cancel is back in browsing, the same Esc hides the window.
        QTest::keyClick(w.txtFields[0], Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
}

// The window is never shown; clicks and keys still reach it. Each attempt to move past an end adds
// exactly one beep and leaves the row where it was.
TEST_F(DataEntryTest, BeepsAndStaysAtEitherEnd)
{
    fiveTypes();
    frmHangYeLeiXing w;
    w.cmdPrevious->click();
    EXPECT_EQ(position(w), 1);
    EXPECT_EQ(ui::testing::beeps(), 1);
    w.cmdLast->click();
    w.cmdNext->click();
    EXPECT_EQ(position(w), 5);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 5"));
    EXPECT_EQ(ui::testing::beeps(), 2);
    QTest::keyClick(w.txtFields[0], Qt::Key_PageDown);
    EXPECT_EQ(position(w), 5);
    EXPECT_EQ(ui::testing::beeps(), 3);
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(DataEntryTest, AnEmptyTableOpensAndOnlyFirstAndLastReportThatThereIsNoRow)
{
    frmDWFQ w; // the shipped squad table is empty
    EXPECT_TRUE(ui::testing::shown().empty());
    // With no row the status keeps its prefix and shows no number.
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: "));
    // Next and Previous on an empty table neither beep nor show a message; only First and Last do.
    w.cmdNext->click();
    w.cmdPrevious->click();
    EXPECT_EQ(ui::testing::beeps(), 0);
    EXPECT_TRUE(ui::testing::shown().empty());
    w.cmdFirst->click();
    w.cmdLast->click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList({noCurrentRecord(), noCurrentRecord()}));
    // The dialogs carry the program's name as their title.
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("Tevrano"));
}

TEST_F(DataEntryTest, CancelReturnsToTheRowOfTheLastAddElseToTheFirstRow)
{
    fiveTypes();
    {
        // Editing from row 3 and cancelling lands on row 1, not row 3, since no Add has set a
        // bookmark.
        frmHangYeLeiXing w;
        w.recordset()->moveToIndex(2);
        w.cmdEdit->click();
        type(w.txtFields[0], QStringLiteral("dropped"));
        w.cmdCancel->click();
        EXPECT_EQ(position(w), 1) << "no Add yet: the first row";
        EXPECT_EQ(shown(w), QStringLiteral("A"));
    }
    {
        frmHangYeLeiXing w;
        // The Add starts from row 2, which becomes the bookmark that every later Cancel returns
        // to.
        w.cmdNext->click();
        w.cmdAdd->click();
        w.cmdCancel->click();
        EXPECT_EQ(position(w), 2);
        EXPECT_EQ(w.recordset()->recordCount(), 5) << "the added row is gone";
        w.recordset()->moveToIndex(3);
        w.cmdEdit->click();
        w.cmdCancel->click();
        EXPECT_EQ(position(w), 2) << "the bookmark of the last Add, also after an Edit";
    }
    // Neither window wrote anything: the Cancel after Add removed the new row and the edit was
    // dropped.
    EXPECT_EQ(fixtures::probe(dw(), QStringLiteral("select count(*) from HangYeLeiXing")).toInt(), 5);
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(DataEntryTest, AFailedUpdateLeavesTheWindowInItsStateToCorrectOrCancel)
{
    // Adding with an empty name fails once; the window keeps adding with Update showing and
    // navigation off, so the operator can correct it.
    frmUser w; // UserName is required
    w.cmdAdd->click();
    w.cmdUpdate->click();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(ui::testing::shownTexts()[0].startsWith(QString::fromUtf8(db::messages::requiredField)))
        << ui::testing::shownTexts()[0].toStdString();
    EXPECT_TRUE(w.mbAddNewFlag);
    EXPECT_TRUE(w.cmdUpdate->isVisibleTo(&w));
    EXPECT_FALSE(w.cmdNext->isEnabled());
    type(w.txtFields[0], QStringLiteral("zhang"));
    type(w.txtFields[1], QStringLiteral("pw"));
    w.cmdUpdate->click();
    // Still only the first message: the second Update succeeded.
    EXPECT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_FALSE(w.mbAddNewFlag);
    // The new user follows the shipped admin, so it is row 2.
    EXPECT_EQ(position(w), 2);
    const QVariant kept =
        fixtures::probe(setUp(), QStringLiteral("select PassWord from [User] where UserName='zhang'"));
    EXPECT_TRUE(crypto::isPasswordHash(kept.toString())) << kept.toString().toStdString();
    EXPECT_TRUE(operatorPasswords::matches(QStringLiteral("pw"), kept));
}

// Another copy of the program (a second process) changed the row, or deleted it and added another
// that took its row id: Update and Delete say so once and write nothing; Cancel and Refresh then show
// what the other copy left.
TEST_F(DataEntryTest, AnUpdateOrDeleteOfARowAnotherCopyChangedWritesNothingAndSaysSo)
{
    fiveTypes(); // row ids: C 1, A 2, E 3, B 4, D 5
    // Lists value#rowid for every row ordered by row id (column 1 of the inner select), so a test
    // can see which id each value holds.
    auto types = [this] {
        return fixtures::probe(dw(),
                               QStringLiteral("select group_concat(HangYeLeiXing || '#' || rowid, ',') from "
                                              "(select rowid, * from HangYeLeiXing order by 1)"))
            .toString();
    };
    frmHangYeLeiXing w;
    w.show();
    // A second process with its own connection to the same file.
    fixtures::DbPeer other;
    ASSERT_TRUE(other.call({QStringLiteral("open"), dw()}).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(other
                    .call({QStringLiteral("exec"),
                           QStringLiteral("UPDATE HangYeLeiXing SET HangYeLeiXing = 'A1' WHERE "
                                          "HangYeLeiXing = 'A'")})
                    .startsWith(QStringLiteral("ok")));
    // The window still holds 'A' as it read it, while the file now holds 'A1' under the same row
    // id 2.
    w.cmdEdit->click();
    type(w.txtFields[0], QStringLiteral("AA"));
    w.cmdUpdate->click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList({QString::fromUtf8(db::messages::rowChanged)}));
    EXPECT_EQ(types(), QStringLiteral("C#1,A1#2,E#3,B#4,D#5"));
    EXPECT_EQ(shown(w), QStringLiteral("A")) << "the row as it was read";
    EXPECT_TRUE(w.mbEditFlag) << "the window stays editing, as after any failed Update";
    w.cmdCancel->click();
    // Cancel leaves editing; only Refresh rereads the file and shows the other copy's value.
    w.cmdRefresh->click();
    EXPECT_EQ(shown(w), QStringLiteral("A1"));

    // D, the row added last, deleted and F added, which took its row id.
    w.cmdLast->click();
    // Sorted, the rows are A1, B, C, D, E, so Last then Previous lands on D, row id 5.
    w.cmdPrevious->click();
    ASSERT_EQ(shown(w), QStringLiteral("D"));
    for (const char* sql :
         {"DELETE FROM HangYeLeiXing WHERE HangYeLeiXing = 'D'", "INSERT INTO HangYeLeiXing VALUES ('F')"})
        ASSERT_TRUE(other.call({QStringLiteral("exec"), QString::fromUtf8(sql)}).startsWith(QStringLiteral("ok")));
    // F reuses row id 5, so the id alone still matches; the window refuses the Delete because the
    // row's content differs.
    ASSERT_EQ(types(), QStringLiteral("C#1,A1#2,E#3,B#4,F#5"));
    w.cmdDelete->click();
    // The first message is the one from the failed Update earlier in the test.
    ASSERT_EQ(ui::testing::shown().size(), 2u);
    EXPECT_EQ(ui::testing::shownTexts()[1], QString::fromUtf8(db::messages::rowChangedNotDeleted));
    EXPECT_EQ(types(), QStringLiteral("C#1,A1#2,E#3,B#4,F#5"));
    EXPECT_EQ(shown(w), QStringLiteral("D"));
}

TEST_F(DataEntryTest, TextTypedWhileBrowsingIsWrittenOnTheNextMove)
{
    fiveTypes();
    frmHangYeLeiXing w;
    w.show();
    // Row id 2 holds 'A', the window's first row.
    const QString first = QStringLiteral("select HangYeLeiXing from HangYeLeiXing where rowid = 2"); // 'A'
    type(w.txtFields[0], QStringLiteral("AA"));
    EXPECT_EQ(fixtures::probe(dw(), first).toString(), QStringLiteral("A"));
    // The move writes the typed text and then shows the next row.
    QTest::keyClick(w.txtFields[0], Qt::Key_Down);
    EXPECT_EQ(fixtures::probe(dw(), first).toString(), QStringLiteral("AA"));
    EXPECT_EQ(shown(w), QStringLiteral("B"));
    // Closing without a move writes nothing.
    type(w.txtFields[0], QStringLiteral("BB"));
    // Closing discards the typed 'BB'.
    w.close();
    EXPECT_EQ(
        fixtures::probe(dw(), QStringLiteral("select count(*) from HangYeLeiXing where HangYeLeiXing='BB'")).toInt(),
        0);
}

TEST_F(DataEntryTest, DeleteGoesToTheNextRowAndDeletingTheOnlyRowReportsTheMoveAfterIt)
{
    fiveTypes();
    {
        frmHangYeLeiXing w;
        // Row 2 is B; deleting it shows C, the row that followed.
        w.cmdNext->click();
        w.cmdDelete->click();
        EXPECT_EQ(shown(w), QStringLiteral("C"));
        w.cmdLast->click();
        // Deleting E, the last row, shows D: with no row after it, the window falls back to the
        // last one.
        w.cmdDelete->click();
        EXPECT_EQ(shown(w), QStringLiteral("D")) << "past the end: the last row";
        EXPECT_TRUE(ui::testing::shown().empty());
    }
    // A, C and D remain in the file.
    EXPECT_EQ(
        fixtures::probe(
            dw(),
            QStringLiteral("select group_concat(HangYeLeiXing, '') from (select * from HangYeLeiXing order by 1)"))
            .toString(),
        QStringLiteral("ACD"));

    fixtures::exec(dw(), QStringLiteral("DELETE FROM DanWeiFenQu; INSERT INTO DanWeiFenQu VALUES ('一中队');"));
    frmDWFQ only;
    // The only row is deleted, and the move after it finds no row and reports noCurrentRecord.
    only.cmdDelete->click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList({noCurrentRecord()}));
    EXPECT_EQ(fixtures::probe(dw(), QStringLiteral("select count(*) from DanWeiFenQu")).toInt(), 0);
}

TEST_F(DataEntryTest, TheLastOperatorIsNeverDeleted)
{
    const QString refusal = QStringLiteral("不能删除最后一个用户，否则将无人能够登录。");
    auto operators = [this] {
        return fixtures::probe(
                   setUp(),
                   QStringLiteral("select group_concat(UserName, ',') from (select UserName from [User] order by 1)"))
            .toString();
    };
    frmUser w; // the shipped admin only
    // The refusal needs only Ok, writes nothing, and keeps admin current.
    w.cmdDelete->click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList({refusal}));
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(operators(), QStringLiteral("admin"));
    EXPECT_EQ(shown(w), QStringLiteral("admin")) << "and stays current";
    // With a second operator either one may go, but not both.
    w.cmdAdd->click();
    type(w.txtFields[0], QStringLiteral("zhang"));
    type(w.txtFields[1], QStringLiteral("pw"));
    w.cmdUpdate->click();
    // Sorted by name, admin comes first, so First goes to admin.
    w.cmdFirst->click();
    w.cmdDelete->click();
    // Still only the first refusal: admin was deleted because zhang remained.
    EXPECT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(operators(), QStringLiteral("zhang"));
    EXPECT_EQ(shown(w), QStringLiteral("zhang"));
    // Now zhang is the only operator, so this second Delete is refused.
    w.cmdDelete->click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList({refusal, refusal}));
    EXPECT_EQ(operators(), QStringLiteral("zhang"));
}

// --- the users window ----------------------------------------------------------------------------------

namespace {

QVariant keptPassword(const QString& file, const QString& user)
{
    // The user name goes straight into the SQL, so it must contain no quote.
    return fixtures::probe(file, QStringLiteral("select PassWord from [User] where UserName='%1'").arg(user));
}

// Whether any control of the window shows the text.
bool showsAnywhere(const QWidget& w, const QString& text)
{
    // A password box's displayText differs from its text, so both are searched.
    for (const QLineEdit* e : w.findChildren<QLineEdit*>())
        if (e->text().contains(text) || e->displayText().contains(text))
            return true;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->text().contains(text))
            return true;
    return false;
}

} // namespace

TEST_F(DataEntryTest, TheUsersWindowNeverShowsAPasswordAndKeepsANewOneAsItsHash)
{
    // A plain password, as older files kept it, next to admin's hash.
    fixtures::exec(setUp(), QStringLiteral("INSERT INTO [User] VALUES ('zhang', 'plainpw');")); // an older file's
    const QString adminHash = keptPassword(setUp(), QStringLiteral("admin")).toString();
    frmUser w;
    w.show();
    auto* box = qobject_cast<QLineEdit*>(w.txtFields[1]);
    // Both rows show the name and an empty password box; none of the three texts appears in any
    // control.
    for (const char* row : {"admin", "zhang"}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(shown(w), QString::fromLatin1(row));
        EXPECT_EQ(box->text(), QString());
        for (const QString& kept : {adminHash, QStringLiteral("plainpw"), QStringLiteral("pbkdf2")})
            EXPECT_FALSE(showsAnywhere(w, kept)) << kept.toStdString();
        w.cmdNext->click();
    }

    // An edit of the name alone keeps the password as it is kept.
    w.cmdFirst->click();
    w.cmdEdit->click();
    type(w.txtFields[0], QStringLiteral("root"));
    w.cmdUpdate->click();
    // Editing only the name leaves the stored hash exactly as it was.
    EXPECT_EQ(keptPassword(setUp(), QStringLiteral("root")).toString(), adminHash);

    // A new password is kept as its hash, which the login matches as it matches every password.
    w.cmdEdit->click();
    type(box, QStringLiteral("Neu-2"));
    w.cmdUpdate->click();
    EXPECT_EQ(box->text(), QString());
    QVariant kept = keptPassword(setUp(), QStringLiteral("root"));
    EXPECT_TRUE(crypto::isPasswordHash(kept.toString())) << kept.toString().toStdString();
    EXPECT_NE(kept.toString(), adminHash);
    // "Neu-2" was typed and "NEU-2" matches, so the check does not tell letter case apart.
    EXPECT_TRUE(operatorPasswords::matches(QStringLiteral("NEU-2"), kept));
    EXPECT_FALSE(operatorPasswords::matches(QStringLiteral("admin"), kept));
    EXPECT_FALSE(showsAnywhere(w, kept.toString()));

    // Typed while browsing, it goes in with the move to the next row, which shows an empty box.
    type(box, QStringLiteral("other"));
    // The Down key stores the typed password on root, then shows zhang with the box empty again.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(shown(w), QStringLiteral("zhang"));
    EXPECT_EQ(box->text(), QString());
    EXPECT_TRUE(operatorPasswords::matches(QStringLiteral("other"), keptPassword(setUp(), QStringLiteral("root"))));

    // Cancel drops a password typed in an edit.
    w.cmdEdit->click();
    type(box, QStringLiteral("dropped"));
    w.cmdCancel->click();
    EXPECT_EQ(box->text(), QString());
    // zhang keeps the plain text from the older file; the cancelled edit wrote nothing.
    EXPECT_EQ(keptPassword(setUp(), QStringLiteral("zhang")).toString(), QStringLiteral("plainpw"));
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(DataEntryTest, AnOperatorIsAddedOnlyWithAPassword)
{
    // The full required-field text names User.PassWord; comparing all of it shows the name was
    // accepted and the password was missing.
    const QString refusal =
        QString::fromUtf8(db::messages::requiredField) + QStringLiteral("：字段“User.PassWord”必须有一个值。");
    frmUser w;
    auto* box = qobject_cast<QLineEdit*>(w.txtFields[1]);
    w.cmdAdd->click();
    type(w.txtFields[0], QStringLiteral("li"));
    w.cmdUpdate->click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{refusal});
    EXPECT_TRUE(w.mbAddNewFlag);
    EXPECT_EQ(fixtures::probe(setUp(), QStringLiteral("select count(*) from [User]")).toInt(), 1);

    // The table refuses the name (too long): the password typed is kept for the next Update.
    type(w.txtFields[0], QString(51, QLatin1Char('x')));
    type(box, QStringLiteral("pw"));
    w.cmdUpdate->click();
    ASSERT_EQ(ui::testing::shown().size(), 2u);
    EXPECT_TRUE(ui::testing::shownTexts()[1].startsWith(QString::fromUtf8(db::messages::fieldTooSmall)))
        << ui::testing::shownTexts()[1].toStdString();
    // Only the name is typed again; the earlier "pw" still in the box is what gets stored.
    type(w.txtFields[0], QStringLiteral("li"));
    w.cmdUpdate->click();
    // Still two messages: the last Update succeeded.
    EXPECT_EQ(ui::testing::shown().size(), 2u);
    EXPECT_FALSE(w.mbAddNewFlag);
    EXPECT_TRUE(operatorPasswords::matches(QStringLiteral("pw"), keptPassword(setUp(), QStringLiteral("li"))));
}

struct Breakage {
    // The name suffixes the test name, and arrange damages the folder before the window opens.
    const char* name;
    std::function<void(const fixtures::ProgramFolder&)> arrange;
};

class MissingPartTest : public DataEntryTest, public ::testing::WithParamInterface<Breakage> { };

TEST_P(MissingPartTest, TheWindowShowsTheErrorAndStaysUsable)
{
    // One part of the data is broken, so the window opens with one loading error and no recordset.
    GetParam().arrange(*folder);
    frmHangYeLeiXing w;
    ASSERT_EQ(ui::testing::shown().size(), 1u) << "the loading error";
    EXPECT_EQ(w.recordset(), nullptr);
    ui::testing::clearShown();
    w.show();
    w.cmdNext->click();
    w.cmdAdd->click();
    QTest::keyClick(w.txtFields[0], Qt::Key_End);
    // Next, Add and End each report the closed recordset once, three messages in all.
    EXPECT_EQ(ui::testing::shownTexts(), QStringList(3, QString::fromUtf8(db::messages::closed)));
    {
        // Cancelling passes over the steps it cannot do, silently for the operator but not in the log.
        fixtures::LoggedWarnings log;
        // Cancel adds no dialog; each of the two steps it skips leaves one warning with its reason
        // in the log.
        w.cmdCancel->click();
        EXPECT_EQ(ui::testing::shown().size(), 3u);
        const QString closed = QString::fromUtf8(db::messages::closed);
        EXPECT_EQ(log.list(),
                  (QStringList{
                      QStringLiteral("dropped: cancel: cancelling the recordset's update: ") + closed,
                      QStringLiteral("dropped: cancel: returning to the row before the edit: ") + closed,
                  }));
    }
    // Close still works, so the operator can leave the broken window.
    w.cmdClose->click();
    EXPECT_FALSE(w.isVisible());
}

// Three ways to break the same table: remove the file, drop the table, or rename its only column.
INSTANTIATE_TEST_SUITE_P(
    Breakages, MissingPartTest,
    ::testing::Values(
        Breakage{"file", [](const fixtures::ProgramFolder& f) { QFile::remove(f.data(QStringLiteral("qelvdw.mdb"))); }},
        Breakage{"table",
                 [](const fixtures::ProgramFolder& f) {
                     fixtures::exec(f.data(QStringLiteral("qelvdw.mdb")), QStringLiteral("DROP TABLE HangYeLeiXing;"));
                 }},
        Breakage{"field",
                 [](const fixtures::ProgramFolder& f) {
                     fixtures::exec(
                         f.data(QStringLiteral("qelvdw.mdb")),
                         QStringLiteral("ALTER TABLE HangYeLeiXing RENAME COLUMN HangYeLeiXing TO LeiXing;"));
                 }}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

// --- the payee window ----------------------------------------------------------------------------------

class PayeeTest : public DataEntryTest {
protected:
    void SetUp() override
    {
        DataEntryTest::SetUp();
        // Known old values, so each test can tell which fields the window overwrote.
        Module1::changeSession([&](Session& s) {
            s.payee.name = QStringLiteral("旧名");
            s.payee.account = QStringLiteral("旧账号");
            s.payee.bank = QStringLiteral("旧银行");
            s.payee.collectionId = QStringLiteral("旧ID");
        });
    }
    QStringList payee() const
    {
        return {Module1::session().payee.name, Module1::session().payee.account, Module1::session().payee.bank,
                Module1::session().payee.collectionId};
    }
};

TEST_F(PayeeTest, ClosingCopiesTheFirstRowInNameOrderIntoThePayeeVariables)
{
    // The columns are name, bank, account and ID; payee() lists name, account, bank and ID, so
    // "农行城关" is the bank and "111" the account.
    fixtures::exec(
        setUp(),
        QStringLiteral("INSERT INTO hbj VALUES ('B局', '工行', '222', 'IDB'), ('A局', '农行城关', '111', 'IDA');"));
    frmHBJ w;
    // The window closes on B局, its last row, yet A局 is copied because it sorts first by name.
    w.cmdLast->click();
    w.close();
    EXPECT_EQ(payee(), QStringList({"A局", "111", "农行城关", "IDA"}));
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(PayeeTest, AChangedFirstRowIsInTheVariablesAtOnce)
{
    fixtures::exec(setUp(), QStringLiteral("INSERT INTO hbj VALUES ('A局', '农行', '111', 'IDA');"));
    frmHBJ w;
    w.cmdEdit->click();
    // The third box holds the account.
    type(w.txtFields[2], QStringLiteral("999"));
    w.cmdUpdate->click();
    w.close();
    EXPECT_EQ(Module1::session().payee.account, QStringLiteral("999"));
    EXPECT_EQ(fixtures::probe(setUp(), QStringLiteral("select ZhangHao from hbj")).toString(), QStringLiteral("999"));
}

TEST_F(PayeeTest, NoRowOrAnEmptyFieldLeavesTheVariablesAsTheyWere)
{
    {
        frmHBJ w; // the shipped table has no row
        w.close();
        EXPECT_EQ(payee(), QStringList({"旧名", "旧账号", "旧银行", "旧ID"}));
    }
    // A NULL account and an empty bank both leave the old values, while name and ID are replaced.
    fixtures::exec(setUp(), QStringLiteral("INSERT INTO hbj VALUES ('A局', NULL, '', 'IDA');"));
    {
        frmHBJ w;
        w.close();
        EXPECT_EQ(payee(), QStringList({"A局", "旧账号", "旧银行", "IDA"}));
    }
    // With the table gone, the values left by the previous window remain.
    fixtures::exec(setUp(), QStringLiteral("DROP TABLE hbj;"));
    {
        frmHBJ w;
        w.close();
        EXPECT_EQ(payee(), QStringList({"A局", "旧账号", "旧银行", "IDA"}));
    }
    EXPECT_EQ(ui::testing::shown().size(), 1u) << "only the loading error of the missing table";
}

// --- the other windows -----------------------------------------------------------------------------------

TEST_F(DataEntryTest, TheFiveWindowsTitlesSizesAndLabels)
{
    // Width and height are in twips; ui::px converts them for comparison with the window's pixel
    // size.
    struct Case {
        std::function<DataEntryForm*()> make;
        const char* title;
        int width, height;
        QStringList labels;
    };
    const Case cases[] = {
        {[] { return new frmUser; }, "用户", 5775, 1545, {"用户名:", "密码:"}},
        {[] { return new frmHBJ; },
         "收款单位情况",
         5775,
         2055,
         {"委托收款单位名称:", "开户银行:", "账号:", "加密卡单位身份ID:"}},
        {[] { return new frmHangYeLeiXing; }, "行业管理", 5775, 1080, {"行业类型："}},
        {[] { return new frmDWFQ; }, "中队或大队", 5775, 1080, {"中队或大队:"}},
        {[] { return new frmTZJCNR; },
         "通知的基本内容",
         7350,
         4980,
         {"法律法规:", "交款期限:", "开户银行:", "账号:", "异议:", "电话:", "收款单位:", "校对人:"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DataEntryForm> w(c.make());
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->size(), QSize(ui::px(c.width), ui::px(c.height)));
        QStringList labels;
        for (QLabel* l : w->lblLabels)
            labels << l->text();
        EXPECT_EQ(labels, c.labels);
        // Boxes are named txtFields plus their index, so a window's first box can be found by
        // name.
        EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("txtFields0")), w->txtFields[0]);
        // The status bar stretches with the window: label 1500 twips short of its outer width.
        const double outer = ui::twips(w->frameGeometry().width());
        EXPECT_EQ(w->lblStatus->width(), ui::px(outer - 1500));
        EXPECT_EQ(w->cmdNext->x(), ui::px(outer - 1500 + 700));
        EXPECT_EQ(w->cmdLast->x(), ui::px(outer - 1500 + 700 + 340));
        // The status box sits at the bottom edge and the button box directly above it.
        EXPECT_EQ(w->picStatBox->geometry().bottom(), w->height() - 1);
        EXPECT_EQ(w->picButtons->geometry().bottom(), w->picStatBox->y() - 1);
    }
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(DataEntryTest, ThePasswordShowsStarsAndTheNoticeTextsHaveTallBoxes)
{
    frmUser user;
    // The first operator row is the shipped admin.
    EXPECT_EQ(qobject_cast<QLineEdit*>(user.txtFields[1])->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<QLineEdit*>(user.txtFields[0])->text(), QStringLiteral("admin"));

    frmTZJCNR notice;
    // The law, payment-term and objection fields take several lines, so they are multi-line boxes.
    for (int i : {0, 1, 4})
        EXPECT_NE(qobject_cast<QPlainTextEdit*>(notice.txtFields[i]), nullptr) << i;
    EXPECT_EQ(notice.txtFields[0]->height(), ui::px(885));
    notice.cmdEdit->click();
    type(notice.txtFields[0], QStringLiteral("《排污费征收使用管理条例》"));
    type(notice.txtFields[5], QStringLiteral("1234567"));
    // Both the multi-line field and the one-line phone field are written in the same Update.
    notice.cmdUpdate->click();
    EXPECT_EQ(fixtures::probe(setUp(), QStringLiteral("select FaLvFaGui || '/' || DianHua from tz")).toString(),
              QStringLiteral("《排污费征收使用管理条例》/1234567"));
    EXPECT_TRUE(ui::testing::shown().empty());
}
