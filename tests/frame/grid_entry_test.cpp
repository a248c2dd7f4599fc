// The grid data-entry windows: the enterprise register with its drop-down lists, and the special
// equivalent values.
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "qelv/core/Module1.h"
#include "qelv/frame/frmDL.h"
#include "qelv/frame/frmDW.h"
#include "tests/fixtures/db_peer.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Module1;

// Texts in failure messages as text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Grid column indices of the two columns with drop-down lists. In the caption list checked below,
// 6 is 行业类型, whose list is List1, and 7 is 所属区域, whose list is List2.
constexpr int industry = 6, squad = 7;

class GridEntryTest : public fixtures::ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base setup runs first because dw() and every seeding helper reach the data files
        // through folder.
        ProgramFolderTest::SetUp();
        // Applied after the folder exists and before any window is built in a test body.
        Module1::setStartupDefaults();
    }
    // Path of the register file in this test's folder. The missing-file test removes this same
    // path and frmDW then reports a failure, so it is the file the window opens.
    QString dw() const { return folder->data(QStringLiteral("qelvdw.mdb")); }
    // 0012 is inserted before 0003, so a grid that shows 0003 in row 0 proves number order rather
    // than insertion order. LowLever 120.5 checks that a decimal is shown as typed.
    void twoFirms() const
    {
        fixtures::exec(dw(),
                       QStringLiteral("INSERT INTO dw (DanWeiBianHao, DanWeiQuangCheng, LowLever, HangYeLeiXing) "
                                      "VALUES ('0012', '乙厂', 0, '造纸');"
                                      "INSERT INTO dw (DanWeiBianHao, DanWeiQuangCheng, LowLever, HangYeLeiXing) "
                                      "VALUES ('0003', '甲厂', 120.5, '化工');"));
    }
    // The values are inserted out of sorting order so the drop-down test can tell table order from
    // sorted order.
    void lists() const
    {
        fixtures::exec(dw(),
                       QStringLiteral("INSERT INTO HangYeLeiXing VALUES ('造纸'), ('化工'), ('电力');"
                                      "INSERT INTO DanWeiFenQu VALUES ('二中队'), ('一中队');"));
    }
    // Runs one query on the register file and returns its first value as text, e.g. "2" for a
    // count.
    QString stored(const QString& sql) const { return fixtures::probe(dw(), sql).toString(); }

    // Types into a cell through the grid's own editor, which stays open.
    static void typeCell(GridEntryForm& w, int row, int column, const QString& text)
    {
        // Opens the editor on the cell and commits the text as typed input. The value reaches the
        // model only when the editor is committed, the current row moves, or Update runs.
        const QModelIndex cell = w.gridModel->index(row, column);
        // Making the cell current first is itself a row move, and other tests show that a move
        // writes a pending row.
        w.grdDataGrid->setCurrentIndex(cell);
        // Editors that were closed earlier are deleted later by Qt; flushing those deletions keeps
        // findChild from returning the dying editor of a previous cell.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w.grdDataGrid->edit(cell);
        auto* editor = w.grdDataGrid->viewport()->findChild<QLineEdit*>();
        // A fatal assertion here returns only from typeCell, so the calling test goes on; the
        // failure is still recorded.
        ASSERT_NE(editor, nullptr);
        // Selecting everything makes the commit replace the cell's old text instead of inserting
        // into it.
        editor->selectAll();
        QInputMethodEvent commit;
        // An input-method commit inserts the text the way typing does. An empty commit string
        // changes nothing, which is why the blank-number test also calls setText.
        commit.setCommitString(text);
        QApplication::sendEvent(editor, &commit);
    }
    static QString cell(GridEntryForm& w, int row, int column)
    {
        // Reads the display value held by the model, not the text of an open editor.
        return w.gridModel->index(row, column).data().toString();
    }
};

} // namespace

TEST_F(GridEntryTest, TheRegisterInNumberOrderWithItsColumns)
{
    twoFirms();
    frmDW w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("单位目录"));
    // The expected window size is given in twips and converted with the same ui helper the checks
    // use throughout.
    EXPECT_EQ(w.size(), QSize(ui::px(11625), ui::px(7170)));
    const QStringList captions = {"单位编号",     "单位全称", "开户银行", "账号", "委托协议号",
                                  "最低收费标准", "行业类型", "所属区域", "备注"};
    // Column widths in twips, in caption order.
    const int widths[] = {915, 2445, 990, 1935, 1095, 735, 1125, 1140, 495};
    ASSERT_EQ(w.gridModel->columnCount(), 9);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(w.gridModel->headerData(c, Qt::Horizontal).toString(), captions[c]);
        EXPECT_EQ(w.grdDataGrid->columnWidth(c), ui::px(widths[c])) << c;
    }
    // The number is kept as text, so "0003" does not become 3.
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("0003")) << "the number keeps its leading zeros";
    EXPECT_EQ(cell(w, 0, 5), QStringLiteral("120.5"));
    EXPECT_EQ(cell(w, 1, 1), QStringLiteral("乙厂"));
    // The register's status text is left alone, except by Edit.
    w.cmdNext->click();
    EXPECT_EQ(w.lblStatus->text(), QString());
    w.cmdEdit->click();
    w.cmdCancel->click();
    w.cmdNext->click();
    // Edit sets the status text, and neither Cancel nor the next move clears it.
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("编辑记录"));
    // No message box was shown at any step.
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(GridEntryTest, AddOnAnEmptyRegisterStaysBrowsingAndUpdateWritesTheRow)
{
    frmDW w; // the shipped register is empty
    w.show();
    // On an empty register Add gives one current row but leaves the window browsing: the add flag
    // stays false, Add stays visible, and Update stays hidden.
    w.cmdAdd->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.gridModel->rowCount(), 1);
    EXPECT_EQ(w.grdDataGrid->currentIndex().row(), 0);
    EXPECT_FALSE(w.mbAddNewFlag);
    EXPECT_TRUE(w.cmdAdd->isVisibleTo(&w));
    EXPECT_FALSE(w.cmdUpdate->isVisibleTo(&w));
    EXPECT_EQ(w.lblStatus->text(), QString());
    typeCell(w, 0, 0, QStringLiteral("0001"));
    typeCell(w, 0, 1, QStringLiteral("城关水泥厂"));
    typeCell(w, 0, 5, QStringLiteral("50")); // still open: Update takes it
    // Update commits the still-open editor holding "50" before it writes the row.
    w.cmdUpdate->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    // All three cells are written to one row; the stored 50 is the number typed.
    EXPECT_EQ(stored(QStringLiteral("select DanWeiBianHao || '/' || DanWeiQuangCheng || '/' || LowLever from dw")),
              QStringLiteral("0001/城关水泥厂/50"));
}

