/*
 * Exercises db::Recordset over a SQLite file that SetUp builds with three users, a kinds table of
 * every column type and a roles table, all reached through the connection cn. Each test drives the
 * recordset through moves, edits, adds, deletes, batches, filters, sorts or forward-only reads. It
 * then checks the recordset's state and, through fixtures::probe and probeRows on path, what
 * actually reached the file. Changes by another program between a read and a write are played by
 * fixtures::exec on the same path, and the recordset must answer them with db::RowChanged.
 * Failures are compared as message text caught by dbError or by the local rowChanged helper,
 * mostly against a prefix from db::messages.
 */
#include "tests/platform/db_fixture.h"

#include "platform/convert/currency.h"
#include "platform/files/files.h"

#include <QSignalSpy>
#include <functional>

using convert::Currency;
using db::ColumnDef;
using db::ColumnType;
using db::EditMode;
using db::LockType;
using db::Recordset;
using dbtest::dbError;

namespace {

// The text dbError is expected to return whenever an action needs a current row and there is none:
// before the first row, after the last, on an empty recordset, or right after a delete.
const QString noCurrent = QString::fromUtf8(db::messages::noCurrentRecord);

// Three operators, a table of every column type, and a second table to join with.
class RecordsetTest : public dbtest::DataFolderTest {
protected:
    // Builds the file with the User and kinds tables from the dbtest column lists plus a roles
    // table, then opens it through cn. Users go in as carol, admin, bob, so their row ids 1, 2, 3
    // differ from their sorted order; later tests rely on bob holding row id 3 and on the sort in
    // users() putting admin first.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        const QList<ColumnDef> user = dbtest::userColumns();
        const QList<ColumnDef> kinds = dbtest::kindColumns(false);
        // roles.UserName ignores letter case, so its single row ADMIN matches the user admin in
        // the join and IN queries below. path keeps what make returns, and every probe reads the
        // file through it rather than through cn.
        path = make(QStringLiteral("qelvSetUp.mdb"),
                    dbtest::tableSql(QStringLiteral("User"), user) + dbtest::tableSql(QStringLiteral("kinds"), kinds) +
                        QStringLiteral("INSERT INTO \"User\" VALUES ('carol', 'c'), ('admin', 'a'), ('bob', 'b');"
                                       "CREATE TABLE roles (UserName TEXT(50) COLLATE NOCASE, Role TEXT(20));"
                                       "INSERT INTO roles VALUES ('ADMIN', 'all');"));
        // The name differs only in letter case from the one given to make; the tests expect this
        // connection to reach the same file that path names.
        cn.openPath(file(QStringLiteral("QELVSETUP.mdb")));
    }

    // The recordset most tests use: two columns sorted by name, so the rows are admin, bob, carol
    // at indexes 0 to 2 and absolute positions 1 to 3. Optimistic is the default lock, under which
    // the tests below see each edit written on its own.
    std::unique_ptr<Recordset> users(LockType lock = LockType::Optimistic)
    {
        return cn.openRecordset(QStringLiteral("select UserName,PassWord from [User] Order by UserName"), {}, lock);
    }
    QStringList namesInFile() const
    {
        // Reads the names straight from the file, not through cn, so it shows only what the
        // recordset has actually written. An empty table gives a Null group_concat, and
        // SkipEmptyParts turns that into an empty list rather than a list of one empty name.
        return fixtures::probe(
                   path,
                   QStringLiteral(
                       "SELECT group_concat(UserName, ',') FROM (SELECT UserName FROM \"User\" ORDER BY UserName)"))
            .toString()
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    // The first column of the current row. value throws the no-current-row error when the
    // recordset stands on no row, so a test calls this only where a row is expected.
    static QString name(const Recordset& rs) { return rs.value(0).toString(); }

    QString path;
    db::Connection cn;
};

TEST_F(RecordsetTest, MovesThroughTheRowsWithBofEofAndPosition)
{
    // Each step gives the flags, the position and the name expected after it. Worked trace: from
    // carol at 3, move(-5) lands before the first row (BOF, PosBOF) without an error, and move(9)
    // from there lands after the last (EOF, PosEOF), so move stops at the ends instead of failing.
    auto rs = users();
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->absolutePosition(), 1); // on the first row at opening
    EXPECT_EQ(name(*rs), QStringLiteral("admin"));

    enum Op { First, Last, Next, Previous, MoveBy };
    const struct {
        Op op;
        int by;
        bool bof, eof;
        int position;
        const char* name; // nullptr: no current row
    } steps[] = {
        {Next, 0, false, false, 2, "bob"},
        {Next, 0, false, false, 3, "carol"},
        {Next, 0, false, true, db::PosEOF, nullptr},
        {Previous, 0, false, false, 3, "carol"},
        {First, 0, false, false, 1, "admin"},
        {Previous, 0, true, false, db::PosBOF, nullptr},
        {Next, 0, false, false, 1, "admin"},
        {MoveBy, 2, false, false, 3, "carol"},
        {MoveBy, -5, true, false, db::PosBOF, nullptr},
        {MoveBy, 9, false, true, db::PosEOF, nullptr},
        {Last, 0, false, false, 3, "carol"},
        {MoveBy, -1, false, false, 2, "bob"},
    };
    for (const auto& s : steps) {
        // Names the operation, its offset and the row expected, so a failing expectation points at
        // its step in the table.
        SCOPED_TRACE(testing::Message() << "op " << s.op << " by " << s.by << " to " << (s.name ? s.name : "-"));
        switch (s.op) {
        case First:
            rs->moveFirst();
            break;
        case Last:
            rs->moveLast();
            break;
        case Next:
            rs->moveNext();
            break;
        case Previous:
            rs->movePrevious();
            break;
        case MoveBy:
            rs->move(s.by);
            break;
        }
        // BOF and EOF are checked separately because an empty recordset has both set, while in
        // these steps at most one is.
        EXPECT_EQ(rs->isBOF(), s.bof);
        EXPECT_EQ(rs->isEOF(), s.eof);
        EXPECT_EQ(rs->absolutePosition(), s.position);
        // A null name in the table means no current row, where reading a field must fail with
        // noCurrent rather than return an empty value.
        if (s.name)
            EXPECT_EQ(name(*rs), QString::fromUtf8(s.name));
        else
            EXPECT_EQ(dbError([&] { rs->value(0); }), noCurrent);
    }
    // Unlike move(9) from BOF in the table, which ended at EOF without an error, a moveNext taken
    // when already at EOF fails, and so does a movePrevious taken at BOF.
    rs->moveLast();
    rs->moveNext();
    EXPECT_EQ(dbError([&] { rs->moveNext(); }), noCurrent);
    rs->moveFirst();
    rs->movePrevious();
    EXPECT_EQ(dbError([&] { rs->movePrevious(); }), noCurrent);
    // setAbsolutePosition counts from 1, so 2 is bob.
    rs->setAbsolutePosition(2);
    EXPECT_EQ(name(*rs), QStringLiteral("bob"));
}

TEST_F(RecordsetTest, AnEmptyRecordsetIsAtBothEndsAndHasNoRowToMoveTo)
{
    // The table is emptied through cn before the recordset opens, so it reads no rows.
    cn.execute(QStringLiteral("DELETE FROM [User]"));
    auto rs = users();
    // An empty recordset is at both ends at once and its position is PosUnknown rather than PosBOF
    // or PosEOF. Even moveFirst and moveLast fail, as there is no row to land on, and bookmark
    // needs a current row too.
    EXPECT_TRUE(rs->isBOF());
    EXPECT_TRUE(rs->isEOF());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->absolutePosition(), db::PosUnknown);
    EXPECT_EQ(dbError([&] { rs->moveFirst(); }), noCurrent);
    EXPECT_EQ(dbError([&] { rs->moveLast(); }), noCurrent);
    EXPECT_EQ(dbError([&] { rs->value(QStringLiteral("UserName")); }), noCurrent);
    EXPECT_EQ(dbError([&] { rs->bookmark(); }), noCurrent);
}

TEST_F(RecordsetTest, FieldsByNameOrIndex)
{
    auto rs = users();
    // Field names keep the query's spelling, while lookups by name ignore letter case: password
    // finds index 1 and PASSWORD reads admin's password a.
    EXPECT_EQ(rs->fieldNames(), (QStringList{QStringLiteral("UserName"), QStringLiteral("PassWord")}));
    EXPECT_EQ(rs->fieldIndex(QStringLiteral("password")), 1);
    // An unknown name gives -1 from fieldIndex but makes value throw; only the start of that
    // message is fixed, so it is checked with startsWith.
    EXPECT_EQ(rs->fieldIndex(QStringLiteral("nosuch")), -1);
    EXPECT_EQ(rs->value(QStringLiteral("PASSWORD")), QVariant(QStringLiteral("a")));
    EXPECT_TRUE(dbError([&] {
                    rs->value(QStringLiteral("nosuch"));
                }).startsWith(QString::fromUtf8(db::messages::itemNotFound)));
    EXPECT_EQ(rs->fieldType(0), ColumnType::Text);
}

TEST_F(RecordsetTest, BookmarksFollowTheirRowUntilRequery)
{
    // A bookmark stays tied to its row across a new sort and the deletion of another row. It
    // becomes invalid only once requery reads the rows again.
    auto rs = users();
    rs->moveNext();
    const db::Bookmark bob = rs->bookmark();
    rs->moveLast();
    const db::Bookmark carol = rs->bookmark();
    // Bookmarks are positive and differ between rows.
    EXPECT_GT(bob, 0);
    EXPECT_NE(bob, carol);
    // With UserName DESC the order is carol, bob, admin, so carol's bookmark now lands on position
    // 1.
    rs->setSort(QStringLiteral("UserName DESC"));
    rs->setBookmark(bob);
    EXPECT_EQ(name(*rs), QStringLiteral("bob"));
    rs->setBookmark(carol);
    EXPECT_EQ(rs->absolutePosition(), 1);
    rs->moveLast();
    // moveLast under the descending sort is admin, and deleteCurrent removes it from the file at
    // once.
    rs->deleteCurrent(); // admin
    rs->setBookmark(bob);
    EXPECT_EQ(name(*rs), QStringLiteral("bob"));
    rs->requery();
    // After requery the old bookmark is refused, with the message compared here word for word.
    EXPECT_EQ(dbError([&] { rs->setBookmark(bob); }), QStringLiteral("书签无效。"));
}

TEST_F(RecordsetTest, AnAddedRowStandsAtTheEndUntilRequery)
{
    // moveComplete is spied from before the add, so the count at the end covers every move this
    // test makes.
    auto rs = users();
    QSignalSpy moves(rs.get(), &Recordset::moveComplete);
    // addNew appends a blank row at the end: the count includes it, its position is 4, and
    // isNewRow takes its 0-based index 3.
    rs->addNew();
    EXPECT_EQ(rs->editMode(), EditMode::Add);
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(rs->absolutePosition(), 4);
    EXPECT_TRUE(rs->isNewRow(3));
    EXPECT_TRUE(rs->value(0).isNull());
    rs->setValue(QStringLiteral("UserName"), QStringLiteral("aaron"));
    // Under the Optimistic lock updateBatch still writes the pending added row, and the row stops
    // counting as new.
    rs->updateBatch();
    EXPECT_EQ(rs->editMode(), EditMode::None);
    EXPECT_FALSE(rs->isNewRow(3));
    // The file sorts aaron first, but the recordset keeps the row where it was added until the
    // rows are read again.
    EXPECT_EQ(namesInFile(),
              (QStringList{QStringLiteral("aaron"), QStringLiteral("admin"), QStringLiteral("bob"),
                           QStringLiteral("carol")}));
    rs->moveLast();
    EXPECT_EQ(name(*rs), QStringLiteral("aaron"));
    // requery reads the rows in the query's order, putting aaron first at position 1.
    rs->requery();
    EXPECT_EQ(name(*rs), QStringLiteral("aaron"));
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_EQ(moves.count(), 3); // addNew, moveLast, requery
}

TEST_F(RecordsetTest, DefaultsAndTheCounterAreReadBackAfterTheInsert)
{
    // SELECT * over the single kinds table gives an updatable recordset with one column of each
    // type.
    auto rs = cn.openRecordset(QStringLiteral("SELECT * FROM kinds"));
    EXPECT_TRUE(rs->isUpdatable());
    // Two rows are added and written one after the other, so the values read afterwards belong to
    // the second row, whose counter is 2 in the freshly made table.
    for (int i = 0; i < 2; ++i) {
        rs->addNew();
        rs->setValue(QStringLiteral("Code"), QStringLiteral("0012"));
        rs->update();
    }
    // Neither the counter nor M and Y were set; they show because the recordset reads them back
    // after the insert. M holds a default-constructed Currency and Code keeps the leading zeros of
    // the text set.
    EXPECT_EQ(rs->value(QStringLiteral("ID")), QVariant(2));
    EXPECT_EQ(rs->value(QStringLiteral("M")), QVariant::fromValue(Currency()));
    EXPECT_EQ(rs->value(QStringLiteral("Y")), QVariant(false));
    EXPECT_EQ(rs->value(QStringLiteral("Code")), QVariant(QStringLiteral("0012")));
    // A counter column keeps ColumnType::Counter, and setting it throws; only a fixed fragment of
    // that message is checked.
    EXPECT_EQ(rs->fieldType(rs->fieldIndex(QStringLiteral("ID"))), ColumnType::Counter);
    EXPECT_TRUE(dbError([&] { rs->setValue(QStringLiteral("ID"), 7); }).contains(QStringLiteral("自动编号")));
}

TEST_F(RecordsetTest, RowsOnlyReadStillTellTheCounterByItsType)
{
    // The counter type must come out the same under all three locks, including those whose rows
    // are never written back; the lock is streamed so a failure names its round.
    for (LockType lock : {LockType::ReadOnly, LockType::ForwardOnly, LockType::Optimistic}) {
        auto rs = cn.openRecordset(QStringLiteral("SELECT ID, Code FROM kinds"), {}, lock);
        EXPECT_EQ(rs->fieldType(0), ColumnType::Counter) << static_cast<int>(lock);
        EXPECT_EQ(rs->fieldType(1), ColumnType::Text) << static_cast<int>(lock);
    }
}

// Qt guards connections with a pool of locks chosen by the object's address. A listener that shares
// its lock with the recordset, destroyed, disconnects while that lock is held.
TEST_F(RecordsetTest, AListenerDestroyedWhileConnectedLeavesTheRecordsetUsable)
{
    auto rs = users();
    // The pool choice as the comment above puts it: the address taken modulo 131, compared with
    // the recordset's own.
    const auto lockOf = [](const void* p) { return static_cast<unsigned>(reinterpret_cast<quintptr>(p)) % 131; };
    // Every candidate is kept alive in tried, so each new one has an address distinct from all
    // earlier ones and the search cannot keep returning the same address.
    std::vector<std::unique_ptr<QObject>> tried;
    QObject* sharing = nullptr;
    // At most 100000 tries; if none shares the recordset's slot, the ASSERT below ends the test
    // rather than running on without a sharing listener.
    for (int i = 0; i < 100000 && !sharing; ++i) {
        tried.push_back(std::make_unique<QObject>());
        if (lockOf(tried.back().get()) == lockOf(rs.get()))
            sharing = tried.back().get();
    }
    ASSERT_NE(sharing, nullptr);
    int told = 0;
    // sharing is the context object of the connection, so destroying it removes the lambda without
    // an explicit disconnect.
    QObject::connect(rs.get(), &Recordset::rowChanged, sharing, [&told] { ++told; });
    // A single setValue emits rowChanged once, which the lambda counts.
    rs->setValue(1, QStringLiteral("x"));
    EXPECT_EQ(told, 1);
    // Destroying every candidate disconnects the listener while the lock shared with the recordset
    // is taken. told staying at 1 shows the dead lambda is not called, and the recordset must
    // still take edits and write them.
    tried.clear(); // destroys the listener
    rs->setValue(1, QStringLiteral("y"));
    EXPECT_EQ(told, 1);
    rs->update();
    EXPECT_EQ(rs->value(1).toString(), QStringLiteral("y"));
}

TEST_F(RecordsetTest, CancellingAnAddedRowMakesItDisappear)
{
    // Cancelling an add drops the row and returns to the row current before addNew. Cancelling an
    // edit of an existing row restores what was read, and nothing of either reaches the file.
    auto rs = users();
    rs->moveNext(); // bob
    rs->addNew();
    rs->setValue(0, QStringLiteral("dora"));
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(name(*rs), QStringLiteral("bob")); // back where the add started
    EXPECT_EQ(namesInFile().size(), 3);

    rs->setValue(1, QStringLiteral("changed"));
    EXPECT_EQ(rs->editMode(), EditMode::InProgress);
    rs->cancelUpdate();
    EXPECT_EQ(rs->value(1), QVariant(QStringLiteral("b")));
    // Moving after the cancel would write any pending edit, so the probe shows there was none left
    // to write.
    rs->moveNext();
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'bob'")),
              QVariant(QStringLiteral("b")));
}

TEST_F(RecordsetTest, DeletingLeavesNoCurrentRowAndNextGoesToTheFollowingRow)
{
    // Each case deletes one row, checks the state right after, then where moveNext goes from
    // there.
    const struct {
        int deleteAt; // 1-based
        const char* afterNext; // nullptr: EOF
    } cases[] = {{1, "bob"}, {2, "carol"}, {3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleteAt);
        // The table is refilled for each case, since the previous case deleted one row.
        cn.execute(QStringLiteral("DELETE FROM [User]"));
        cn.execute(QStringLiteral("INSERT INTO [User] VALUES ('admin','a'),('bob','b'),('carol','c')"));
        auto rs = users();
        rs->setAbsolutePosition(c.deleteAt);
        rs->deleteCurrent();
        EXPECT_EQ(namesInFile().size(), 2); // at once, without an update
        EXPECT_EQ(rs->recordCount(), 2);
        // After a delete the recordset stands where the row was: neither BOF nor EOF, position
        // PosUnknown, and no row to read.
        EXPECT_FALSE(rs->isBOF());
        EXPECT_FALSE(rs->isEOF());
        EXPECT_EQ(rs->absolutePosition(), db::PosUnknown);
        EXPECT_EQ(dbError([&] { rs->value(0); }), noCurrent);
        // moveNext reaches the row that followed the deleted one. Deleting position 1 (admin)
        // leads to bob and position 2 to carol; position 3 leads to EOF, after which moveLast
        // finds bob as the last row left.
        rs->moveNext();
        if (c.afterNext) {
            EXPECT_EQ(name(*rs), QString::fromUtf8(c.afterNext));
        } else {
            EXPECT_TRUE(rs->isEOF());
            rs->moveLast();
            EXPECT_EQ(name(*rs), QStringLiteral("bob"));
        }
    }
}

TEST_F(RecordsetTest, DeletingTheOnlyRowThenMovingLastFails)
{
    // Leaves bob alone, so the recordset opens on him as its only row.
    cn.execute(QStringLiteral("DELETE FROM [User] WHERE UserName <> 'bob'"));
    auto rs = users();
    rs->deleteCurrent();
    // With no row after the deleted one, moveNext leaves the now empty recordset at both ends,
    // where moveLast fails as on a recordset opened empty.
    rs->moveNext();
    EXPECT_TRUE(rs->isEOF());
    EXPECT_TRUE(rs->isBOF());
    EXPECT_EQ(dbError([&] { rs->moveLast(); }), noCurrent);
    EXPECT_TRUE(namesInFile().isEmpty());
}