TEST_F(GridEntryTest, AnEditedRowIsWrittenWhenTheGridLeavesItOrAKeyMovesOn)
{
    twoFirms();
    frmDW w;
    w.show();
    // Row 0 is 0003 because of number order.
    typeCell(w, 0, 2, QStringLiteral("农行"));
    // Moving the current row to row 1 writes the edited 0003 row.
    w.grdDataGrid->setCurrentIndex(w.gridModel->index(1, 2));
    EXPECT_EQ(stored(QStringLiteral("select KaiHuYingHang from dw where DanWeiBianHao='0003'")),
              QStringLiteral("农行"));
    typeCell(w, 1, 3, QStringLiteral("622848"));
    // Home both writes the 0012 row and moves to the first record; absolutePosition counts from 1,
    // so row 0 is position 1.
    QTest::keyClick(w.grdDataGrid, Qt::Key_Home);
    EXPECT_EQ(w.recordset()->absolutePosition(), 1);
    EXPECT_EQ(stored(QStringLiteral("select ZhangHao from dw where DanWeiBianHao='0012'")), QStringLiteral("622848"));
}

TEST_F(GridEntryTest, AKeyOnTheGridMovesOneRow)
{
    twoFirms();
    // A third row, 0020, so that Ctrl+Down has a row beyond the next one it could jump to.
    fixtures::exec(dw(), QStringLiteral("INSERT INTO dw (DanWeiBianHao) VALUES ('0020');"));
    frmDW w;
    w.show();
    w.grdDataGrid->setFocus();
    QTest::keyClick(w.grdDataGrid, Qt::Key_Down);
    // Position 2 is grid row 1.
    EXPECT_EQ(w.recordset()->absolutePosition(), 2);
    EXPECT_EQ(w.grdDataGrid->currentIndex().row(), 1);
    // Ctrl+Down still moves one row (row 1 to row 2), not to the last row.
    QTest::keyClick(w.grdDataGrid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.grdDataGrid->currentIndex().row(), 2);
    QTest::keyClick(w.grdDataGrid, Qt::Key_Up);
    EXPECT_EQ(w.grdDataGrid->currentIndex().row(), 1);
}

TEST_F(GridEntryTest, RefreshPutsANewRowInItsPlace)
{
    twoFirms();
    frmDW w;
    // The window is never shown here; Add, Update and Refresh work on the model alone.
    w.cmdAdd->click();
    typeCell(w, 2, 0, QStringLiteral("0005"));
    w.cmdUpdate->click();
    EXPECT_EQ(cell(w, 2, 0), QStringLiteral("0005")) << "after the last row until Refresh";
    // Refresh reloads in number order, so 0005 lands between 0003 and 0012. The current row
    // returns to row 0 and the column widths are set again.
    w.cmdRefresh->click();
    EXPECT_EQ(cell(w, 1, 0), QStringLiteral("0005"));
    EXPECT_EQ(w.grdDataGrid->currentIndex().row(), 0);
    EXPECT_EQ(w.grdDataGrid->columnWidth(1), ui::px(2445));
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(GridEntryTest, AnAddedRowLeftUntouchedIsDroppedWhenTheGridMovesOn)
{
    twoFirms();
    frmDW w;
    w.show();
    // Add appends a third row, which stays untouched.
    w.cmdAdd->click();
    ASSERT_EQ(w.gridModel->rowCount(), 3);
    // Leaving the untouched added row removes it from the grid and writes nothing, so the file
    // still holds two rows.
    w.grdDataGrid->setCurrentIndex(w.gridModel->index(0, 1));
    EXPECT_EQ(w.gridModel->rowCount(), 2);
    EXPECT_EQ(w.grdDataGrid->currentIndex().row(), 0);
    EXPECT_EQ(w.recordset()->absolutePosition(), 1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from dw")), QStringLiteral("2"));
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(GridEntryTest, CancelAfterEditAlwaysGoesToTheFirstRow)
{
    twoFirms();
    frmDW w;
    w.cmdAdd->click(); // sets no bookmark here
    typeCell(w, 2, 0, QStringLiteral("0009"));
    w.cmdUpdate->click();
    // Last goes to the row just written, 0009.
    w.cmdLast->click();
    w.cmdEdit->click();
    typeCell(w, 2, 1, QStringLiteral("不要"));
    // Cancel closes the editor and discards "不要". It then goes to position 1 whatever row was
    // edited.
    w.cmdCancel->click();
    EXPECT_EQ(w.recordset()->absolutePosition(), 1);
    EXPECT_FALSE(w.grdDataGrid->isEditing());
    EXPECT_EQ(stored(QStringLiteral("select count(*) from dw where DanWeiQuangCheng='不要'")), QStringLiteral("0"));
}

TEST_F(GridEntryTest, ABadValueIsRefusedWithAMessage)
{
    twoFirms();
    frmDW w;
    w.show();
    // Column 5 is LowLever; "abc" cannot be stored there.
    typeCell(w, 0, 5, QStringLiteral("abc"));
    // The check runs on commit, before any write. It shows one type-mismatch message and leaves
    // the model at 120.5.
    w.grdDataGrid->commitEdit();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(ui::testing::shownTexts()[0].startsWith(QString::fromUtf8(db::messages::typeMismatch)))
        << ui::testing::shownTexts()[0].toStdString();
    EXPECT_EQ(cell(w, 0, 5), QStringLiteral("120.5"));
}

TEST_F(GridEntryTest, ADuplicateNumberIsRefusedAndTheRowKeptToCorrect)
{
    twoFirms();
    frmDW w;
    w.show();
    w.cmdAdd->click();
    typeCell(w, 2, 0, QStringLiteral("0003"));
    // Update is refused because 0003 already exists; this is the first duplicate message.
    w.cmdUpdate->click();
    // First tries to write the pending row again and is refused again, which gives the second
    // message. The row stays current at position 3.
    w.cmdFirst->click();
    ASSERT_EQ(ui::testing::shown().size(), 2u);
    for (const QString& text : ui::testing::shownTexts())
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(db::messages::duplicateValue))) << text.toStdString();
    EXPECT_EQ(w.recordset()->absolutePosition(), 3) << "the refused row stays current";
    typeCell(w, 2, 0, QStringLiteral("0004"));
    // The corrected number is written without a further message, giving three rows.
    w.cmdUpdate->click();
    EXPECT_EQ(ui::testing::shown().size(), 2u);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from dw")), QStringLiteral("3"));
    // An empty number is refused as well: the number keys the enterprise's tables.
    w.cmdAdd->click();
    typeCell(w, 3, 1, QStringLiteral("无编号厂"));
    w.cmdUpdate->click();
    ASSERT_EQ(ui::testing::shown().size(), 3u);
    EXPECT_TRUE(ui::testing::shownTexts()[2].startsWith(QString::fromUtf8(db::messages::requiredField)));
}

// --- an enterprise's number and its pollutants -------------------------------------------------------

class RegisterNumberTest : public GridEntryTest {
protected:
    // 0003 has one pollutant, 0012 two; 0020 none.
    void SetUp() override
    {
        // Adds 0020, which has no rows in dwwrw, on top of 0003 and 0012.
        GridEntryTest::SetUp();
        twoFirms();
        fixtures::exec(dw(),
                       QStringLiteral("INSERT INTO dw (DanWeiBianHao, DanWeiQuangCheng) VALUES ('0020', '丙厂');"
                                      "INSERT INTO dwwrw (DanWeiBianHao, WuRanWuBianHao, PaiWuKou) VALUES ('0012', "
                                      "'W01', 1), ('0012', 'W02', 1), ('0003', 'W01', 2);"));
    }
    // All numbers in the file, sorted and joined by commas, e.g. "0003,0012,0020".
    QString numbers() const
    {
        return stored(
            QStringLiteral("select group_concat(DanWeiBianHao, ',') from (select DanWeiBianHao from dw order by 1)"));
    }
    // Number and count of its dwwrw rows, e.g. "0003:1,0012:2". A number without pollutants does
    // not appear.
    QString pollutants() const
    {
        return stored(QStringLiteral("select group_concat(DanWeiBianHao || ':' || n, ',') from "
                                     "(select DanWeiBianHao, count(*) n from dwwrw group by 1 order by 1)"));
    }
    // The open cell editor, or null when none is open.
    static QLineEdit* editor(GridEntryForm& w) { return w.grdDataGrid->viewport()->findChild<QLineEdit*>(); }
    // True when the message names the renumbering window 修改单位编号.
    static bool pointsToRenumbering(const QString& text) { return text.contains(QStringLiteral("“修改单位编号”")); }
};

TEST_F(RegisterNumberTest, TheNumberOfAnEnterpriseWithPollutantsIsRefusedAndKept)
{
    frmDW w;
    w.show();
    typeCell(w, 1, 0, QStringLiteral("0013")); // 0012
    // The commit is refused at once, with a message offering only Ok, and the cell is put back to
    // 0012.
    w.grdDataGrid->commitEdit();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(pointsToRenumbering(ui::testing::shownTexts()[0])) << ui::testing::shownTexts()[0].toStdString();
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(cell(w, 1, 0), QStringLiteral("0012"));
    // Update takes an open cell through the same check.
    typeCell(w, 0, 0, QStringLiteral("0004")); // 0003
    // The open editor is checked at Update as it is at commit, giving the second message.
    w.cmdUpdate->click();
    EXPECT_EQ(ui::testing::shown().size(), 2u);
    w.cmdLast->click();
    // The refused value was dropped, so Last has nothing to write or refuse.
    EXPECT_EQ(ui::testing::shown().size(), 2u) << "nothing pending is left to refuse";
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0020"));
    EXPECT_EQ(pollutants(), QStringLiteral("0003:1,0012:2"));
    // The other cells of such a row stay editable.
    typeCell(w, 1, 1, QStringLiteral("乙厂新名"));
    // Moving to the first row writes the name change on the 0012 row without a message.
    w.cmdFirst->click();
    EXPECT_EQ(stored(QStringLiteral("select DanWeiQuangCheng from dw where DanWeiBianHao='0012'")),
              QStringLiteral("乙厂新名"));
    EXPECT_EQ(ui::testing::shown().size(), 2u);
}

TEST_F(RegisterNumberTest, AnEnterpriseWithoutPollutantsIsRenumberedAndATypingSlipCorrected)
{
    frmDW w;
    w.show();
    // 0020 typed first as the number of an enterprise that has pollutants, then corrected: the check
    // is of the number in the file, not of the one typed a moment ago.
    typeCell(w, 2, 0, QStringLiteral("0012"));
    // Committed but not yet written, so no message: the file still holds 0020, which has no
    // pollutants.
    w.grdDataGrid->commitEdit();
    typeCell(w, 2, 0, QStringLiteral("0021"));
    // First writes 0021 over 0020.
    w.cmdFirst->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0021"));
    // Written, 0021 is the file's number now, and still has no pollutants.
    typeCell(w, 2, 0, QStringLiteral("0022"));
    // Written with no message because the file's number 0021 has no pollutants; the next write
    // then checks 0022.
    w.cmdUpdate->click();
    typeCell(w, 2, 0, QStringLiteral("0023"));
    w.cmdUpdate->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0023"));
    // A new enterprise takes any free number.
    w.cmdAdd->click();
    typeCell(w, 3, 0, QStringLiteral("0030"));
    w.cmdUpdate->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0023,0030"));
    // Renumbering never moved or dropped any dwwrw rows.
    EXPECT_EQ(pollutants(), QStringLiteral("0003:1,0012:2"));
}

TEST_F(RegisterNumberTest, AnEnterpriseWithPollutantsIsNotDeletedOneWithoutIs)
{
    frmDW w;
    w.show();
    w.cmdNext->click(); // 0012
    // Delete on 0012 is refused with one message that names the number and the renumbering window
    // and offers only Ok. No confirmation is asked first.
    w.cmdDelete->click();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(pointsToRenumbering(ui::testing::shownTexts()[0])) << ui::testing::shownTexts()[0].toStdString();
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("0012")));
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0020"));
    EXPECT_EQ(pollutants(), QStringLiteral("0003:1,0012:2"));
    EXPECT_EQ(cell(w, 1, 0), QStringLiteral("0012")) << "the row stays in the grid";
    // Empties the captured message list, so the next check starts from zero.
    ui::testing::clearShown();

    w.cmdLast->click(); // 0020, without pollutants
    // Deleting 0020 goes through without any message, confirmation included.
    w.cmdDelete->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012"));
    EXPECT_EQ(pollutants(), QStringLiteral("0003:1,0012:2"));
    // A row never written goes, whatever number was typed into it.
    w.cmdAdd->click();
    typeCell(w, 2, 0, QStringLiteral("0003"));
    // 0003 is only committed in the model; the row has never been written.
    w.grdDataGrid->commitEdit();
    // The unwritten row is removed from the grid alone, so the file's own 0003 stays.
    w.cmdDelete->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012"));
    EXPECT_EQ(pollutants(), QStringLiteral("0003:1,0012:2"));
}