TEST_F(RecordsetTest, AnEditIsWrittenWhenTheCurrentRowChanges)
{
    // Each way of leaving the current row must first write the pending edit and emit
    // willChangeRecord exactly once; requery and find count as leaving it too.
    enum Leave { Next, Previous, First, Last, ToIndex, Requery, Find };
    for (Leave how : {Next, Previous, First, Last, ToIndex, Requery, Find}) {
        SCOPED_TRACE(how);
        // Resets bob's password, since the previous round wrote new into the file.
        cn.execute(QStringLiteral("UPDATE [User] SET PassWord = 'b' WHERE UserName = 'bob'"));
        auto rs = users();
        rs->moveNext();
        // setValue alone only keeps the edit in the recordset; the probe right after shows the
        // file still holds b.
        rs->setValue(QStringLiteral("PassWord"), QStringLiteral("new"));
        EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'bob'")),
                  QVariant(QStringLiteral("b")));
        QSignalSpy willChange(rs.get(), &Recordset::willChangeRecord);
        switch (how) {
        case Next:
            rs->moveNext();
            break;
        case Previous:
            rs->movePrevious();
            break;
        case First:
            rs->moveFirst();
            break;
        case Last:
            rs->moveLast();
            break;
        case ToIndex:
            rs->moveToIndex(0);
            break;
        case Requery:
            rs->requery();
            break;
        case Find:
            // find matches CAROL to carol regardless of case, and so leaves bob's row.
            rs->find(QStringLiteral("UserName"), QStringLiteral("CAROL"));
            break;
        }
        EXPECT_EQ(willChange.count(), 1);
        EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'bob'")),
                  QVariant(QStringLiteral("new")));
    }
}

TEST_F(RecordsetTest, ARefusedWriteKeepsTheRowAndItsEditForCorrection)
{
    auto rs = users();
    rs->moveNext(); // bob
    rs->setValue(0, QStringLiteral("ADMIN")); // the same key as admin: text keys ignore case
    // The write happens inside moveNext, so moveNext throws the duplicate-value message followed
    // by the SQLite constraint text. The recordset stays on the row with the edit pending, ready
    // to be corrected.
    const QString message = dbError([&] { rs->moveNext(); });
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(db::messages::duplicateValue))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("UNIQUE constraint failed"))) << message.toStdString();
    EXPECT_EQ(rs->absolutePosition(), 2); // the move did not happen
    EXPECT_EQ(name(*rs), QStringLiteral("ADMIN"));
    EXPECT_EQ(rs->editMode(), EditMode::InProgress);
    EXPECT_EQ(namesInFile(), (QStringList{QStringLiteral("admin"), QStringLiteral("bob"), QStringLiteral("carol")}));

    // A name that clashes with no other is written by the same move, which then goes on to carol.
    rs->setValue(0, QStringLiteral("bert"));
    rs->moveNext();
    EXPECT_EQ(name(*rs), QStringLiteral("carol"));
    EXPECT_EQ(namesInFile(), (QStringList{QStringLiteral("admin"), QStringLiteral("bert"), QStringLiteral("carol")}));

    // An added row the table refuses (a required field left empty) stays added.
    rs->addNew();
    // Only the password is set, leaving the required name empty. update throws, and the row
    // remains an add so the name can still be filled in and written.
    rs->setValue(1, QStringLiteral("pw"));
    EXPECT_TRUE(dbError([&] { rs->update(); }).startsWith(QString::fromUtf8(db::messages::requiredField)));
    EXPECT_EQ(rs->editMode(), EditMode::Add);
    rs->setValue(0, QStringLiteral("dora"));
    rs->update();
    EXPECT_EQ(namesInFile().size(), 4);
}

// The description of the db::RowChanged an action throws; any other failure goes on to the test.
template <typename F> QString rowChanged(F&& f)
{
    // Runs f and returns the description of a db::RowChanged it throws. If f does not throw, a
    // marker text comes back, so the EXPECT comparing it fails with a readable value; any other
    // exception is not caught here.
    try {
        f();
    } catch (const db::RowChanged& e) {
        return e.description();
    }
    return QStringLiteral("<no RowChanged>");
}

// Another program at work on the file between the read and the write: an edit reaches the row only
// while it holds the key and the edited value it was read with. SQLite gives the id of the last row
// deleted to the next row added, so a row id alone would put the edit on another operator.
TEST_F(RecordsetTest, AnEditIsWrittenOnlyWhereTheRowStillHoldsWhatWasRead)
{
    // The message every refused case must produce.
    const QString changed = QString::fromUtf8(db::messages::rowChanged);
    const struct {
        const char* name;
        const char* before; // run before the read
        const char* meanwhile; // run by the other program after the read
        bool written;
    } cases[] = {
        {"the same field changed", "", "UPDATE \"User\" SET PassWord = 'other' WHERE UserName = 'bob'", false},
        {"its key changed", "", "UPDATE \"User\" SET UserName = 'bobby' WHERE UserName = 'bob'", false},
        {"deleted", "", "DELETE FROM \"User\" WHERE UserName = 'bob'", false},
        {"deleted and another added under its row id", "",
         "DELETE FROM \"User\" WHERE UserName = 'bob'; INSERT INTO \"User\" VALUES ('dave', 'b')", false},
        {"another row changed", "", "UPDATE \"User\" SET PassWord = 'x' WHERE UserName = 'carol'", true},
        {"letter case only, in a column that ignores it", "",
         "UPDATE \"User\" SET UserName = 'BOB' WHERE UserName = 'bob'", true},
        {"a Null read", "UPDATE \"User\" SET PassWord = NULL WHERE UserName = 'bob'", "", true},
        {"a text of malformed UTF-8 read",
         "UPDATE \"User\" SET PassWord = CAST(X'62e6b5' AS TEXT) WHERE UserName = 'bob'", "", true},
    };
    // Snapshot of every row of the file in row id order; hex(PassWord) lets Null and malformed
    // bytes be compared exactly.
    auto rows = [&] {
        return fixtures::probeRows(path,
                                   QStringLiteral("SELECT _rowid_, UserName, hex(PassWord) FROM \"User\" ORDER BY 1"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same three rows, so bob is inserted last and takes row id 3.
        cn.execute(QStringLiteral("DELETE FROM \"User\""));
        cn.execute(QStringLiteral("INSERT INTO \"User\" VALUES ('carol', 'c'), ('admin', 'a'), ('bob', 'b')"));
        // before runs on the file ahead of the read, so the recordset reads the Null or the
        // malformed text it sets.
        if (*c.before)
            fixtures::exec(path, QString::fromUtf8(c.before));
        auto rs = users();
        rs->moveNext(); // bob, the row added last
        // The value as read, which a refused edit must leave showing.
        const QVariant read = rs->value(QStringLiteral("PassWord"));
        if (*c.meanwhile)
            fixtures::exec(path, QString::fromUtf8(c.meanwhile));
        // The fixture does what it says: dave took bob's row id.
        if (QByteArray(c.name).startsWith("deleted and")) {
            ASSERT_EQ(fixtures::probe(path, QStringLiteral("SELECT _rowid_ FROM \"User\" WHERE UserName = 'dave'")),
                      QVariant(3));
        }
        // Taken after the other program's change: the state a refused write must leave untouched.
        const QStringList before = rows();
        rs->setValue(QStringLiteral("PassWord"), QStringLiteral("new"));
        // Accepted cases: the move writes the edit to exactly one row, and no row is added or
        // lost. A key changed only in letter case is still the same key under NOCASE, and reading
        // a Null or malformed text first does not stop the write.
        if (c.written) {
            rs->moveNext();
            EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT count(*) FROM \"User\" WHERE PassWord = 'new'")),
                      QVariant(1));
            EXPECT_EQ(rows().size(), 3);
            continue;
        }
        // Refused cases: moveNext throws RowChanged and writes nothing. It stays at position 2,
        // drops the edit, and shows the value as first read, not as the file now holds it.
        EXPECT_EQ(rowChanged([&] { rs->moveNext(); }), changed);
        EXPECT_EQ(rows(), before) << "nothing written";
        EXPECT_EQ(rs->absolutePosition(), 2) << "the move did not happen";
        EXPECT_EQ(rs->editMode(), EditMode::None) << "the edit is dropped";
        EXPECT_EQ(rs->value(QStringLiteral("PassWord")), read);
        // The same through update(); and once read again, the row as it is now takes the edit.
        rs->setValue(QStringLiteral("PassWord"), QStringLiteral("new"));
        // update refuses the same edit again, because the recordset still holds its old read of
        // the row.
        EXPECT_EQ(rowChanged([&] { rs->update(); }), changed);
        EXPECT_EQ(rows(), before);
        // After requery the recordset holds the rows as they are now, and an edit of carol, whose
        // row no refused case touches, is written normally.
        rs->requery();
        ASSERT_TRUE(rs->find(QStringLiteral("UserName"), QStringLiteral("carol")));
        rs->setValue(QStringLiteral("PassWord"), QStringLiteral("new"));
        rs->update();
        EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'carol'")),
                  QVariant(QStringLiteral("new")));
    }
}

// What tells the row read from another row under its id: the ids of an AUTOINCREMENT table, never
// given twice; else the table's key (unique and never Null); else every value read. A change elsewhere
// of a value the edit leaves alone stays.
TEST_F(RecordsetTest, TheRowReadIsToldApartByItsIdItsKeyOrAllItsValues)
{
    // keyed has a NOT NULL UNIQUE key, plain has no key, loose has a UNIQUE key that may be Null,
    // and counted gets its ID from a Counter column through tableSql.
    fixtures::exec(
        path,
        QStringLiteral("CREATE TABLE keyed (K TEXT(10) COLLATE NOCASE NOT NULL UNIQUE, A TEXT(10), B TEXT(10));"
                       "CREATE TABLE plain (A TEXT(10), B TEXT(10));"
                       "CREATE TABLE loose (K TEXT(10) UNIQUE, A TEXT(10), B TEXT(10));") +
            dbtest::tableSql(QStringLiteral("counted"),
                             {{QStringLiteral("ID"), ColumnType::Counter, 0, false, false, {}},
                              {QStringLiteral("A"), ColumnType::Text, 10, false, false, {}},
                              {QStringLiteral("B"), ColumnType::Text, 10, false, false, {}}}));
    // Each case edits A of the second row after the other program's change on that row, then
    // compares the table's rows as A|B.
    const struct {
        const char* name;
        const char* table;
        const char* meanwhile; // by the other program, on the second row, after the read
        const char* after; // the table's rows (A, B) afterwards, in id order
    } cases[] = {
        {"keyed: another value changed", "keyed", "UPDATE keyed SET B = 'y' WHERE K = 'k2'", "a1|b1,new|y"},
        {"keyed: another row under its id with the same edited value", "keyed",
         "DELETE FROM keyed WHERE K = 'k2'; INSERT INTO keyed VALUES ('k3', 'a2', 'b2')", "a1|b1,a2|b2"},
        {"no key: another value changed", "plain", "UPDATE plain SET B = 'y' WHERE A = 'a2'", "a1|b1,a2|y"},
        {"no key: another row under its id with the same edited value", "plain",
         "DELETE FROM plain WHERE A = 'a2'; INSERT INTO plain VALUES ('a2', 'b3')", "a1|b1,a2|b3"},
        {"a key that may be Null: another row under its id with the same Null and edited value", "loose",
         "DELETE FROM loose WHERE A = 'a2'; INSERT INTO loose VALUES (NULL, 'a2', 'b3')", "a1|b1,a2|b3"},
        {"ids never given twice: another value changed", "counted", "UPDATE counted SET B = 'y' WHERE A = 'a2'",
         "a1|b1,new|y"},
    };
    // Worked cases: in keyed, B changed to y keeps the key k2, so A becomes new and B keeps y. k2
    // replaced by k3 with the same A and B changes the key, and the edit is refused. In plain and
    // loose every read value is compared, so a changed B refuses it. In counted the id alone
    // decides, so the y stays next to new.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromUtf8(c.table);
        // Each case empties only its own table and refills it with two rows.
        cn.execute(QStringLiteral("DELETE FROM %1").arg(table));
        if (table == QStringLiteral("keyed"))
            cn.execute(QStringLiteral("INSERT INTO keyed VALUES ('k1', 'a1', 'b1'), ('k2', 'a2', 'b2')"));
        else if (table == QStringLiteral("loose"))
            cn.execute(QStringLiteral("INSERT INTO loose VALUES (NULL, 'a1', 'b1'), (NULL, 'a2', 'b2')"));
        else
            cn.execute(QStringLiteral("INSERT INTO %1 (A, B) VALUES ('a1', 'b1'), ('a2', 'b2')").arg(table));
        auto rs = cn.openRecordset(QStringLiteral("SELECT * FROM %1").arg(table));
        // moveLast puts the recordset on the second row, the one the other program changes.
        rs->moveLast();
        fixtures::exec(path, QString::fromUtf8(c.meanwhile));
        rs->setValue(QStringLiteral("A"), QStringLiteral("new"));
        const QString expected = QString::fromUtf8(c.after);
        // Whether the write succeeds is read from the expected rows: if they contain new, update
        // must succeed, else it must throw RowChanged.
        if (expected.contains(QStringLiteral("new")))
            rs->update();
        else
            EXPECT_EQ(rowChanged([&] { rs->update(); }), QString::fromUtf8(db::messages::rowChanged));
        EXPECT_EQ(fixtures::probeRows(path, QStringLiteral("SELECT A, B FROM %1 ORDER BY _rowid_").arg(table))
                      .join(QLatin1Char(',')),
                  expected);
    }
}

// A batch with a row changed elsewhere writes none of its rows; the other rows keep their edits for
// the next try, the changed one's is dropped.
TEST_F(RecordsetTest, ABatchWithARowChangedElsewhereWritesNothing)
{
    auto rs = users(LockType::BatchOptimistic);
    // Edits to admin and bob and an added row stay pending until updateBatch, which then meets
    // bob's row changed by the other program.
    rs->setValue(1, QStringLiteral("A")); // admin
    rs->moveNext();
    rs->setValue(1, QStringLiteral("B")); // bob
    rs->addNew();
    rs->setValue(0, QStringLiteral("erin"));
    fixtures::exec(path, QStringLiteral("UPDATE \"User\" SET PassWord = 'other' WHERE UserName = 'bob'"));
    // updateBatch fails as a whole: the file below still has admin's a and no erin.
    EXPECT_EQ(rowChanged([&] { rs->updateBatch(); }), QString::fromUtf8(db::messages::rowChanged));
    EXPECT_EQ(fixtures::probeRows(path, QStringLiteral("SELECT UserName, PassWord FROM \"User\" ORDER BY UserName")),
              QStringList({"admin|a", "bob|other", "carol|c"}));
    // admin's edit is kept for the next try. bob's is dropped back to the value read, not the
    // file's other, and the added row is still new.
    EXPECT_EQ(rs->valueAt(0, 1), QVariant(QStringLiteral("A")));
    EXPECT_EQ(rs->valueAt(1, 1), QVariant(QStringLiteral("b"))) << "as read";
    EXPECT_TRUE(rs->isNewRow(3));
    // The second try writes admin's edit and erin, whose password was never set and is stored as
    // Null; bob's row keeps the other program's value.
    rs->updateBatch();
    EXPECT_EQ(fixtures::probeRows(path, QStringLiteral("SELECT UserName, PassWord FROM \"User\" ORDER BY UserName")),
              QStringList({"admin|A", "bob|other", "carol|c", "erin|NULL"}));
}

// A delete takes away the row read, or nothing: a row another program deleted already is just as
// gone, another operator under the same row id (or the row under another key) stays.
TEST_F(RecordsetTest, ADeleteRemovesOnlyTheRowAsItWasRead)
{
    // A delete is refused only when a different row now stands where the read one was. A row
    // already gone, or one with only its password changed, is deleted without complaint.
    const struct {
        const char* name;
        const char* meanwhile;
        const char* left; // the file's rows afterwards
        bool refused;
    } cases[] = {
        {"unchanged", "", "admin,carol", false},
        {"deleted already", "DELETE FROM \"User\" WHERE UserName = 'bob'", "admin,carol", false},
        {"deleted and another added under its row id",
         "DELETE FROM \"User\" WHERE UserName = 'bob'; INSERT INTO \"User\" VALUES ('dave', 'b')", "admin,carol,dave",
         true},
        {"another value changed", "UPDATE \"User\" SET PassWord = 'other' WHERE UserName = 'bob'", "admin,carol",
         false},
        {"its key changed", "UPDATE \"User\" SET UserName = 'bert' WHERE UserName = 'bob'", "admin,bert,carol", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refills so that bob has row id 3 and is at position 2.
        cn.execute(QStringLiteral("DELETE FROM \"User\""));
        cn.execute(QStringLiteral("INSERT INTO \"User\" VALUES ('carol', 'c'), ('admin', 'a'), ('bob', 'b')"));
        auto rs = users();
        rs->moveNext();
        if (*c.meanwhile)
            fixtures::exec(path, QString::fromUtf8(c.meanwhile));
        // A refused delete throws the delete's own row-changed message, not the edit's, and leaves
        // the count at 3 with bob current.
        if (c.refused) {
            EXPECT_EQ(rowChanged([&] { rs->deleteCurrent(); }), QString::fromUtf8(db::messages::rowChangedNotDeleted));
            EXPECT_EQ(rs->recordCount(), 3);
            EXPECT_EQ(name(*rs), QStringLiteral("bob")) << "still the current row";
        } else {
            rs->deleteCurrent();
            EXPECT_EQ(rs->recordCount(), 2);
        }
        // The file's names afterwards show what the delete reached: dave and bert outlive a
        // refused delete.
        EXPECT_EQ(namesInFile().join(QLatin1Char(',')), QString::fromUtf8(c.left));
    }
}

TEST_F(RecordsetTest, AnAddedRowLeftEmptyIsDroppedByAMove)
{
    // An added row with no field set is not written by the move off it; the row disappears and the
    // count returns to 3.
    auto rs = users();
    rs->addNew();
    // movePrevious from the added row at index 3 lands on carol, the last of the rows read.
    rs->movePrevious();
    EXPECT_EQ(name(*rs), QStringLiteral("carol"));
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(namesInFile().size(), 3);
}

TEST_F(RecordsetTest, BatchLockingWritesOnlyOnUpdateBatchAndAllOrNothing)
{
    // Under BatchOptimistic, moves between rows write nothing; every change waits for updateBatch.
    auto rs = users(LockType::BatchOptimistic);
    rs->setValue(1, QStringLiteral("A"));
    rs->moveNext();
    rs->setValue(0, QStringLiteral("Carol")); // a duplicate of the third row
    rs->moveNext();
    rs->addNew();
    rs->setValue(0, QStringLiteral("erin"));
    // Two moves have passed and the file still has admin's old password.
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'admin'")),
              QVariant(QStringLiteral("a")));
    // The duplicate stops the whole batch: neither admin's new password nor erin reaches the file.
    EXPECT_TRUE(dbError([&] { rs->updateBatch(); }).startsWith(QString::fromUtf8(db::messages::duplicateValue)));
    // Nothing was written, every change is still pending.
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'admin'")),
              QVariant(QStringLiteral("a")));
    EXPECT_EQ(namesInFile().size(), 3);
    EXPECT_EQ(rs->valueAt(1, 0), QVariant(QStringLiteral("Carol")));
    EXPECT_TRUE(rs->isNewRow(3));
    // requery is refused while the batch holds pending changes; any error message is accepted.
    EXPECT_NE(dbError([&] { rs->requery(); }), QStringLiteral("<no error>"));

    // The clash is corrected on bob's row, and the next updateBatch writes all three changes
    // together.
    rs->moveToIndex(1);
    rs->setValue(0, QStringLiteral("bob2"));
    rs->updateBatch();
    EXPECT_EQ(namesInFile(),
              (QStringList{QStringLiteral("admin"), QStringLiteral("bob2"), QStringLiteral("carol"),
                           QStringLiteral("erin")}));
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'admin'")),
              QVariant(QStringLiteral("A")));
}