// Invoices of other years are found by the number in their billing row and the ledger: an enterprise
// without pollutants that still has either keeps its number and its row here, and the message names
// what it has.
TEST_F(RegisterNumberTest, AnEnterpriseWithBillingRowsOrALedgerKeepsItsNumberAndIsNotDeleted)
{
    // One case per way an enterprise can be tied to other data: name for the trace, file to seed,
    // sql to run there, and the text the message must contain.
    const struct {
        const char* name;
        const char* file;
        const char* sql;
        const char* says;
    } cases[] = {
        {"an earlier year's billing row", "qelvkz2025.mdb", "INSERT INTO KPKZK (DanWeiBianHao) VALUES ('0020')",
         "已有qelvkz2025.mdb 中的收费记录，"},
        {"a ledger", "qelvdwznj.mdb", "CREATE TABLE ZNJ0020 (FaPiaoBianHao TEXT)", "已有滞纳金表 ZNJ0020，"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The billing-row file is first copied from the shipped QELVKZTMP.MDB, so the insert finds
        // KPKZK. The ledger case writes straight into its own file.
        if (QString::fromUtf8(c.file).startsWith(QStringLiteral("qelvkz")))
            folder->copyShipped(QStringLiteral("QELVKZTMP.MDB"), QString::fromUtf8(c.file));
        fixtures::exec(folder->data(QString::fromUtf8(c.file)), QString::fromUtf8(c.sql));
        // Messages from the previous case must not count here.
        ui::testing::clearShown();
        {
            // Scoped so the window is destroyed before the file is read back and the seeded file
            // removed.
            frmDW w;
            w.show();
            typeCell(w, 2, 0, QStringLiteral("0021")); // 0020
            // The commit alone is not refused; the check happens when the row is written.
            w.grdDataGrid->commitEdit();
            // Last writes the renumbering, which is refused: first message.
            w.cmdLast->click();
            // Delete on 0020 is refused as well: second message. Both messages name the
            // renumbering window and what was found.
            w.cmdDelete->click();
            ASSERT_EQ(ui::testing::shown().size(), 2u) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
            for (const QString& text : ui::testing::shownTexts()) {
                EXPECT_TRUE(pointsToRenumbering(text)) << text.toStdString();
                EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
            }
            // The refused renumbering leaves the cell at the file's 0020.
            EXPECT_EQ(cell(w, 2, 0), QStringLiteral("0020"));
        }
        EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0020"));
        // Removed so the next case meets only its own file, and the expected message names only
        // what that case seeded.
        QFile::remove(folder->data(QString::fromUtf8(c.file)));
    }
}

TEST_F(RegisterNumberTest, ANumberNotYetWrittenDoesNotDecideTheDelete)
{
    frmDW w;
    w.show();
    // 0020 given the number of an enterprise with pollutants, not yet written: it has none in the file.
    typeCell(w, 2, 0, QStringLiteral("0003"));
    // The committed 0003 is not written, so the delete decides on the file's 0020.
    w.grdDataGrid->commitEdit();
    // 0020 has no pollutants in the file, so it is deleted with no message.
    w.cmdDelete->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012"));
    // A number typed into 0012's cell and left open goes with the delete, which 0012 refuses.
    typeCell(w, 1, 0, QStringLiteral("0099"));
    // Delete on 0012 carries the open 0099 with it and is refused for 0012's pollutants. Exactly
    // one message is shown, none for 0099 on its own, and 0099 is never written.
    w.cmdDelete->click();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(pointsToRenumbering(ui::testing::shownTexts()[0])) << ui::testing::shownTexts()[0].toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012"));
    EXPECT_EQ(pollutants(), QStringLiteral("0003:1,0012:2"));
}

TEST_F(RegisterNumberTest, ADeleteTheFileRefusesIsShownAndChangesNothing)
{
    // The trigger makes SQLite abort any delete of 0020 with the text 'kept'.
    fixtures::exec(dw(),
                   QStringLiteral("CREATE TRIGGER keep0020 BEFORE DELETE ON dw WHEN OLD.DanWeiBianHao = '0020' "
                                  "BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    frmDW w;
    w.show();
    w.cmdLast->click();
    w.cmdDelete->click();
    // The database error reaches the user as one message carrying SQLite's text.
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("kept")))
        << ui::testing::shownTexts()[0].toStdString();
    // The grid refused nothing itself; the file refused the delete.
    EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0020"));
    EXPECT_EQ(pollutants(), QStringLiteral("0003:1,0012:2"));
}

TEST_F(RegisterNumberTest, WithoutThePollutantsTableNumbersChangeAndRowsDelete)
{
    // Without dwwrw, neither the renumbering check nor the delete check blocks anything.
    fixtures::exec(dw(), QStringLiteral("DROP TABLE dwwrw;"));
    frmDW w;
    w.show();
    typeCell(w, 1, 0, QStringLiteral("0013"));
    // First writes 0012 as 0013 and moves to row 0, which is 0003.
    w.cmdFirst->click();
    // Row 0, 0003, is deleted even though it had pollutants before the table was dropped.
    w.cmdDelete->click();
    EXPECT_TRUE(ui::testing::shown().empty()) << ui::testing::shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("0013,0020"));
}