TEST_F(RecordsetTest, CancelBatchDiscardsEveryPendingChange)
{
    // cancelBatch restores admin's password, drops erin's added row, and leaves the recordset on
    // admin; the updateBatch afterwards has nothing to write.
    auto rs = users(LockType::BatchOptimistic);
    rs->setValue(1, QStringLiteral("A"));
    rs->addNew();
    rs->setValue(0, QStringLiteral("erin"));
    rs->cancelBatch();
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(name(*rs), QStringLiteral("admin"));
    EXPECT_EQ(rs->value(1), QVariant(QStringLiteral("a")));
    rs->updateBatch();
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'admin'")),
              QVariant(QStringLiteral("a")));
}

TEST_F(RecordsetTest, ValuesAreConvertedToTheColumnOrRefusedAsJetRefusesThem)
{
    // Every case sets a field of the same added row in turn. A later accepted value for a field
    // replaces the earlier one, so the row written at the end holds the last accepted value of
    // each field.
    auto rs = cn.openRecordset(QStringLiteral("SELECT * FROM kinds"));
    rs->addNew();
    const struct {
        const char* field;
        QVariant value;
        QVariant stored; // when accepted
        const char* refused; // the start of the error, else nullptr
    } cases[] = {
        {"L", QStringLiteral("12a"), {}, db::messages::typeMismatch},
        {"B", 256, {}, db::messages::overflow},
        {"B", -1, {}, db::messages::overflow},
        {"S", QStringLiteral("40000"), {}, db::messages::overflow},
        {"L", 2147483648.0, {}, db::messages::overflow},
        {"Code", QStringLiteral("12345"), {}, db::messages::fieldTooSmall},
        {"T", QStringLiteral("soon"), {}, db::messages::typeMismatch},
        {"T", QStringLiteral("2003-2-30"), {}, db::messages::typeMismatch},
        {"M", QStringLiteral("abc"), {}, db::messages::typeMismatch},
        {"Y", QStringLiteral("maybe"), {}, db::messages::typeMismatch},
        {"S", 2.5, 2, nullptr}, // halves to even
        {"S", 3.5, 4, nullptr},
        {"S", QStringLiteral(" -7 "), -7, nullptr},
        {"L", QStringLiteral(""), QVariant(), nullptr}, // empty text into a number is Null
        {"Code", 12, QStringLiteral("12"), nullptr},
        {"Code", QStringLiteral("0012"), QStringLiteral("0012"), nullptr},
        {"M", QStringLiteral("1,234.5678"), QVariant::fromValue(Currency::fromUnits(12345678)), nullptr},
        {"M", 0.1, QVariant::fromValue(Currency::fromUnits(1000)), nullptr},
        {"F", QStringLiteral("0.002"), 0.002, nullptr},
        {"D", QStringLiteral("1e3"), 1000.0, nullptr},
        {"Y", QStringLiteral("True"), true, nullptr},
        {"Y", 0, false, nullptr},
        {"T", QStringLiteral("2003-5-1"), QDate(2003, 5, 1), nullptr},
        {"T", QStringLiteral("2003年5月"), QDate(2003, 5, 1), nullptr},
        {"T", QStringLiteral("2003-05-01 8:30:00"), QDateTime(QDate(2003, 5, 1), QTime(8, 30)), nullptr},
    };
    // Worked numbers: 2147483648 is one past the largest 32-bit signed value. For M, 1,234.5678
    // gives 12345678 units and 0.1 gives 1000, so a unit is a ten-thousandth.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " <- " << c.value.toString().toStdString());
        const QString field = QString::fromUtf8(c.field);
        // A refused value must throw a message that begins with the expected prefix and contains
        // the field's name.
        if (c.refused) {
            const QString message = dbError([&] { rs->setValue(field, c.value); });
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.refused))) << message.toStdString();
            EXPECT_TRUE(message.contains(field)) << message.toStdString();
        } else {
            // An accepted value must read back equal and of the same type; the type check catches
            // a value that compares equal after conversion but is held as another type, such as a
            // double where S holds an integer.
            rs->setValue(field, c.value);
            EXPECT_EQ(rs->value(field), c.stored);
            EXPECT_EQ(rs->value(field).userType(), c.stored.userType());
        }
    }
    // update writes the row, and the values read afterwards are the last accepted ones: M 0.1, T
    // with its time, F 0.002, L Null from the empty text, and S -7, which the probe returns as a
    // qlonglong.
    rs->update();
    // What was written reads back the same from the file.
    EXPECT_EQ(rs->value(QStringLiteral("M")), QVariant::fromValue(Currency::fromUnits(1000)));
    EXPECT_EQ(rs->value(QStringLiteral("T")), QVariant(QDateTime(QDate(2003, 5, 1), QTime(8, 30))));
    EXPECT_EQ(rs->value(QStringLiteral("F")), QVariant(0.002));
    EXPECT_TRUE(rs->value(QStringLiteral("L")).isNull());
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT S FROM kinds")), QVariant(-7LL));
}

TEST_F(RecordsetTest, QueriesOverMoreThanOneRowOfATableAreReadOnly)
{
    // Single-table queries stay updatable even with aliases, an expression column or a subquery in
    // WHERE. A join, DISTINCT, GROUP BY, an aggregate, UNION or a subquery in FROM make the
    // recordset read-only.
    const struct {
        const char* sql;
        bool updatable;
    } cases[] = {
        {"select * from [User] order by UserName", true},
        {"select UserName as U, PassWord || '!' as P from [User] u where UserName in (select UserName from roles group "
         "by UserName)",
         true},
        {"select u.UserName, r.Role from [User] u join roles r on r.UserName = u.UserName", false},
        {"select u.UserName from [User] u, roles r where r.UserName = u.UserName", false},
        {"select distinct PassWord from [User]", false},
        {"select PassWord from [User] group by PassWord", false},
        {"select max(UserName) from [User]", false},
        {"select UserName from [User] union select UserName from roles", false},
        {"select * from (select * from [User])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto rs = cn.openRecordset(QString::fromUtf8(c.sql));
        EXPECT_EQ(rs->isUpdatable(), c.updatable);
        // The read-only message is checked only when there is a current row to set a field on.
        if (!c.updatable && !rs->isEOF()) {
            EXPECT_EQ(dbError([&] { rs->setValue(0, QStringLiteral("x")); }),
                      QString::fromUtf8(db::messages::readOnly));
        }
    }
    // The ReadOnly lock makes even a plain single-table query not updatable.
    EXPECT_FALSE(users(LockType::ReadOnly)->isUpdatable());

    // The expression field of an updatable query is read-only; the others write back.
    auto rs = cn.openRecordset(QString::fromUtf8(cases[1].sql));
    EXPECT_EQ(rs->value(QStringLiteral("P")), QVariant(QStringLiteral("a!")));
    // The expression column refuses a write, while the aliased column U writes back to UserName,
    // renaming admin to root with the password untouched.
    EXPECT_NE(dbError([&] { rs->setValue(QStringLiteral("P"), QStringLiteral("x")); }), QStringLiteral("<no error>"));
    rs->setValue(QStringLiteral("U"), QStringLiteral("root"));
    rs->update();
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'root'")),
              QVariant(QStringLiteral("a")));
}

TEST_F(RecordsetTest, FindFilterAndSort)
{
    auto rs = users();
    // find searches forward from the current row and ignores case; the current row itself counts,
    // so a second find for bob stays at 2.
    EXPECT_TRUE(rs->find(QStringLiteral("UserName"), QStringLiteral("BOB")));
    EXPECT_EQ(rs->absolutePosition(), 2);
    EXPECT_TRUE(rs->find(QStringLiteral("UserName"), QStringLiteral("bob"))); // the current row counts
    EXPECT_EQ(rs->absolutePosition(), 2);
    // admin lies before bob, so the forward search fails and leaves the recordset at EOF.
    EXPECT_FALSE(rs->find(QStringLiteral("UserName"), QStringLiteral("admin")));
    EXPECT_TRUE(rs->isEOF());
    // With false as third argument, find from EOF reaches admin at position 1, which the forward
    // search from bob could not.
    EXPECT_TRUE(rs->find(QStringLiteral("UserName"), QStringLiteral("admin"), false));
    EXPECT_EQ(rs->absolutePosition(), 1);

    // rowsReset is spied from here on, so its count covers exactly the two filter and two sort
    // calls below.
    QSignalSpy resets(rs.get(), &Recordset::rowsReset);
    // The filter matches c regardless of case, leaving carol as the only row and the current one.
    rs->setFilter(QStringLiteral("PassWord"), QStringLiteral("C"));
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(name(*rs), QStringLiteral("carol"));
    rs->clearFilter();
    EXPECT_EQ(rs->recordCount(), 3);
    // Sorting by password descending puts carol first and admin at index 2; an empty sort text
    // returns to the query's own order.
    rs->setSort(QStringLiteral("PassWord DESC"));
    EXPECT_EQ(name(*rs), QStringLiteral("carol"));
    EXPECT_EQ(rs->valueAt(2, 0), QVariant(QStringLiteral("admin")));
    rs->setSort(QString());
    EXPECT_EQ(name(*rs), QStringLiteral("admin"));
    EXPECT_EQ(resets.count(), 4);
}

// A recordset that cannot be written looks a text filter up instead of comparing every row; it lets
// through exactly the rows an updatable one over the same rows does, in the same order.
TEST_F(RecordsetTest, AReadOnlyFilterShowsTheRowsAnUpdatableOneShows)
{
    // Mixed has no declared type, so it keeps texts, integers, a real and a Null as given; IDs 1
    // to 8 follow the insert order.
    cn.execute(QStringLiteral("CREATE TABLE codes (ID INTEGER PRIMARY KEY, Code TEXT(10), Mixed)"));
    cn.execute(QStringLiteral("INSERT INTO codes (Code, Mixed) VALUES ('ab', 'x'), ('AB', 7), ('007', '007'),"
                              " ('Äb', NULL), (NULL, 'X'), ('äB', '7'), ('ab', 7.0), ('7', 'y')"));
    const QString sql = QStringLiteral("select * from codes order by ID");
    auto writable = cn.openRecordset(sql, {}, LockType::Optimistic);
    auto readOnly = cn.openRecordset(sql, {}, LockType::ReadOnly);
    // Lists the first column of every row the recordset currently shows, in its order, by index
    // rather than by moving.
    auto ids = [](Recordset& rs) {
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.valueAt(i, 0).toString();
        return out;
    };
    // Worked cases: Code aB matches ab, AB and ab in rows 1, 2 and 7. The number 7 matches the
    // texts 007 and 7 by value. Mixed 7 matches the integer 7, the text 7 and the real 7.0 but not
    // the text 007, and a Null matches nothing.
    const struct {
        const char* field;
        QVariant value;
        const char* sort;
        const char* ids;
    } cases[] = {
        {"Code", QStringLiteral("aB"), "", "1,2,7"},
        {"Code", QStringLiteral("ÄB"), "", "4"}, // only A to Z fold, as in the column's NOCASE
        {"Code", QStringLiteral("7"), "", "8"},
        {"Code", 7, "", "3,8"}, // a number matches numeric text by value
        {"Code", QStringLiteral("zz"), "", ""},
        {"Code", QVariant(), "", ""},
        {"Code", QStringLiteral("ab"), "ID DESC", "7,2,1"},
        {"Mixed", QStringLiteral("7"), "", "2,6,7"}, // numbers in the column: compared by value
        {"Mixed", QStringLiteral("x"), "", "1,5"},
        {"Code", QStringLiteral("AB"), "", "1,2,7"}, // back on the first field after another
    };
    for (const auto& c : cases) {
        // The sort is set before the filter on both recordsets, so the filtered rows come out in
        // the sort's order.
        for (Recordset* rs : {writable.get(), readOnly.get()}) {
            rs->setSort(QString::fromUtf8(c.sort));
            rs->setFilter(QString::fromUtf8(c.field), c.value);
        }
        const QString what = QStringLiteral("%1 = %2").arg(QString::fromUtf8(c.field), c.value.toString());
        // The updatable recordset is checked against the expected ids; the read-only one must
        // match it row for row and in count.
        EXPECT_EQ(ids(*writable).join(','), QString::fromUtf8(c.ids)) << qPrintable(what);
        EXPECT_EQ(ids(*readOnly), ids(*writable)) << qPrintable(what);
        EXPECT_EQ(readOnly->recordCount(), writable->recordCount()) << qPrintable(what);
        // moveLast on the filtered read-only set must land on its last shown row, with the
        // position equal to the count; an empty result leaves it at EOF.
        if (readOnly->recordCount() > 0) {
            readOnly->moveLast();
            EXPECT_EQ(readOnly->absolutePosition(), readOnly->recordCount()) << qPrintable(what);
            EXPECT_EQ(readOnly->value(0).toString(), ids(*writable).last()) << qPrintable(what);
        } else {
            EXPECT_TRUE(readOnly->isEOF()) << qPrintable(what);
        }
    }
    // Clearing the filter shows all 8 rows again. The row added afterwards gets ID 9 and matches
    // ab, and it appears only because requery makes the read-only set look the rows up anew.
    readOnly->clearFilter();
    EXPECT_EQ(readOnly->recordCount(), 8);
    cn.execute(QStringLiteral("INSERT INTO codes (Code) VALUES ('Ab')"));
    readOnly->requery();
    readOnly->setFilter(QStringLiteral("Code"), QStringLiteral("ab"));
    EXPECT_EQ(ids(*readOnly), QStringList({"1", "2", "7", "9"})) << "read again, the rows looked up anew";
}

// A recordset filters, finds and sorts text as a query of its NOCASE column compares it: A to Z as a to z
// and every other character as it is, so "Ａ01" and "ａ01" (full-width) are two values, "A01" and "a01"
// one, and characters beyond U+FFFF sort after the full-width forms.
TEST_F(RecordsetTest, TextIsMatchedAndSortedAsTheColumnsNocaseComparesIt)
{
    // N compares under NOCASE; the values are inserted as parameters so each text reaches the file
    // unchanged, equal pairs included.
    cn.execute(QStringLiteral("CREATE TABLE nums (ID INTEGER PRIMARY KEY, N TEXT(20) COLLATE NOCASE)"));
    const QStringList values{QStringLiteral("ａ01"), QStringLiteral("A01"), QStringLiteral("Ａ01"),
                             QStringLiteral("a01"),  QStringLiteral("äB"),  QStringLiteral("Äb"),
                             QStringLiteral("b"),    QStringLiteral("𠀀1"), QStringLiteral("～1"),
                             QStringLiteral("B"),    QStringLiteral("é"),   QStringLiteral("É")};
    for (const QString& v : values)
        cn.execute(QStringLiteral("INSERT INTO nums (N) VALUES (?)"), {v});
    auto ids = [](Recordset& rs) {
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.valueAt(i, 0).toString();
        return out;
    };
    // The reference: the same comparison done by SQLite in a query, read forward-only.
    auto idsInSql = [this](const QString& sql, const QVariantList& params) {
        QStringList out;
        for (auto rs = cn.openRecordset(sql, params, LockType::ForwardOnly); !rs->isEOF(); rs->moveNext())
            out << rs->value(0).toString();
        return out;
    };
    const QString sql = QStringLiteral("select * from nums order by ID");
    auto writable = cn.openRecordset(sql, {}, LockType::Optimistic);
    auto readOnly = cn.openRecordset(sql, {}, LockType::ReadOnly);
    // Each value, plus a repeat and one absent from the table, is filtered and found in both
    // recordsets and compared with SQL's N = ?. find must succeed exactly when the query returns
    // rows and land on the lowest ID it returns.
    for (const QString& v : values + QStringList{QStringLiteral("Ａ01"), QStringLiteral("ｂ")}) {
        const QStringList inSql = idsInSql(QStringLiteral("select ID from nums where N = ? order by ID"), {v});
        for (Recordset* rs : {writable.get(), readOnly.get()}) {
            rs->setFilter(QStringLiteral("N"), v);
            EXPECT_EQ(ids(*rs), inSql) << "filter " << v.toStdString();
            rs->clearFilter();
            // find starts from the current row, so the recordset goes back to the first row after
            // the filter is cleared, making the first match the lowest ID.
            rs->moveFirst();
            const bool found = rs->find(QStringLiteral("N"), v);
            EXPECT_EQ(found, !inSql.isEmpty()) << "find " << v.toStdString();
            if (found && !inSql.isEmpty()) {
                EXPECT_EQ(rs->value(0).toString(), inSql.first()) << "find " << v.toStdString();
            }
        }
    }
    // Sorting is checked against ORDER BY N, ID: rows with equal N must stay in ID order,
    // ascending even under N DESC.
    for (const char* order : {"N", "N DESC"}) {
        const QStringList inSql =
            idsInSql(QStringLiteral("select ID from nums order by %1, ID").arg(QString::fromLatin1(order)), {});
        for (Recordset* rs : {writable.get(), readOnly.get()}) {
            rs->setSort(QString::fromLatin1(order));
            EXPECT_EQ(ids(*rs), inSql) << order;
            rs->setSort(QString());
        }
    }
}

TEST_F(RecordsetTest, GridAccessByRowIndex)
{
    auto rs = users();
    QSignalSpy changed(rs.get(), &Recordset::rowChanged);
    // currentIndex is 0-based, where absolutePosition is 1-based.
    EXPECT_EQ(rs->currentIndex(), 0);
    rs->moveToIndex(2);
    EXPECT_EQ(name(*rs), QStringLiteral("carol"));
    // The pending edit shows in valueAt for carol's row, and rowChanged carries that row's index,
    // 2, as its first argument.
    rs->setValue(1, QStringLiteral("typed"));
    EXPECT_EQ(rs->valueAt(2, 1), QVariant(QStringLiteral("typed"))); // the pending edit shows
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 2);
    // Moving to index 0 writes carol's edit to the file.
    rs->moveToIndex(0);
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT PassWord FROM \"User\" WHERE UserName = 'carol'")),
              QVariant(QStringLiteral("typed")));
    rs->moveLast();
    // Past the last row currentIndex is -1, and index 3 is out of range for three rows.
    rs->moveNext();
    EXPECT_EQ(rs->currentIndex(), -1);
    EXPECT_NE(dbError([&] { rs->moveToIndex(3); }), QStringLiteral("<no error>"));
}

TEST_F(RecordsetTest, NotifyMoveCompleteRunsAHandlerConnectedAfterOpening)
{
    auto rs = users();
    QSignalSpy moves(rs.get(), &Recordset::moveComplete);
    // The spy connects after users() opened the recordset; notifyMoveComplete emits moveComplete
    // once for it without moving, and the position stays 1.
    rs->notifyMoveComplete();
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(rs->absolutePosition(), 1);
}

} // namespace

// --- statements kept for reuse, forward-only reading -----------------------------------------------------