TEST_F(RegisterNumberTest, ANumberWithBlanksAroundItIsRefusedAndNothingIsWritten)
{
    // A trailing space, a leading space, and a trailing U+3000 ideographic space.
    for (const QString& typed : {QStringLiteral("A001 "), QStringLiteral(" A001"), QStringLiteral("A001\u3000")}) {
        SCOPED_TRACE(typed.toStdString());
        ui::testing::clearShown();
        frmDW w;
        w.show();
        typeCell(w, 2, 0, typed); // 0020
        // Refused at commit with a message quoting the typed text, blanks included.
        w.grdDataGrid->commitEdit();
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        EXPECT_TRUE(ui::testing::shownTexts()[0].startsWith(QStringLiteral("单位编号“%1”的前后有空格").arg(typed)))
            << ui::testing::shownTexts()[0].toStdString();
        EXPECT_EQ(cell(w, 2, 0), QStringLiteral("0020"));
        w.cmdFirst->click();
        // The refused text was not kept, so the move has nothing to write.
        EXPECT_EQ(ui::testing::shown().size(), 1u) << "nothing pending";
        // Nor is it the number of a new enterprise.
        w.cmdAdd->click();
        typeCell(w, 3, 0, typed);
        // The same check refuses it in an added row.
        w.grdDataGrid->commitEdit();
        ASSERT_EQ(ui::testing::shown().size(), 2u);
        EXPECT_TRUE(ui::testing::shownTexts()[1].startsWith(QStringLiteral("单位编号“%1”").arg(typed)));
        typeCell(w, 3, 1, QStringLiteral("新厂"));
        // The row without an accepted number is not written, so the file still holds three rows.
        w.cmdUpdate->click();
        EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0020"));
        EXPECT_EQ(stored(QStringLiteral("select count(*) from dw")), QStringLiteral("3"));
    }
}

TEST_F(RegisterNumberTest, ANumberOfBlanksIsRefusedLikeAnEmptyOne)
{
    // Empty, three ASCII spaces, and one U+3000.
    for (const QString& blanks : {QString(), QStringLiteral("   "), QStringLiteral("\u3000")}) {
        SCOPED_TRACE(blanks.toStdString());
        ui::testing::clearShown();
        frmDW w;
        w.show();
        typeCell(w, 2, 0, blanks); // 0020
        editor(w)->setText(blanks); // an empty commit leaves the editor's text alone
        // The move tries the write, which is refused with the required-field message. The row
        // stays current at position 3 so it can be corrected.
        w.cmdFirst->click();
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        EXPECT_TRUE(ui::testing::shownTexts()[0].startsWith(QString::fromUtf8(db::messages::requiredField)))
            << ui::testing::shownTexts()[0].toStdString();
        EXPECT_EQ(w.recordset()->absolutePosition(), 3) << "the refused row stays current to correct";
        w.cmdEdit->click();
        // Edit then Cancel throws the pending blank number away.
        w.cmdCancel->click();
        EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0020"));
        // A new row with such a number is refused the same way.
        w.cmdAdd->click();
        typeCell(w, 3, 0, blanks);
        editor(w)->setText(blanks);
        typeCell(w, 3, 1, QStringLiteral("无编号厂"));
        // Update on the new row is refused the same way, and nothing is added.
        w.cmdUpdate->click();
        ASSERT_EQ(ui::testing::shown().size(), 2u);
        EXPECT_TRUE(ui::testing::shownTexts()[1].startsWith(QString::fromUtf8(db::messages::requiredField)));
        EXPECT_EQ(stored(QStringLiteral("select count(*) from dw")), QStringLiteral("3"));
    }
}

// 更新 after a number was refused for its blanks says one thing, in the program's words, and writes
// nothing: with the refused text still in the cell, the refusal itself; with the cell left, that the
// new enterprise has no number (not SQLite's "NOT NULL constraint failed").
TEST_F(RegisterNumberTest, UpdateAfterARefusedNumberSaysOneThingInTheProgramsWords)
{
    // false leaves the refused text in the open cell; true commits it, has it refused, and moves
    // to the name cell.
    for (const bool cellLeft : {false, true}) {
        SCOPED_TRACE(cellLeft ? "the cell left" : "the refused text still in the cell");
        ui::testing::clearShown();
        frmDW w;
        w.show();
        w.cmdAdd->click();
        typeCell(w, 3, 0, QStringLiteral("A001 "));
        if (cellLeft) {
            w.grdDataGrid->commitEdit();
            ASSERT_EQ(ui::testing::shown().size(), 1u);
            // Leaving the number cell for the name cell keeps the row pending without a number.
            typeCell(w, 3, 1, QStringLiteral("新厂"));
        }
        // One message already shown when the cell was left, none otherwise.
        const std::size_t before = cellLeft ? 1 : 0;
        w.cmdUpdate->click();
        const QStringList texts = ui::testing::shownTexts();
        // Update adds exactly one message in either case.
        ASSERT_EQ(texts.size(), before + 1) << texts.join(QLatin1Char('|')).toStdString();
        if (cellLeft)
            EXPECT_EQ(texts.last(),
                      QStringLiteral("%1：请输入单位编号，单位编号不能为空，也不能只有空格。")
                          .arg(QString::fromUtf8(db::messages::requiredField)));
        else
            EXPECT_TRUE(texts.last().startsWith(QStringLiteral("单位编号“A001 ”的前后有空格")))
                << texts.last().toStdString();
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("constraint"))) << text.toStdString();
        // Three rows: the new one was never written.
        EXPECT_EQ(stored(QStringLiteral("select count(*) from dw")), QStringLiteral("3"));
        EXPECT_EQ(numbers(), QStringLiteral("0003,0012,0020"));
    }
}