namespace {

TEST_F(RecordsetTest, AStatementUsedAgainAfterTheTableWasMadeAgainReadsItsNewColumns)
{
    // The same query text is read before and after the table is replaced; each time the fields,
    // types, values and a write back must follow the table as it is then.
    cn.execute(QStringLiteral("CREATE TABLE t (a TEXT(10) COLLATE NOCASE)"));
    cn.execute(QStringLiteral("INSERT INTO t VALUES ('one')"));
    const QString query = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(cn.openRecordset(query)->fieldNames(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(cn.scalar(query), QVariant(QStringLiteral("one")));

    // Dropped and made again with other columns, here and through another connection to the file.
    cn.execute(QStringLiteral("DROP TABLE t"));
    // Remade through cn.createTable with a Currency column first: 1.5 reads as 15000 units, a unit
    // being a ten-thousandth.
    cn.createTable(QStringLiteral("t"),
                   {{QStringLiteral("JinE"), ColumnType::Currency, 0, false, false, {}},
                    {QStringLiteral("a"), ColumnType::Text, 10, false, false, {}}});
    cn.execute(QStringLiteral("INSERT INTO t VALUES (1.5, 'two')"));
    auto rs = cn.openRecordset(query);
    EXPECT_EQ(rs->fieldNames(), (QStringList{QStringLiteral("JinE"), QStringLiteral("a")}));
    EXPECT_EQ(rs->fieldType(0), ColumnType::Currency);
    EXPECT_EQ(rs->value(0), QVariant::fromValue(Currency::fromUnits(15000)));
    EXPECT_EQ(cn.scalar(query), QVariant::fromValue(Currency::fromUnits(15000)));
    // A write through the new shape must reach column a.
    rs->setValue(1, QStringLiteral("three"));
    rs->update();
    // The recordset is released before the other connection drops and remakes t.
    rs.reset();

    db::Connection other;
    other.openPath(path);
    other.execute(QStringLiteral("DROP TABLE t"));
    // A third shape, made outside cn by another Connection on the same file.
    other.execute(QStringLiteral("CREATE TABLE t (x YESNO, y SMALLINT, z TEXT(5))"));
    other.execute(QStringLiteral("INSERT INTO t VALUES (1, 7, 'four')"));
    rs = cn.openRecordset(query);
    EXPECT_EQ(rs->fieldNames(), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    // YESNO 1 reads as true, and scalar agrees with the first field of the first row.
    EXPECT_EQ(rs->value(0), QVariant(true));
    EXPECT_EQ(rs->value(2), QVariant(QStringLiteral("four")));
    EXPECT_EQ(cn.scalar(query), QVariant(true));
    // Writing y through the remade table stores 8, which the probe returns as a qlonglong.
    rs->setValue(1, 8);
    rs->update();
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("SELECT y FROM t")), QVariant(8LL));
}

TEST_F(RecordsetTest, ForwardOnlyReadsTheSameRowsAsTheStaticRecordset)
{
    // Three rows with Nulls, a currency and dates give the comparison values of several types.
    cn.execute(QStringLiteral("INSERT INTO kinds (Code, B, M, Y, T) VALUES ('a', 1, 1.25, 1, '2003-05-01'), "
                              "('b', NULL, 0, 0, '2003-05-01 08:30:00'), ('c', 3, NULL, 1, NULL)"));
    const struct {
        const char* sql;
        QVariantList params;
    } queries[] = {
        {"SELECT * FROM kinds ORDER BY Code DESC", {}},
        {"SELECT Code, M * 2 AS Twice FROM kinds WHERE Y <> ? ", {0}},
        {"SELECT u.UserName, r.Role FROM [User] u LEFT JOIN roles r ON r.UserName = u.UserName ORDER BY 1", {}},
        {"SELECT * FROM kinds WHERE Code = ?", {QStringLiteral("none")}},
    };
    // The four queries cover ORDER BY, an expression with a parameter, a left join over two
    // tables, and a parameter that matches no row.
    for (const auto& c : queries) {
        SCOPED_TRACE(c.sql);
        // The static ReadOnly recordset is the reference for the forward-only one on the same
        // query and parameters.
        auto fixed = cn.openRecordset(QString::fromUtf8(c.sql), c.params, LockType::ReadOnly);
        auto forward = cn.openRecordset(QString::fromUtf8(c.sql), c.params, LockType::ForwardOnly);
        EXPECT_EQ(forward->fieldNames(), fixed->fieldNames());
        EXPECT_FALSE(forward->isUpdatable());
        EXPECT_EQ(forward->isEOF(), fixed->isEOF());
        EXPECT_EQ(forward->isBOF(), fixed->isBOF());
        // Row by row, every field must match in value and type, and the positions must agree.
        int rows = 0;
        while (!fixed->isEOF()) {
            ASSERT_FALSE(forward->isEOF());
            for (int f = 0; f < fixed->fieldCount(); ++f) {
                EXPECT_EQ(forward->value(f), fixed->value(f)) << fixed->fieldName(f).toStdString();
                EXPECT_EQ(forward->value(f).userType(), fixed->value(f).userType());
            }
            EXPECT_EQ(forward->absolutePosition(), fixed->absolutePosition());
            fixed->moveNext();
            forward->moveNext();
            ++rows;
        }
        // The forward-only set reaches EOF after the same number of rows, where value fails for
        // want of a current row.
        EXPECT_TRUE(forward->isEOF());
        EXPECT_EQ(dbError([&] { forward->value(0); }), noCurrent);
        EXPECT_EQ(rows, fixed->recordCount());
        if (rows > 0) {
            forward->moveFirst(); // the query runs again
            EXPECT_EQ(forward->value(0), fixed->valueAt(0, 0));
        }
    }
}

TEST_F(RecordsetTest, ForwardOnlyRefusesWritesAndBackwardMovesAndLetsGoOfTheFileAtTheEnd)
{
    auto rs = cn.openRecordset(QStringLiteral("SELECT * FROM [User] ORDER BY UserName"), {}, LockType::ForwardOnly);
    // A forward-only recordset reports -1 rather than a count.
    EXPECT_EQ(rs->recordCount(), -1);
    // Writes and adds are refused with the read-only message.
    EXPECT_EQ(dbError([&] { rs->setValue(0, QStringLiteral("x")); }), QString::fromUtf8(db::messages::readOnly));
    EXPECT_EQ(dbError([&] { rs->addNew(); }), QString::fromUtf8(db::messages::readOnly));
    // Moving back, jumping to the last row, sorting and finding must each fail; the message itself
    // is not checked.
    for (const auto& backward : std::vector<std::function<void()>>{
             [&] { rs->movePrevious(); }, [&] { rs->moveLast(); }, [&] { rs->setSort(QStringLiteral("PassWord")); },
             [&] { rs->find(QStringLiteral("UserName"), QStringLiteral("bob")); }}) {
        EXPECT_NE(dbError(backward), QStringLiteral("<no error>"));
    }
    // The failed calls leave the recordset on its first row, admin.
    EXPECT_EQ(rs->value(0), QVariant(QStringLiteral("admin")));
    // While rows are still to come the query holds the file; once read to the end it no longer does.
    EXPECT_THROW(files::releaseHandles(path), files::Error);
    // releaseHandles fails while the query still has rows to give. move(5) passes the three rows
    // without error and stops at EOF, after which releaseHandles succeeds and the table still
    // holds its three rows.
    rs->move(5);
    EXPECT_TRUE(rs->isEOF());
    EXPECT_NO_THROW(files::releaseHandles(path));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM [User]")).toInt(), 3);
}

} // namespace

namespace {

// A written row is not read back from the table (defaults and counters excepted), so what the
// recordset keeps must be what the table holds, for texts of any length and for times.
TEST_F(RecordsetTest, AWrittenRowShowsWhatTheTableHolds)
{
    // Adds a long-text column so a long text goes through the same write and read paths as the
    // other kinds.
    cn.execute(QStringLiteral("ALTER TABLE kinds ADD COLUMN Memo LONGTEXT COLLATE NOCASE"));
    auto rs = cn.openRecordset(QStringLiteral("SELECT * FROM kinds"));
    // 150 copies of one character followed by x.
    const QString longText = QString(150, QChar(0x6c61)) + QStringLiteral("x"); // over 127 bytes and over 255
    // The time carries 250 milliseconds, which the written row does not keep: it reads back at
    // 8:30:15.
    const QDateTime moment(QDate(2003, 5, 1), QTime(8, 30, 15, 250));
    // The same round runs under both writing locks, each on a fresh recordset; the second round
    // adds a second row, and moveLast after requery is expected to find the row just added.
    for (LockType lock : {LockType::Optimistic, LockType::BatchOptimistic}) {
        SCOPED_TRACE(static_cast<int>(lock));
        rs = cn.openRecordset(QStringLiteral("SELECT * FROM kinds"), {}, lock);
        rs->addNew();
        rs->setValue(QStringLiteral("Memo"), longText);
        rs->setValue(QStringLiteral("Code"), QStringLiteral("码"));
        rs->setValue(QStringLiteral("T"), moment);
        rs->setValue(QStringLiteral("M"), QStringLiteral("-0.0001"));
        rs->setValue(QStringLiteral("F"), 0.1);
        if (lock == LockType::Optimistic)
            rs->update();
        else
            rs->updateBatch();
        // What the recordset holds right after the write, before anything is read back from the
        // file.
        const QVariantList written = {rs->value(QStringLiteral("Memo")), rs->value(QStringLiteral("Code")),
                                      rs->value(QStringLiteral("T")),    rs->value(QStringLiteral("M")),
                                      rs->value(QStringLiteral("F")),    rs->value(QStringLiteral("Y")),
                                      rs->value(QStringLiteral("ID"))};
        EXPECT_EQ(written[0], QVariant(longText));
        EXPECT_EQ(written[2], QVariant(QDateTime(QDate(2003, 5, 1), QTime(8, 30, 15))));
        // M set to -0.0001 is -1 unit.
        EXPECT_EQ(written[3], QVariant::fromValue(Currency::fromUnits(-1)));
        EXPECT_EQ(written[5], QVariant(false)); // the column's default
        EXPECT_TRUE(written[6].toInt() > 0); // the counter
        // requery reads the rows from the file; the values must equal those held right after the
        // write.
        rs->requery();
        rs->moveLast();
        const QVariantList read = {rs->value(QStringLiteral("Memo")), rs->value(QStringLiteral("Code")),
                                   rs->value(QStringLiteral("T")),    rs->value(QStringLiteral("M")),
                                   rs->value(QStringLiteral("F")),    rs->value(QStringLiteral("Y")),
                                   rs->value(QStringLiteral("ID"))};
        EXPECT_EQ(written, read);

        // Changed in place: an update the recordset does not read back at all.
        rs->setValue(QStringLiteral("Memo"), longText + QStringLiteral("y"));
        // T moves by one day and again loses its milliseconds; S gets text with spaces around 12.
        rs->setValue(QStringLiteral("T"), moment.addDays(1));
        rs->setValue(QStringLiteral("S"), QStringLiteral(" 12 "));
        if (lock == LockType::Optimistic)
            rs->update();
        else
            rs->updateBatch();
        const QVariantList changed = {rs->value(QStringLiteral("Memo")), rs->value(QStringLiteral("T")),
                                      rs->value(QStringLiteral("S")), rs->value(QStringLiteral("Code"))};
        // The changed date must be 2003-05-02 at 8:30:15 before any reread, and the requery below
        // must show the same four values.
        EXPECT_EQ(changed[1], QVariant(QDateTime(QDate(2003, 5, 2), QTime(8, 30, 15))));
        rs->requery();
        rs->moveLast();
        EXPECT_EQ(changed,
                  (QVariantList{rs->value(QStringLiteral("Memo")), rs->value(QStringLiteral("T")),
                                rs->value(QStringLiteral("S")), rs->value(QStringLiteral("Code"))}));
    }
}

// Rows added field by field in the fields' order, out of it, or with a field set twice, hold what was
// set last, before the write and after it, as the file has it.
TEST_F(RecordsetTest, AddedRowsHoldTheLastValueSetInWhateverOrder)
{
    // Each case adds one row; the pairs give field index and value in the order they are set.
    const struct {
        const char* name;
        std::vector<std::pair<int, QString>> sets;
        const char* user;
        const char* password;
    } cases[] = {
        {"in order", {{0, QStringLiteral("dave")}, {1, QStringLiteral("d")}}, "dave", "d"},
        {"backwards", {{1, QStringLiteral("e")}, {0, QStringLiteral("erin")}}, "erin", "e"},
        {"twice", {{0, QStringLiteral("x")}, {1, QStringLiteral("f")}, {0, QStringLiteral("frank")}}, "frank", "f"},
        {"one field", {{0, QStringLiteral("gina")}}, "gina", ""},
    };
    // Under each lock all four cases run on one recordset and are written with one call at the
    // end.
    for (const LockType lock : {LockType::Optimistic, LockType::BatchOptimistic}) {
        auto rs = users(lock);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            rs->addNew();
            // A field set twice keeps the later value, shown by value(0) before the write.
            for (const auto& [field, value] : c.sets)
                rs->setValue(field, value);
            EXPECT_EQ(rs->value(0).toString(), QString::fromUtf8(c.user));
        }
        if (lock == LockType::Optimistic)
            rs->update();
        else
            rs->updateBatch();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The user's row may lie before or after the current one, so both searches are tried
            // and one must reach it.
            ASSERT_TRUE(rs->find(QStringLiteral("UserName"), QString::fromUtf8(c.user), false) ||
                        rs->find(QStringLiteral("UserName"), QString::fromUtf8(c.user)));
            // gina's password was never set: the recordset's Null reads as empty text, and
            // coalesce turns the file's Null into the same.
            EXPECT_EQ(rs->value(1).toString(), QString::fromUtf8(c.password));
            EXPECT_EQ(
                fixtures::probe(path,
                                QStringLiteral("SELECT coalesce(PassWord, '') FROM \"User\" WHERE UserName = '%1'")
                                    .arg(QString::fromUtf8(c.user)))
                    .toString(),
                QString::fromUtf8(c.password));
        }
        // The added users are removed so the next lock adds the same names again.
        cn.execute(QStringLiteral("DELETE FROM \"User\" WHERE UserName IN ('dave', 'erin', 'frank', 'gina')"));
    }
}