// Two copies of the program on one register: an edit reaches the enterprise it was made on, with the
// value it changes as it was read, or nothing, and the copy that made it says so once; what the other
// copy changed stays. The other copy is a second process; SQLite gives the row id of the enterprise
// deleted last to the next one added.
TEST_F(RegisterNumberTest, TwoCopiesEditingOneEnterpriseNeverEditAnotherRow)
{
    // How the edited row is left: the First button, Update, or the grid moving to the next row.
    enum Leave { ByButton, ByUpdate, ByGrid };
    const struct {
        const char* name;
        QStringList otherCopy;
        // Row 0 is 0003, 1 is 0012 and 2 is 0020, by number order.
        int row; // of the grid, edited in the name column
        Leave leave;
        const char* after; // the register afterwards (number:name:remark), in number order
    } cases[] = {
        {"0020 deleted and 0021 added under its row id",
         {"DELETE FROM dw WHERE DanWeiBianHao = '0020'",
          "INSERT INTO dw (DanWeiBianHao, DanWeiQuangCheng) VALUES ('0021', '丁厂')"},
         2,
         ByButton,
         "0003:甲厂:,0012:乙厂:,0021:丁厂:"},
        {"the same name changed",
         {"UPDATE dw SET DanWeiQuangCheng = '乙厂一' WHERE DanWeiBianHao = '0012'"},
         1,
         ByUpdate,
         "0003:甲厂:,0012:乙厂一:,0020:丙厂:"},
        {"another field changed",
         {"UPDATE dw SET BeiZu = '备注' WHERE DanWeiBianHao = '0003'"},
         0,
         ByGrid,
         "0003:新名:备注,0012:乙厂:,0020:丙厂:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Row ids are fixed so that 0020 holds rowid 3, the one SQLite reuses for 0021 in the
        // first case.
        fixtures::exec(dw(),
                       QStringLiteral("DELETE FROM dw; INSERT INTO dw (rowid, DanWeiBianHao, DanWeiQuangCheng) "
                                      "VALUES (1, '0012', '乙厂'), (2, '0003', '甲厂'), (3, '0020', '丙厂');"));
        ui::testing::clearShown();
        frmDW w;
        w.show();
        // The second copy of the program, run as a separate process.
        fixtures::DbPeer other;
        // Each reply that begins with "ok" means the command succeeded in the other process.
        ASSERT_TRUE(other.call({QStringLiteral("open"), dw()}).startsWith(QStringLiteral("ok")));
        for (const QString& sql : c.otherCopy)
            ASSERT_TRUE(other.call({QStringLiteral("exec"), sql}).startsWith(QStringLiteral("ok")));
        if (c.leave == ByButton) {
            // Confirms SQLite gave 0021 rowid 3; otherwise the first case would not test reuse of
            // a row id.
            ASSERT_EQ(stored(QStringLiteral("select rowid from dw where DanWeiBianHao = '0021'")), QStringLiteral("3"));
        }
        // Column 1 is the name column, edited on the row as this window read it.
        typeCell(w, c.row, 1, QStringLiteral("新名"));
        switch (c.leave) {
        case ByButton:
            w.cmdFirst->click();
            break;
        case ByUpdate:
            w.cmdUpdate->click();
            break;
        case ByGrid:
            w.grdDataGrid->setCurrentIndex(w.gridModel->index(c.row + 1, 1));
            break;
        }
        const QString after = QString::fromUtf8(c.after);
        // The edit is expected to be written only when the expected register contains 新名. Case
        // three changes another field and is written; cases one and two are refused.
        const bool written = after.contains(QStringLiteral("新名"));
        EXPECT_EQ(ui::testing::shownTexts(),
                  written ? QStringList() : QStringList({QString::fromUtf8(db::messages::rowChanged)}));
        EXPECT_EQ(stored(QStringLiteral("select group_concat(DanWeiBianHao || ':' || DanWeiQuangCheng || ':' || "
                                        "coalesce(BeiZu, ''), ',') from (select * from dw order by DanWeiBianHao)")),
                  after);
        if (!written) {
            // After a refusal the grid goes back to the value it had read.
            EXPECT_NE(cell(w, c.row, 1), QStringLiteral("新名")) << "the grid shows the row as it was read";
        }
        // Moving on says nothing more; Refresh shows the register as the two copies left it.
        w.cmdLast->click();
        w.cmdRefresh->click();
        // Neither the move nor Refresh adds a message, so the count stays at the one from the
        // write.
        EXPECT_EQ(ui::testing::shown().size(), written ? 0u : 1u);
        QStringList grid;
        for (int r = 0; r < w.gridModel->rowCount(); ++r)
            grid << cell(w, r, 0) + QLatin1Char(':') + cell(w, r, 1) + QLatin1Char(':') + cell(w, r, 8);
        // After Refresh the grid shows the file as both copies left it.
        EXPECT_EQ(grid.join(QLatin1Char(',')), after);
    }
}

TEST_F(GridEntryTest, TheDropDownListsOfferTheTablesValuesInTheirOwnOrderAndWriteTheChoice)
{
    twoFirms();
    lists();
    frmDW w;
    w.show();
    // Texts of a list widget's items, in display order.
    auto items = [](QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    };
    // Table order, not sorted order.
    EXPECT_EQ(items(w.List1), QStringList({"造纸", "化工", "电力"}));
    EXPECT_EQ(items(w.List2), QStringList({"二中队", "一中队"}));
    EXPECT_FALSE(w.List1->isVisible());
    // The lists are drawn on this fixed background.
    EXPECT_EQ(w.List1->palette().color(QPalette::Base), QColor(192, 192, 255));

    // Column 5 has no list, so the button opens nothing.
    w.grdDataGrid_ButtonClick(5);
    EXPECT_FALSE(w.List1->isVisible());
    EXPECT_FALSE(w.List2->isVisible());

    w.grdDataGrid->setCurrentIndex(w.gridModel->index(0, industry));
    w.grdDataGrid_ButtonClick(industry);
    ASSERT_TRUE(w.List1->isVisible());
    // visualRect is in viewport coordinates; shifting by the viewport's position inside the grid
    // puts it in the coordinates the list uses.
    const QRect row =
        w.grdDataGrid->visualRect(w.gridModel->index(0, industry)).translated(w.grdDataGrid->viewport()->pos());
    EXPECT_EQ(w.List1->x(), row.x());
    EXPECT_EQ(w.List1->width(), w.grdDataGrid->columnWidth(industry));
    // 1470 twips tall, converted the same way as the window size.
    EXPECT_EQ(w.List1->height(), ui::px(1470));
    // Within 2 pixels of the first pixel under the cell.
    EXPECT_NEAR(w.List1->y(), row.bottom() + 1, 2) << "just below the current row";
    // Clicking the third item writes 电力 into the cell and closes the list.
    QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {}, w.List1->visualItemRect(w.List1->item(2)).center());
    EXPECT_FALSE(w.List1->isVisible());
    EXPECT_EQ(cell(w, 0, industry), QStringLiteral("电力"));

    w.grdDataGrid_ButtonClick(squad);
    ASSERT_TRUE(w.List2->isVisible());
    w.List2->setCurrentRow(1);
    // Calls the click handler directly after choosing the row, as a click would.
    w.List2_Click();
    EXPECT_EQ(cell(w, 0, squad), QStringLiteral("一中队"));
    w.grdDataGrid_ButtonClick(squad);
    // Losing focus hides the list without writing a choice.
    w.List2_LostFocus();
    EXPECT_FALSE(w.List2->isVisible());
    EXPECT_EQ(cell(w, 0, squad), QStringLiteral("一中队")) << "leaving the list changes nothing";

    w.cmdNext->click();
    // The move to the next row writes both choices for 0003.
    EXPECT_EQ(stored(QStringLiteral("select HangYeLeiXing || '/' || DanWeiFenQu from dw where DanWeiBianHao='0003'")),
              QStringLiteral("电力/一中队"));
    EXPECT_TRUE(ui::testing::shown().empty());
}

TEST_F(GridEntryTest, NearTheBottomTheListOpensAboveTheRowAndAMoveClosesIt)
{
    lists();
    for (int i = 1; i <= 30; ++i)
        fixtures::exec(dw(),
                       QStringLiteral("INSERT INTO dw (DanWeiBianHao) VALUES ('%1');").arg(i, 4, 10, QLatin1Char('0')));
    frmDW w;
    w.show();
    // The row under the viewport's last pixel lines, i.e. the lowest visible row.
    const int bottomRow = w.grdDataGrid->rowAt(w.grdDataGrid->viewport()->height() - 2);
    // Makes sure the grid shows more than a few rows before relying on that row.
    ASSERT_GT(bottomRow, 3);
    w.grdDataGrid->setCurrentIndex(w.gridModel->index(bottomRow, industry));
    w.grdDataGrid_ButtonClick(industry);
    const QRect row =
        w.grdDataGrid->visualRect(w.gridModel->index(bottomRow, industry)).translated(w.grdDataGrid->viewport()->pos());
    // There is no room below, so the list ends at the top edge of the row.
    EXPECT_NEAR(w.List1->geometry().bottom() + 1, row.top(), 2) << "ends at the top of the current row";
    // The list belongs to its row: moving on closes it without a choice.
    w.cmdNext->click();
    EXPECT_FALSE(w.List1->isVisible());
    // Closing the list by a move writes nothing into the cell.
    EXPECT_EQ(cell(w, bottomRow, industry), QString());
}