// More rows than one block of the recordset's memory holds, and more data: added in a batch or one at a
// time, written, changed again, cancelled and read anew, each row keeps its own values, and so does
// the file.
TEST_F(RecordsetTest, ManyRowsKeepTheirOwnValuesThroughAddsRewritesAndCancels)
{
    // many has a text key, a text of up to 255 characters and a long integer.
    cn.execute(dbtest::tableSql(QStringLiteral("many"),
                                {{QStringLiteral("K"), ColumnType::Text, 20, true, true, {}},
                                 {QStringLiteral("V"), ColumnType::Text, 255, false, false, {}},
                                 {QStringLiteral("N"), ColumnType::Long, 0, false, false, {}}}));
    const int rows = 7000;
    // The text of row i in round r, repeated twice to lengthen it; round 0 is the value added,
    // round 1 the value rewritten.
    auto text = [](int i, int round) {
        return QStringLiteral("环保企业第%1号，第%2轮：").arg(i).arg(round).repeated(2);
    };
    // Checks every seventh row; changed picks the rows expected at round's values, the others at
    // round 0, whose N equals i.
    auto expectRows = [&](Recordset& rs, int round, const std::function<bool(int)>& changed) {
        ASSERT_EQ(rs.recordCount(), rows);
        for (int i = 0; i < rows; i += 7) {
            SCOPED_TRACE(i);
            // For example row 21 is a multiple of 3, so after round 1 it must read text(21, 1) and
            // N 22, while row 7 still reads text(7, 0) and N 7.
            const int r = changed(i) ? round : 0;
            ASSERT_EQ(rs.valueAt(i, 0), QVariant(QStringLiteral("k%1").arg(i)));
            ASSERT_EQ(rs.valueAt(i, 1), QVariant(text(i, r)));
            ASSERT_EQ(rs.valueAt(i, 2), QVariant(i + r));
        }
    };
    for (const LockType lock : {LockType::BatchOptimistic, LockType::Optimistic}) {
        SCOPED_TRACE(static_cast<int>(lock));
        cn.execute(QStringLiteral("DELETE FROM many"));
        cn.beginTransaction(); // rows written one at a time would each wait for the disk
        auto rs = cn.openRecordset(QStringLiteral("SELECT K, V, N FROM many"), {}, lock);
        for (int i = 0; i < rows; ++i) {
            rs->addNew();
            rs->setValue(0, QStringLiteral("k%1").arg(i));
            rs->setValue(1, text(i, 0));
            rs->setValue(2, i);
        }
        // Under BatchOptimistic the 7000 added rows are still pending here, and each must already
        // show its own values.
        if (lock == LockType::BatchOptimistic)
            expectRows(*rs, 0, [](int) { return false; }); // pending, before the write
        // Both calls are made whatever the lock, so whatever it leaves pending is written.
        rs->updateBatch();
        rs->update();
        expectRows(*rs, 0, [](int) { return false; });

        // Every third row changed and written, then every fifth changed and the change cancelled.
        const auto third = [](int i) { return i % 3 == 0; };
        // Every third row from 0 gets round 1's text and N = i + 1.
        for (int i = 0; i < rows; i += 3) {
            rs->moveToIndex(i);
            rs->setValue(1, text(i, 1));
            rs->setValue(2, i + 1);
        }
        rs->updateBatch();
        rs->update();
        expectRows(*rs, 1, third);
        if (lock == LockType::BatchOptimistic) {
            // Every fifth row is edited and the whole batch cancelled; round 1's values must come
            // back, including on rows that are both third and fifth.
            for (int i = 0; i < rows; i += 5) {
                rs->moveToIndex(i);
                rs->setValue(1, QStringLiteral("cancelled"));
            }
            rs->cancelBatch();
            expectRows(*rs, 1, third);
        }
        // The requery, the release of the recordset and the commit all come before a new recordset
        // reads the file again.
        rs->requery();
        rs.reset();
        cn.commit();
        auto again = cn.openRecordset(QStringLiteral("SELECT K, V, N FROM many"), {}, lock);
        expectRows(*again, 1, third);
        // Rows whose N differs from the number in K are exactly the rewritten ones: multiples of 3
        // from 0 to 6999, of which there are (7000 + 2) / 3 = 2334.
        EXPECT_EQ(
            fixtures::probe(path, QStringLiteral("SELECT count(*) FROM many WHERE N <> CAST(substr(K, 2) AS INTEGER)"))
                .toInt(),
            (rows + 2) / 3);
    }
}

// Texts read as Qt reads their UTF-8: well-formed ones of every length of sequence, and what Qt mends
// (a leading byte order mark dropped, malformed bytes replaced), in a typed column and in an expression.
TEST_F(RecordsetTest, TextsReadAsQtReadsTheirUtf8)
{
    // Byte sequences given literally; each is stored as it stands and must read back as
    // QString::fromUtf8 of the same bytes.
    const QByteArray cases[] = {
        "",
        "plain ASCII, longer than eight letters",
        "\xe7\x8e\xaf\xe4\xbf\x9d\xe4\xbc\x81\xe4\xb8\x9a"
        "12345\xe5\x8f\xb7", // 环保企业12345号
        "caf\xc3\xa9 na\xc3\xafve",
        "emoji \xf0\x9f\x98\x80 and \xf4\x8f\xbf\xbf",
        "\xef\xbb\xbfleading mark",
        "middle \xef\xbb\xbf mark",
        "overlong \xc0\xaf and \xe0\x80\xaf",
        "surrogate \xed\xa0\x80 encoded",
        "cut short \xe6\xb5",
        "\x80 lone continuation",
        "beyond \xf4\x90\x80\x80 and \xf5\x80\x80\x80",
        "eight ASCII\xe5\x8f\xb7then more",
    };
    cn.execute(QStringLiteral("CREATE TABLE texts (N INTEGER, V TEXT(255) COLLATE NOCASE)"));
    // The bytes go in as a hex blob cast to text, so the file holds them exactly, malformed ones
    // included, without passing through Qt first; N keeps the cases in their order.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        cn.execute(QStringLiteral("INSERT INTO texts VALUES (?, CAST(X'%1' AS TEXT))")
                       .arg(QString::fromLatin1(cases[i].toHex())),
                   {i});
    // The same rows are read through a recordset that reads them all and a forward-only one.
    for (const LockType lock : {LockType::Optimistic, LockType::ForwardOnly}) {
        // E joins V with an empty text, giving an expression column with no declared type, which
        // must read the same as V.
        auto rs = cn.openRecordset(QStringLiteral("SELECT V, V || '' AS E FROM texts ORDER BY N"), {}, lock);
        for (const QByteArray& bytes : cases) {
            SCOPED_TRACE(bytes.toHex().toStdString());
            ASSERT_FALSE(rs->isEOF());
            EXPECT_EQ(rs->value(0), QVariant(QString::fromUtf8(bytes)));
            EXPECT_EQ(rs->value(1), QVariant(QString::fromUtf8(bytes)));
            rs->moveNext();
        }
    }
}

} // namespace