TEST_F(GridEntryTest, TheListsHandlerDoesNotRunOnceTheWindowIsDestroyed)
{
    twoFirms();
    lists();
    // Built on the heap so the test decides when it is destroyed.
    auto* w = new frmDW;
    w->show();
    w->grdDataGrid->setCurrentIndex(w->gridModel->index(0, industry));
    w->grdDataGrid_ButtonClick(industry);
    // isHidden rather than isVisible: it reports the list's own hidden flag.
    ASSERT_FALSE(w->List1->isHidden());
    // The base classes let go of the model after the window's own destructor; the window's handler,
    // connected before this one, would hide the list it no longer owns.
    QPointer<QListWidget> list = w->List1;
    int told = 0;
    bool hiddenWhenTold = false;
    // Connected after the window's handler, so it runs after it for each signal emitted.
    QObject::connect(w->gridModel, &ui::RecordsetModel::currentRowChanged, [&] {
        ++told;
        // Records whether the list was ever seen hidden while it still existed.
        hiddenWhenTold = hiddenWhenTold || (list && list->isHidden());
    });
    delete w;
    // Proves the signal fires during destruction, so the check below is not vacuous.
    ASSERT_GT(told, 0) << "the model tells of its row while the window is destroyed";
    // The window's handler did not run, or did not hide the list, during destruction.
    EXPECT_FALSE(hiddenWhenTold);
}

TEST_F(GridEntryTest, ResizingKeepsTheGridAboveTheBars)
{
    frmDW w;
    w.show();
    w.resize(700, 500);
    // Window height in twips minus 30, the button bar and the status bar.
    const double expected = ui::twips(500) - 30 - ui::twips(w.picButtons->height()) - ui::twips(w.picStatBox->height());
    EXPECT_EQ(w.grdDataGrid->height(), ui::px(expected));
    EXPECT_EQ(w.grdDataGrid->width(), 700);
    // A 500-pixel window ends at pixel row 499.
    EXPECT_EQ(w.picStatBox->geometry().bottom(), 499);
    // The status text takes the frame width less 1500 twips.
    EXPECT_EQ(w.lblStatus->width(), ui::px(ui::twips(w.frameGeometry().width()) - 1500));
    const int before = w.grdDataGrid->height();
    w.resize(700, 30);
    // When the bars leave no room, the grid keeps its height instead of shrinking.
    EXPECT_EQ(w.grdDataGrid->height(), before) << "too small: the grid keeps its height";
    // The status bar still sits at the bottom: row 29 of a 30-pixel window.
    EXPECT_EQ(w.picStatBox->geometry().bottom(), 29);
}

TEST_F(GridEntryTest, AMissingFileOrListTableIsShownAndTheWindowOpensWithWhatWasLoaded)
{
    twoFirms();
    // List2's table is filled, but List1's table is dropped.
    fixtures::exec(dw(), QStringLiteral("INSERT INTO DanWeiFenQu VALUES ('一中队'); DROP TABLE HangYeLeiXing;"));
    {
        frmDW w;
        // One message already during construction, before show.
        ASSERT_EQ(ui::testing::shown().size(), 1u);
        EXPECT_EQ(w.gridModel->rowCount(), 2) << "the register loaded before the failing list";
        EXPECT_EQ(w.List1->count(), 0);
        // Loading stopped at the failing list, so List2 stays empty although its table has a row.
        EXPECT_EQ(w.List2->count(), 0) << "the steps after the failing one are not done";
        w.cmdNext->click();
        // The grid still moves with no further message.
        EXPECT_EQ(ui::testing::shown().size(), 1u);
    }
    ui::testing::clearShown();
    // With the register file gone, opening fails before anything loads.
    QFile::remove(dw());
    frmDW w;
    w.show();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(w.gridModel->rowCount(), 0);
    EXPECT_EQ(w.gridModel->columnCount(), 9) << "an empty grid with its columns";
    w.cmdAdd->click();
    w.cmdRefresh->click();
    // mid(1) skips the opening failure; Add and Refresh each show the closed message once.
    EXPECT_EQ(ui::testing::shownTexts().mid(1), QStringList(2, QString::fromUtf8(db::messages::closed)));
    w.close();
    // Closing still works on a window with nothing loaded.
    EXPECT_FALSE(w.isVisible());
}

TEST_F(GridEntryTest, TheSpecialEquivalentValues)
{
    // '02' is inserted before '01', so row 0 showing 汞 proves number order.
    fixtures::exec(
        folder->data(QStringLiteral("qelvDL.mdb")),
        QStringLiteral("INSERT INTO dl VALUES ('02', '氨氮', '一级', 0.8, '水'), ('01', '汞', '', 0.0005, '水');"));
    frmDL w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("特殊当量值"));
    EXPECT_EQ(w.size(), QSize(ui::px(9525), ui::px(5685)));
    QStringList captions;
    for (int c = 0; c < w.gridModel->columnCount(); ++c)
        captions << w.gridModel->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"编号", "当量名称", "当量级别", "当量", "当量类型"}));
    EXPECT_EQ(w.grdDataGrid->columnWidth(1), ui::px(3105));
    EXPECT_EQ(cell(w, 0, 1), QStringLiteral("汞"));
    // A small value is shown as 0.0005.
    EXPECT_EQ(cell(w, 0, 3), QStringLiteral("0.0005"));
    // Unlike frmDW, the status text follows the record position.
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 1"));
    w.cmdNext->click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 2"));
    w.cmdAdd->click();
    // Add makes the new row record 3.
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 3"));
    typeCell(w, 2, 0, QStringLiteral("03"));
    typeCell(w, 2, 3, QStringLiteral("1.5"));
    // Moving to the first row writes the added row.
    w.cmdFirst->click();
    // Reads the stored value as a number, so the check does not depend on its text form.
    EXPECT_EQ(fixtures::probe(folder->data(QStringLiteral("qelvDL.mdb")),
                              QStringLiteral("select DangLiang from dl where BainHao='03'"))
                  .toDouble(),
              1.5);
    EXPECT_TRUE(ui::testing::shown().empty());
}
