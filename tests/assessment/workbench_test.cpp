// The monthly workbench: loading, the moves through enterprises and assignments, fee entry and the
// month-file commands.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/assessment/frmKaiPiao.h"
#include "qelv/core/Module1.h"
#include "qelv/core/frmCJSJK.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_control.h"
#include "tests/assessment/assignment_fixture.h"
#include "tests/fixtures/modal.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <sqlite3.h>

namespace {

// Fixture for the data-entry window tests. On top of the assignment fixture it sets up a June 2003
// session, three enterprises, four pollutants, four assignments, two equivalent-list rows and a
// built template. Every test starts from the same register and copies the template into a month
// file only when it needs figures.
class WorkbenchTest : public AssignmentFileTest {
protected:
    // The base SetUp runs first so that the data folder and register files the inserts below write
    // into exist.
    void SetUp() override
    {
        AssignmentFileTest::SetUp();
        // The status panels, the window title and the month file paths in the tests read the June
        // 2003 operating month, the 18 June invoice date and this user name.
        Module1::changeSession([&](Session& s) {
            s.workMonth = QDate(2003, 6, 1);
            s.invoiceDate = QDate(2003, 6, 18);
            s.userName = QStringLiteral("张三");
        });
        // Enterprises are added out of number order (0002 before 0001), so the tests can see that
        // the window orders by number rather than by insertion.
        addEnterprise(QStringLiteral("0002"), "乙厂");
        addEnterprise(QStringLiteral("0001"), "甲厂");
        addEnterprise(QStringLiteral("0003"), "丙厂");
        // The tests below bear out these fees: P1 is Q times 0.7, so Q 120 gives 84.00. P3 divides
        // Q by zero. P4 multiplies the equivalent, Q and X, so 4 × 3 × 2 gives 24.00. P2 is a lone
        // variable and computes nothing.
        addPollutant(QStringLiteral("P1"), QStringLiteral("COD"), 1, QStringLiteral("废水"),
                     QStringLiteral("Q:1 *:4 0.7:0"));
        addPollutant(QStringLiteral("P2"), QStringLiteral("噪声"), 5, QStringLiteral("噪声"), QStringLiteral("Q:1"));
        addPollutant(QStringLiteral("P3"), QStringLiteral("氨氮"), 1, QStringLiteral("废水"),
                     QStringLiteral("Q:1 /:5 0:0"));
        addPollutant(QStringLiteral("P4"), QStringLiteral("烟尘"), 2, QStringLiteral("废气"),
                     QStringLiteral("污染当量值:1 *:4 Q:1 *:4 X:1"));
        // 0001 gets P4 and P1, 0002 gets P2 and P3, and 0003 gets none. The window lists them in
        // pollutant order (P1, P4 and P2, P3). Month tables are named from enterprise, pollutant
        // and the third argument, as WRW0001P11 and WRW0002P22.
        assign(QStringLiteral("0001"), QStringLiteral("P4"), 1, QStringLiteral("烟尘"));
        assign(QStringLiteral("0001"), QStringLiteral("P1"), 1, QStringLiteral("COD"));
        assign(QStringLiteral("0002"), QStringLiteral("P2"), 2, QStringLiteral("噪声"));
        assign(QStringLiteral("0002"), QStringLiteral("P3"), 1, QStringLiteral("氨氮"));
        // These two rows fill the equivalent list ListView1. The second row's value 4 is what the
        // pick test selects.
        fixtures::exec(folder->data(QStringLiteral("qelvDL.mdb")),
                       QStringLiteral("insert into dl values ('D1','一类','A',2.5,'水'), ('D2','二类','B',4,'气')"));
        // The template is built after every assignment exists. Tests that add pollutants or
        // assignments later call buildTemplate again before copying it. The exception is the
        // lazy-table test, which relies on the month file missing the new table.
        buildTemplate();
    }

    // Builds the month template from the register file and the pollutant file, each opened on its
    // own connection for just this call.
    void buildTemplate() const
    {
        db::Connection dwConn(db::DataFile{QStringLiteral("qelvdw.mdb")});
        db::Connection wrwConn(db::DataFile{QStringLiteral("qelvwrw.mdb")});
        discharge::buildTemplate(dwConn, wrwConn);
    }
    // The month is not zero-padded, so the defaults give qelvdata2003_6.mdb.
    QString month(int y = 2003, int m = 6) const
    {
        return folder->data(QStringLiteral("qelvdata%1_%2.mdb").arg(y).arg(m));
    }
    void copyTemplateToMonth(int y = 2003, int m = 6) const { files::copy(tmpl(), month(y, m)); }
    // The 2003 year file holding the billing control table KPKZK. Loading the window creates it
    // when missing.
    QString kz() const { return folder->data(QStringLiteral("qelvkz2003.mdb")); }
    // The table name sits in double quotes, so names holding a single quote, such as WRW0'0P'51,
    // reach the statement whole.
    static QVariant fee(const QString& file, const QString& table)
    {
        return fixtures::probe(file, QStringLiteral("select \"收费金额\" from \"%1\"").arg(table));
    }
    // Texts of every box shown since the last clear, in order. Tests compare its size to count new
    // messages.
    static QStringList messages() { return ui::testing::shownTexts(); }
    // Finds a discharge grid column by its heading. It returns -1 when there is no model (no month
    // row) or no such caption, so callers asserting c >= 0 catch a missing column.
    static int column(frmKaiPiao& w, const QString& caption)
    {
        ui::RecordsetModel* m = w.DataGrid2->recordsetModel();
        for (int i = 0; m && i < m->columnCount(); ++i)
            if (m->headerData(i, Qt::Horizontal).toString() == caption)
                return i;
        return -1;
    }
    // Types into a cell of the discharge grid as the operator does and leaves the cell.
    static void type(frmKaiPiao& w, const QString& caption, const QString& text)
    {
        // An ASSERT in a void helper only returns from the helper. The calling test goes on with
        // the failure recorded.
        const int c = column(w, caption);
        ASSERT_GE(c, 0) << caption.toStdString();
        w.show();
        ui::RecordsetModel* m = w.DataGrid2->recordsetModel();
        const QModelIndex index = m->index(0, c);
        // The cell is made current before edit, as a click would do, so the commit lands on row 0
        // of that column.
        w.DataGrid2->setCurrentIndex(index);
        w.DataGrid2->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(w.DataGrid2->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Committing is what leaving the cell does. It is the step that makes the window recompute
        // the fee and mark the month in the tests below.
        w.DataGrid2->commitEdit();
    }
    // Text of the grid's current row in the captioned column. An unknown caption yields column -1.
    static QString cell(frmKaiPiao& w, const QString& caption) { return w.DataGrid2->text(column(w, caption)); }
    // Number of the enterprise the window's enterprise recordset currently stands on.
    static QString currentEnterprise(frmKaiPiao& w)
    {
        return w.enterprises()->value(QStringLiteral("DanWeiBianHao")).toString();
    }
    static QString currentPollutant(frmKaiPiao& w)
    {
        return w.assignments()->value(QStringLiteral("WuRanWuBianHao")).toString();
    }
    // Closes the notice of a made table at once, counting it.
    void expectNotice()
    {
        // Must be registered before the load or the move that makes a table. Each frmCJSJK shown
        // is counted and accepted at once, so the modal notice never blocks the test.
        fixtures::whenShown<frmCJSJK>(QStringLiteral("frmCJSJK"), [this](frmCJSJK* n) {
            ++notices;
            n->accept();
        });
    }
    // Count of table-made notices seen by the handler in expectNotice.
    int notices = 0;
};

// --- loading ------------------------------------------------------------------------------------

TEST_F(WorkbenchTest, TheLoadQuestionsAndMessagesFollowTheFlags)
{
    // Each case gives the two settings flags, the queued answer to the copy question, the boxes
    // expected, whether the month file is replaced by the template, and the DWWRW flag expected
    // after loading.
    struct Case {
        const char* gs;
        const char* dwwrw;
        ui::Answer answer;
        QStringList shown;
        bool monthReplaced;
        const char* dwwrwAfter;
    };
    const QString added = QStringLiteral("添加了新的污染物，请重新创建数据库！然后复制最新数据！");
    const QString changed = QStringLiteral("修改了污染物公司，必须重新创建数据库！然后复制最新数据！");
    const QString question = QStringLiteral("单位污染物已修改过，是否自动复制最新数据！");
    // Flags 0/0 say nothing. GS 1 says a pollutant was added. GS 2 with DWWRW 1 warns, then asks,
    // and replaces the month only on Yes, resetting DWWRW to 0 either way. DWWRW 2 is neither said
    // nor changed.
    const Case cases[] = {
        {"0", "0", ui::Answer::Yes, {}, false, "0"},
        {"1", "0", ui::Answer::Yes, {added}, false, "0"},
        {"2", "1", ui::Answer::Yes, {changed, question}, true, "0"},
        {"2", "1", ui::Answer::No, {changed, question}, false, "0"},
        {"3", "2", ui::Answer::Yes, {}, false, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gs) + "/" + c.dwwrw);
        // Every case starts from a fresh month copy with Q set to 9, so a replacement shows as the
        // template's 0.
        copyTemplateToMonth();
        fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 9"));
        settings::save(QStringLiteral("ModifyDataGS"), QString::fromLatin1(c.gs));
        settings::save(QStringLiteral("ModifyDataDWWRW"), QString::fromLatin1(c.dwwrw));
        ui::testing::clearShown();
        // Every box takes the next queued answer, the information first.
        if (c.shown.size() == 2)
            ui::testing::answer(ui::Answer::Ok);
        if (QString::fromLatin1(c.dwwrw) == QLatin1String("1"))
            ui::testing::answer(c.answer);
        {
            // Scoped so the load runs here and the window is gone before the month file is probed.
            frmKaiPiao w;
            EXPECT_EQ(messages(), c.shown);
            if (c.shown.contains(question)) {
                EXPECT_EQ(ui::testing::shown().back().buttons, ui::Buttons::YesNo);
            }
            // The information icon is checked only when the first box is the warning rather than
            // the question.
            if (!c.shown.isEmpty() && c.shown.first() != question) {
                EXPECT_EQ(ui::testing::shown().front().icon, ui::Icon::Information);
            }
        }
        EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select Q from WRW0001P11")).toDouble(),
                  c.monthReplaced ? 0.0 : 9.0);
        EXPECT_EQ(gsFlag(), QString::fromLatin1(c.gs)) << "the formula flag is only read";
        EXPECT_EQ(dwwrwFlag(), QString::fromLatin1(c.dwwrwAfter));
    }
}

TEST_F(WorkbenchTest, TheYearFileIsMadeAndTheStatusBarFilled)
{
    // A fresh folder has no year file, so its existence afterwards proves the load made it.
    ASSERT_FALSE(files::exists(kz()));
    frmKaiPiao w;
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_TRUE(files::exists(kz()));
    EXPECT_EQ(w.panelText(1), QStringLiteral("状态"));
    EXPECT_EQ(w.panelText(2), QStringLiteral("用户:张三"));
    EXPECT_EQ(w.panelText(3), QStringLiteral("开票日期:2003-06-18"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("操作月份:2003-06"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("排污数据录入"));
    EXPECT_TRUE(w.Command7->isEnabled());
    // Two items, one per dl row. Column 3 of the second carries D2's 4. The list stays hidden
    // until an equivalent button opens it.
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(w.ListView1->topLevelItem(1)->text(3), QStringLiteral("4"));
    EXPECT_TRUE(w.ListView1->isHidden());
    EXPECT_EQ(currentEnterprise(w), QStringLiteral("0001")) << "in number order";
    EXPECT_EQ(w.Label1->text(), QStringLiteral("甲厂"));
}

TEST_F(WorkbenchTest, AnEmptyRegisterIsSaidAndTheWindowStaysOpen)
{
    // With dw emptied there is no enterprise. The window still opens and fills its panels but
    // binds no grids.
    fixtures::exec(dw(), QStringLiteral("delete from dw"));
    frmKaiPiao w;
    EXPECT_EQ(messages(), QStringList({"请初始化软件!"}));
    EXPECT_FALSE(w.gridsBound());
    EXPECT_EQ(w.panelText(4), QStringLiteral("操作月份:2003-06"));
    // Next enterprise and next assignment add no message on the empty list. Going to the first
    // enterprise adds one, making two.
    w.Command2_Click();
    w.cmdNext_Click();
    EXPECT_EQ(messages().size(), 1) << "next and previous do nothing on an empty list";
    w.Command4_Click();
    EXPECT_EQ(messages().size(), 2) << "first fails with a message";
}

// --- navigation ---------------------------------------------------------------------------------

TEST_F(WorkbenchTest, TheBillingRowAndTheLedgerAreMadeOnFirstShowAndLeftAloneAfter)
{
    const QString ledgers = folder->data(QStringLiteral("qelvdwznj.mdb"));
    {
        frmKaiPiao w;
        // The June billing row holds number, flag, month count and note. Only the number column is
        // hidden, and only the flag column carries a button.
        ASSERT_NE(w.billingRow(), nullptr);
        EXPECT_EQ(w.billingRow()->fieldNames(), QStringList({"单位编号", "6月", "几个月", "6月注释"}));
        EXPECT_EQ(w.DataGrid3->text(1), QStringLiteral("0"));
        EXPECT_EQ(w.DataGrid3->text(2), QStringLiteral("0"));
        EXPECT_EQ(w.DataGrid3->text(3), QString());
        EXPECT_TRUE(w.DataGrid3->isColumnHidden(0));
        EXPECT_TRUE(w.DataGrid3->hasButton(1));
        EXPECT_FALSE(w.DataGrid3->hasButton(2));
        // Setting 0001's June flag and moving away writes M6 = 1. Each move to 0002 and 0003 makes
        // that enterprise's billing row and ledger table.
        w.ToggleMonthFlag(1);
        w.Command2_Click();
        EXPECT_EQ(currentEnterprise(w), QStringLiteral("0002"));
        w.Command2_Click();
        EXPECT_EQ(currentEnterprise(w), QStringLiteral("0003"));
    }
    // One KPKZK row per enterprise shown, and one ZNJ table for each.
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select count(*) from KPKZK")).toInt(), 3);
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select M6 from KPKZK where DanWeiBianHao='0001'")).toInt(), 1);
    for (const char* t : {"ZNJ0001", "ZNJ0002", "ZNJ0003"})
        EXPECT_EQ(fixtures::probe(
                      ledgers,
                      QStringLiteral("select count(*) from sqlite_master where name='%1'").arg(QString::fromLatin1(t)))
                      .toInt(),
                  1)
            << t;
    // A row placed in ZNJ0001 would vanish if the second window made the ledger again. Command1
    // goes to 0003, whose existing billing row still reads 0.
    fixtures::exec(ledgers, QStringLiteral("insert into ZNJ0001 (FaPiaoBianHao) values ('1')"));
    {
        frmKaiPiao w;
        w.Command1_Click();
        EXPECT_EQ(w.DataGrid3->text(1), QStringLiteral("0"));
    }
    // Counts, the flag and the ledger row are unchanged: what the first show made is left alone.
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select count(*) from KPKZK")).toInt(), 3);
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select M6 from KPKZK where DanWeiBianHao='0001'")).toInt(), 1);
    EXPECT_EQ(fixtures::probe(ledgers, QStringLiteral("select count(*) from ZNJ0001")).toInt(), 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

TEST_F(WorkbenchTest, OctoberHeadsTheBillingColumnsWithItsMonth)
{
    // With October as the operating month, the headings become 10月 and 10月注释. Toggling writes M10,
    // and closing leaves M6 at 0, hence "1/0".
    Module1::changeSession([&](Session& s) { s.workMonth = QDate(2003, 10, 1); });
    frmKaiPiao w;
    ASSERT_NE(w.billingRow(), nullptr);
    EXPECT_EQ(w.billingRow()->fieldNames(), QStringList({"单位编号", "10月", "几个月", "10月注释"}));
    w.ToggleMonthFlag(1);
    w.close();
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select M10 || '/' || M6 from KPKZK where DanWeiBianHao='0001'"))
                  .toString(),
              QStringLiteral("1/0"));
}

TEST_F(WorkbenchTest, WithoutAMonthFileTheDischargeGridStaysEmptyAndBillingRowsStillShow)
{
    // No month file was copied. Loading and moving must leave the discharge grid unbound, must not
    // create the file, and must still bind the billing row of 0002.
    frmKaiPiao w;
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_EQ(w.monthRow(), nullptr);
    EXPECT_EQ(w.DataGrid2->recordsetModel(), nullptr);
    w.cmdNext_Click();
    w.Command2_Click();
    EXPECT_EQ(w.monthRow(), nullptr);
    EXPECT_FALSE(files::exists(month())) << "the load makes no month file";
    EXPECT_EQ(w.DataGrid3->text(0), QStringLiteral("0002"));
}

TEST_F(WorkbenchTest, MovesShowEachAssignmentsRowAndTheEndsBeep)
{
    // P1's table has five columns (Q, fee, 加倍收费, 提高收费 and the yes/no column). Only columns 1 and 4
    // carry buttons.
    copyTemplateToMonth();
    frmKaiPiao w;
    ASSERT_NE(w.monthRow(), nullptr);
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P1"));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("  污染物: 甲厂->COD"));
    EXPECT_EQ(w.DataGrid2->recordsetModel()->columnCount(), 5);
    EXPECT_EQ(cell(w, QStringLiteral("是否单独列为收费项目")), QStringLiteral("否"));
    const QList<int> buttons = {1, 4};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(w.DataGrid2->hasButton(c), buttons.contains(c)) << c;

    // In P4's table the equivalent column gets a button and X does not.
    w.cmdNext_Click();
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P4"));
    EXPECT_GE(column(w, QStringLiteral("污染当量值")), 0);
    EXPECT_TRUE(w.DataGrid2->hasButton(column(w, QStringLiteral("污染当量值"))));
    EXPECT_FALSE(w.DataGrid2->hasButton(column(w, QStringLiteral("X"))));
    // cmdNext past the last assignment beeps and stays on P4. cmdPrevious before the first beeps
    // and stays on P1.
    w.cmdNext_Click();
    EXPECT_EQ(ui::testing::beeps(), 1);
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P4"));
    w.cmdFirst_Click();
    w.cmdPrevious_Click();
    EXPECT_EQ(ui::testing::beeps(), 2);
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P1"));

    // Command3 at the first enterprise beeps. Command1 goes to the last, 0003, which has no
    // assignments, so the grid unbinds while the status label keeps its old text.
    w.Command3_Click();
    EXPECT_EQ(ui::testing::beeps(), 3);
    w.Command1_Click();
    EXPECT_EQ(currentEnterprise(w), QStringLiteral("0003"));
    EXPECT_EQ(w.DataGrid2->recordsetModel(), nullptr) << "an enterprise without assignments shows no figures";
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("  污染物: 甲厂->COD")) << "keeps its earlier text";
    // Command2 at the last enterprise beeps. Command3 then lands on 0002's first assignment, P2.
    w.Command2_Click();
    EXPECT_EQ(ui::testing::beeps(), 4);
    EXPECT_EQ(currentEnterprise(w), QStringLiteral("0003"));
    w.Command3_Click();
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P2"));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("  污染物: 乙厂->噪声"));
    w.cmdLast_Click();
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P3"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

TEST_F(WorkbenchTest, AnAssignmentAddedAfterTheCopyGetsItsTableWithOneNotice)
{
    copyTemplateToMonth();
    // Added after the copy, so the month file lacks WRW0001P32. With P3 between P1 and P4, cmdLast
    // goes past it and makes nothing.
    assign(QStringLiteral("0001"), QStringLiteral("P3"), 2, QStringLiteral("氨氮"));
    frmKaiPiao w;
    expectNotice();
    w.cmdLast_Click();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P4"));
    // Reaching P3 makes its table with a zeroed row and shows exactly one notice.
    w.cmdPrevious_Click();
    ASSERT_EQ(currentPollutant(w), QStringLiteral("P3"));
    EXPECT_EQ(notices, 1);
    ASSERT_NE(w.monthRow(), nullptr);
    EXPECT_EQ(rowOf(month(), QStringLiteral("WRW0001P32")), QStringLiteral("1:0|0|0|0|0"));
    EXPECT_EQ(cell(w, QStringLiteral("是否单独列为收费项目")), QStringLiteral("否"));
    // Leaving and coming back finds the table, so no second notice.
    w.cmdNext_Click();
    w.cmdPrevious_Click();
    EXPECT_EQ(notices, 1) << "made once";
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

TEST_F(WorkbenchTest, ATableThatCannotBeMadeIsSaidOnceAndTheGridShowsNothing)
{
    copyTemplateToMonth();
    // A formula naming a variable like a fee column cannot be made into a table.
    addPollutant(QStringLiteral("P9"), QStringLiteral("坏"), 1, QStringLiteral("废水"),
                 QStringLiteral("收费金额:1 *:4 2:0"));
    assign(QStringLiteral("0001"), QStringLiteral("P9"), 1, QStringLiteral("坏"));
    // The load on P1 succeeds. Only the move to P9 fails, with a single message, and both the
    // month row and the grid are cleared.
    frmKaiPiao w;
    ASSERT_NE(w.monthRow(), nullptr);
    w.cmdLast_Click();
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P9"));
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(w.monthRow(), nullptr);
    EXPECT_EQ(w.DataGrid2->recordsetModel(), nullptr) << "never the previous assignment's row";
}

TEST_F(WorkbenchTest, TheKeysOfTheDischargeGridMoveWithAndWithoutCtrlAlone)
{
    copyTemplateToMonth();
    frmKaiPiao w;
    // Each case holds the key, its modifiers, and the enterprise and pollutant expected
    // afterwards. The pollutant is empty for 0003, which has none.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers shift;
        const char* enterprise;
        const char* pollutant;
    };
    // From 0001/P1 each time.
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, "0001", "P4"},
        {Qt::Key_Down, Qt::ControlModifier, "0001", "P4"},
        {Qt::Key_PageDown, Qt::NoModifier, "0002", "P2"},
        {Qt::Key_PageDown, Qt::ControlModifier, "0003", ""},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, "0002", "P2"},
        {Qt::Key_Left, Qt::ControlModifier, "0001", "P1"},
    };
    // Down goes to the next assignment with or without Ctrl. Page Down goes to the next
    // enterprise, and Ctrl+Page Down to the last. Ctrl with Shift acts like no Ctrl. Ctrl+Left
    // leaves 0001/P1.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // Command4 and cmdFirst reset to 0001/P1 before each key.
        w.Command4_Click();
        w.cmdFirst_Click();
        QTest::keyClick(w.DataGrid2, c.key, c.shift);
        EXPECT_EQ(currentEnterprise(w), QString::fromLatin1(c.enterprise));
        if (*c.pollutant) {
            EXPECT_EQ(currentPollutant(w), QString::fromLatin1(c.pollutant));
        }
    }
    // Up and Page Up, from the last assignment of the second enterprise.
    const Case back[] = {
        {Qt::Key_Up, Qt::NoModifier, "0002", "P2"},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, "0002", "P2"},
        {Qt::Key_PageUp, Qt::NoModifier, "0001", "P1"},
        {Qt::Key_PageUp, Qt::ControlModifier, "0001", "P1"},
    };
    // Up goes back one assignment, and Ctrl+Shift+Up acts as plain Up. Page Up goes to the
    // previous enterprise's first assignment, and Ctrl+Page Up to the first enterprise.
    for (const Case& c : back) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // Command4, Command2 and cmdLast put the window on 0002/P3.
        w.Command4_Click();
        w.Command2_Click();
        w.cmdLast_Click();
        ASSERT_EQ(currentPollutant(w), QStringLiteral("P3"));
        QTest::keyClick(w.DataGrid2, c.key, c.shift);
        EXPECT_EQ(currentEnterprise(w), QString::fromLatin1(c.enterprise));
        EXPECT_EQ(currentPollutant(w), QString::fromLatin1(c.pollutant));
    }
    // The window's own keys move the assignments.
    w.Command4_Click();
    // Form_KeyDown returns true for keys it handles: End goes to the last assignment and Ctrl+Up
    // to the first. Escape is not handled and returns false.
    EXPECT_TRUE(w.Form_KeyDown(Qt::Key_End, Qt::NoModifier));
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P4"));
    EXPECT_TRUE(w.Form_KeyDown(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(currentPollutant(w), QStringLiteral("P1"));
    EXPECT_FALSE(w.Form_KeyDown(Qt::Key_Escape, Qt::NoModifier));
}

// The ledger is made beside the billing row: a ledger file that another program keeps locked is said,
// and the billing row is made and shown all the same; the next show makes the ledger.
TEST_F(WorkbenchTest, ALedgerThatCannotBeMadeIsSaidAndTheBillingRowStillShows)
{
    const QString ledgers = folder->data(QStringLiteral("qelvdwznj.mdb"));
    frmKaiPiao w;
    ASSERT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    // A second connection opened directly with sqlite3, outside the workbench's own connection.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ledgers.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE holds the ledger file's write lock, so creating ZNJ0002 cannot write. The
    // billing row lives in the year file and can still be written.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    w.Command2_Click();
    // The lock is released before checking, so the next show is able to make the ledger.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(currentEnterprise(w), QStringLiteral("0002"));
    EXPECT_EQ(w.DataGrid3->text(0), QStringLiteral("0002"));
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select count(*) from KPKZK where DanWeiBianHao='0002'")).toInt(),
              1);
    const QString ledgerCount = QStringLiteral("select count(*) from sqlite_master where name='ZNJ0002'");
    EXPECT_EQ(fixtures::probe(ledgers, ledgerCount).toInt(), 0);

    // Back to 0001 and on to 0002 again makes the ledger, with no new message.
    w.Command3_Click();
    w.Command2_Click();
    EXPECT_EQ(fixtures::probe(ledgers, ledgerCount).toInt(), 1);
    EXPECT_EQ(messages().size(), 1);
}

// Numbers are typed text: a quote in them reaches every statement of a move bound or quoted, never
// spliced (the fixture's own inserts double it).
TEST_F(WorkbenchTest, NumbersWithQuotesReachTheBillingRowTheLedgerAndTheMonthTable)
{
    // Stored as 0'0 and P'5. P'5's fee is Q times 2.
    addEnterprise(QStringLiteral("0''0"), "丁厂");
    addPollutant(QStringLiteral("P''5"), QStringLiteral("苯"), 1, QStringLiteral("废水"),
                 QStringLiteral("Q:1 *:4 2:0"));
    assign(QStringLiteral("0''0"), QStringLiteral("P''5"), 1, QStringLiteral("苯"));
    // Rebuilt so that the template, and then the month copy, include WRW0'0P'51.
    buildTemplate();
    copyTemplateToMonth();
    {
        frmKaiPiao w;
        // 0'0 comes first in number order, ahead of 0001.
        ASSERT_EQ(currentEnterprise(w), QStringLiteral("0'0"));
        ASSERT_EQ(currentPollutant(w), QStringLiteral("P'5"));
        ASSERT_NE(w.monthRow(), nullptr);
        EXPECT_EQ(w.DataGrid3->text(0), QStringLiteral("0'0"));
        // Q 3 times 2 gives 6.00.
        type(w, QStringLiteral("Q"), QStringLiteral("3"));
        EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("6.00"));
        // This move writes the month row, the billing flags and the ledger for 0'0. The probes
        // below double the quote in their literals.
        w.Command2_Click();
        EXPECT_EQ(currentEnterprise(w), QStringLiteral("0001"));
    }
    EXPECT_DOUBLE_EQ(fee(month(), QStringLiteral("WRW0'0P'51")).toDouble(), 6.0);
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select M6 || '/' || M6N from KPKZK where DanWeiBianHao='0''0'"))
                  .toString(),
              QStringLiteral("1/1"));
    EXPECT_EQ(fixtures::probe(folder->data(QStringLiteral("qelvdwznj.mdb")),
                              QStringLiteral("select count(*) from sqlite_master where name='ZNJ0''0'"))
                  .toInt(),
              1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

// --- fee entry ----------------------------------------------------------------------------------

TEST_F(WorkbenchTest, TheFeeButtonComputesTheFormulaAndStoresTwoDecimals)
{
    copyTemplateToMonth();
    // Q 120 times 0.7 gives 84.00.
    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 120"));
    {
        frmKaiPiao w;
        w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
        EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("84.00"));
        EXPECT_EQ(w.DataGrid3->text(1), QStringLiteral("0")) << "the button alone marks nothing";
        // Moving on inside the window writes the fee to the file.
        w.cmdNext_Click();
    }
    EXPECT_DOUBLE_EQ(fee(month(), QStringLiteral("WRW0001P11")).toDouble(), 84.0);

    // 1.2345 × 0.7 = 0.86415, stored as 0.86. This time the window is only destroyed, and the fee
    // is written all the same.
    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 1.2345"));
    {
        frmKaiPiao w;
        w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
    }
    EXPECT_DOUBLE_EQ(fee(month(), QStringLiteral("WRW0001P11")).toDouble(), 0.86) << "0.86415 kept to two decimals";
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

// A fee below zero is almost always a formula applied below its threshold: the workbench stores 0.00,
// which is what every invoice and notice counts, and says so; a fee above zero goes without a word.
TEST_F(WorkbenchTest, AFeeComputedBelowZeroIsStoredAsZeroAndSaid)
{
    // P5 computes (Q − 100) × 2. It is 0003's only assignment, and Command1 reaches it.
    addPollutant(QStringLiteral("P5"), QStringLiteral("COD超标"), 1, QStringLiteral("废水"),
                 QStringLiteral("(:7 Q:1 -:3 100:0 ):8 *:4 2:0"));
    assign(QStringLiteral("0003"), QStringLiteral("P5"), 1, QStringLiteral("COD超标"));
    buildTemplate();
    copyTemplateToMonth();
    {
        frmKaiPiao w;
        w.Command1_Click();
        ASSERT_EQ(currentEnterprise(w), QStringLiteral("0003"));
        // Q 85 gives (85 − 100) × 2 = −30. It is shown and stored as 0.00, with one message naming
        // −30.00.
        type(w, QStringLiteral("Q"), QStringLiteral("85"));
        EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("0.00"));
        EXPECT_EQ(messages(), QStringList{QStringLiteral("收费金额算得 -30.00，小于零，按 0.00 计。")});
    }
    // The stored row holds Q 85 and fee 0.
    EXPECT_EQ(rowOf(month(), QStringLiteral("WRW0003P51")), QStringLiteral("1:85|0|0|0|0"));
    {
        frmKaiPiao w;
        w.Command1_Click();
        // Q 130 gives 60.00 with no message, so the total stays at one.
        type(w, QStringLiteral("Q"), QStringLiteral("130"));
        EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("60.00"));
    }
    EXPECT_EQ(rowOf(month(), QStringLiteral("WRW0003P51")), QStringLiteral("1:130|60|0|0|0"));
    EXPECT_EQ(messages().size(), 1) << messages().join('/').toStdString();
}

// What the grids show: money with its fen, and the billing row's three columns whole, without
// scrolling, for the first enterprise and after a move.
TEST_F(WorkbenchTest, MoneyCellsShowTwoDecimalsAndTheBillingGridItsThreeColumns)
{
    copyTemplateToMonth();
    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 120"));
    frmKaiPiao w;
    // Shown so the grids lay out their columns before being measured.
    w.show();
    w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
    // Reads the display role through the model, as the view paints it, rather than through cell().
    auto shown = [&w](const char* caption) {
        return w.DataGrid2->model()->index(0, column(w, QString::fromUtf8(caption))).data().toString();
    };
    EXPECT_EQ(shown("收费金额"), QStringLiteral("84.00"));
    // Q shows 120.00, the untouched money columns show 0.00, and the stored 0 of the yes/no column
    // shows 否.
    EXPECT_EQ(shown("Q"), QStringLiteral("120.00"));
    EXPECT_EQ(shown("加倍收费"), QStringLiteral("0.00"));
    EXPECT_EQ(shown("提高收费"), QStringLiteral("0.00"));
    EXPECT_EQ(shown("是否单独列为收费项目"), QStringLiteral("否"));

    for (int move = 0; move < 2; ++move) {
        // Lets the layout after a move settle before measuring.
        QApplication::processEvents();
        ui::DataGrid* g = w.DataGrid3;
        // No horizontal scroll range, and each of columns 1 to 3 is visible, at least as wide as
        // its heading's hint, and ends inside the viewport.
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "move " << move;
        for (int c = 1; c <= 3; ++c) {
            EXPECT_FALSE(g->isColumnHidden(c));
            EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c)) << "heading of column " << c;
            EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width()) << "column " << c;
        }
        w.Command2_Click();
    }
}

// A figure with more than two decimals shows rounded but counts as stored: 1.005 * 0.7 is 0.70, where
// the 1.01 shown would give 0.71.
TEST_F(WorkbenchTest, TheFeeIsComputedFromTheFiguresAsStoredNotAsShown)
{
    copyTemplateToMonth();
    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 1.005"));
    frmKaiPiao w;
    // Stored 1.005 shows rounded as 1.01.
    EXPECT_EQ(cell(w, QStringLiteral("Q")), QStringLiteral("1.01"));
    // The fee uses the stored 1.005: × 0.7 = 0.7035, shown as 0.70.
    w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
    EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("0.70"));
}

TEST_F(WorkbenchTest, EditingAVariableRecomputesAndMarksTheMonth)
{
    copyTemplateToMonth();
    // The year file is made early so a row can be inserted with M6 0 and a month count of 3.
    billingControl::ensureYearFile(programData(), 2003);
    fixtures::exec(kz(), QStringLiteral("insert into KPKZK (DanWeiBianHao, M6, M6N) values ('0001', 0, 3)"));
    {
        frmKaiPiao w;
        // Q 10 gives 7.00 and sets the June flag and the month count to 1.
        type(w, QStringLiteral("Q"), QStringLiteral("10"));
        EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("7.00"));
        EXPECT_EQ(w.DataGrid3->text(1), QStringLiteral("1"));
        EXPECT_EQ(w.DataGrid3->text(2), QStringLiteral("1"));

        // Cells right of the fee neither recompute nor mark.
        w.DataGrid3->setText(2, QStringLiteral("3"));
        type(w, QStringLiteral("加倍收费"), QStringLiteral("5"));
        type(w, QStringLiteral("收费金额"), QStringLiteral("1"));
        type(w, QStringLiteral("是否单独列为收费项目"), QStringLiteral("是"));
        EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("1.00"));
        EXPECT_EQ(w.DataGrid3->text(2), QStringLiteral("3"));
    }
    // Stored row: Q 10, fee 1, 加倍收费 5, yes/no 1. The billing row keeps its count of 3.
    EXPECT_EQ(rowOf(month(), QStringLiteral("WRW0001P11")), QStringLiteral("1:10|1|5|0|1"));
    EXPECT_EQ(fixtures::probe(kz(), QStringLiteral("select M6 || '/' || M6N from KPKZK where DanWeiBianHao='0001'"))
                  .toString(),
              QStringLiteral("1/3"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

// A window works on the month it opened under to the end: after a login to July, figures typed in the
// workbench opened on June, and the fees computed from them, go into June's file and June's billing
// columns, and July's stay as they were.
TEST_F(WorkbenchTest, AWindowOpenedOnJuneWritesJunesFiguresAfterALoginToJuly)
{
    copyTemplateToMonth(2003, 6);
    copyTemplateToMonth(2003, 7);
    billingControl::ensureYearFile(programData(), 2003);
    // June starts at 0/3 and July at 0/2, so writes to either month's columns show.
    fixtures::exec(kz(),
                   QStringLiteral("insert into KPKZK (DanWeiBianHao, M6, M6N, M7, M7N) values ('0001', 0, 3, 0, 2)"));
    {
        frmKaiPiao w;
        // The session is switched after the window has opened.
        Module1::changeSession([](Session& s) {
            s.workMonth = QDate(2003, 7, 1);
            s.invoiceDate = QDate(2003, 7, 18);
        });
        EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("（操作月份:2003-06，开票日期:2003-06-18）")))
            << w.windowTitle().toStdString();
        type(w, QStringLiteral("Q"), QStringLiteral("10"));
        EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("7.00"));
        // To the next enterprise and back: the rows the moves open are June's too.
        w.Command2_Click();
        w.Command3_Click();
        EXPECT_EQ(w.billingRow()->fieldNames(), QStringList({"单位编号", "6月", "几个月", "6月注释"}));
        // Q 20 gives 14.00. The mark sets June's count to 1, giving "1/1", while July's file fee
        // and "0/2" stay as they were.
        type(w, QStringLiteral("Q"), QStringLiteral("20"));
    }
    EXPECT_EQ(rowOf(month(2003, 6), QStringLiteral("WRW0001P11")), QStringLiteral("1:20|14|0|0|0"));
    EXPECT_EQ(fee(month(2003, 7), QStringLiteral("WRW0001P11")), fee(tmpl(), QStringLiteral("WRW0001P11")));
    EXPECT_EQ(fixtures::probe(kz(),
                              QStringLiteral("select M6 || '/' || M6N || ' ' || M7 || '/' || M7N from KPKZK "
                                             "where DanWeiBianHao='0001'"))
                  .toString(),
              QStringLiteral("1/1 0/2"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

TEST_F(WorkbenchTest, APickedEquivalentIsWrittenAndRecomputes)
{
    copyTemplateToMonth();
    // Q 3 and X 2, so picking 4 gives 4 × 3 × 2.
    fixtures::exec(month(), QStringLiteral("update WRW0001P41 set Q = 3, X = 2"));
    frmKaiPiao w;
    w.cmdLast_Click();
    const int equivalent = column(w, QStringLiteral("污染当量值"));
    // The equivalent button opens the list and remembers the column. The cell keeps 0 until a
    // pick.
    w.ComputeFeeOrToggle(equivalent);
    EXPECT_FALSE(w.ListView1->isHidden());
    EXPECT_EQ(w.pickColumn(), equivalent);
    EXPECT_EQ(cell(w, QStringLiteral("污染当量值")), QStringLiteral("0.00")) << "the cell waits for the pick";
    // Item 1 is D2 with 4. The pick writes 4.00, recomputes 24.00 and marks the month.
    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(1));
    w.PickEquivalent();
    EXPECT_TRUE(w.ListView1->isHidden());
    EXPECT_EQ(cell(w, QStringLiteral("污染当量值")), QStringLiteral("4.00"));
    EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("24.00"));
    EXPECT_EQ(w.DataGrid3->text(1), QStringLiteral("1"));
    EXPECT_EQ(w.DataGrid3->text(2), QStringLiteral("1"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();

    // Picking with nothing selected adds a message.
    w.ListView1->clearSelection();
    w.PickEquivalent();
    EXPECT_EQ(messages().size(), 1) << "a click without a selected item";
}

TEST_F(WorkbenchTest, FormulasThatComputeNothingAndTheEvaluatorsFailure)
{
    copyTemplateToMonth();
    // Fees of 7 in both 0002 tables show whether a formula leaves the fee untouched.
    fixtures::exec(month(), QStringLiteral("update WRW0002P22 set Q = 5, \"收费金额\" = 7"));
    fixtures::exec(month(), QStringLiteral("update WRW0002P31 set Q = 5, \"收费金额\" = 7"));
    // P0 has no formula. Moving 0001's P1 assignment to P0 leaves the month file without its
    // table, which the load makes with one notice.
    addPollutant(QStringLiteral("P0"), QStringLiteral("无"), 1, QStringLiteral("废水"));
    fixtures::exec(dw(), QStringLiteral("update dwwrw set WuRanWuBianHao = 'P0' where WuRanWuBianHao = 'P1'"));
    expectNotice();
    frmKaiPiao w;
    // P0, a formula without tokens, got its table for the renamed assignment; its fee button changes
    // nothing.
    ASSERT_EQ(currentPollutant(w), QStringLiteral("P0"));
    EXPECT_EQ(notices, 1);
    w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();

    w.Command2_Click(); // 0002: P2, a single variable
    ASSERT_EQ(currentPollutant(w), QStringLiteral("P2"));
    // A lone variable computes nothing: the fee stays 7.00 and no message is shown.
    w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
    EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("7.00"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();

    w.cmdNext_Click(); // P3: Q / 0
    // The division by zero gives the evaluator's message, and the fee reads 0.00.
    w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
    EXPECT_EQ(messages().size(), 1) << "the evaluator's own message";
    EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("0.00"));

    // An empty variable cell is an error and leaves the fee.
    w.DataGrid2->setText(column(w, QStringLiteral("Q")), QString());
    w.DataGrid2->setText(column(w, QStringLiteral("收费金额")), QStringLiteral("7"));
    // An empty Q gives a second message, and the fee of 7 is left at 7.00.
    w.ComputeFeeOrToggle(column(w, QStringLiteral("收费金额")));
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(cell(w, QStringLiteral("收费金额")), QStringLiteral("7.00"));
}

TEST_F(WorkbenchTest, TheYesNoAndMonthFlagButtonsToggle)
{
    copyTemplateToMonth();
    frmKaiPiao w;
    const int yesNo = column(w, QStringLiteral("是否单独列为收费项目"));
    // The yes/no button toggles 否 and 是. The third press leaves 是, written as 1 when cmdNext moves
    // on.
    w.ComputeFeeOrToggle(yesNo);
    EXPECT_EQ(cell(w, QStringLiteral("是否单独列为收费项目")), QStringLiteral("是"));
    w.ComputeFeeOrToggle(yesNo);
    EXPECT_EQ(cell(w, QStringLiteral("是否单独列为收费项目")), QStringLiteral("否"));
    w.ComputeFeeOrToggle(yesNo);
    w.cmdNext_Click();
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select \"是否单独列为收费项目\" from WRW0001P11")).toInt(), 1);

    struct Case {
        const char* before;
        const char* after;
    };
    // The month flag turns 0 into 1 and anything else, including 2 and empty, into 0.
    for (const Case& c : {Case{"0", "1"}, Case{"1", "0"}, Case{"2", "0"}, Case{"", "0"}}) {
        SCOPED_TRACE(c.before);
        w.DataGrid3->setText(1, QString::fromLatin1(c.before));
        w.ToggleMonthFlag(1);
        EXPECT_EQ(w.DataGrid3->text(1), QString::fromLatin1(c.after));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

// --- month files --------------------------------------------------------------------------------

TEST_F(WorkbenchTest, CopyingAnotherMonthTakesItsFileOrElseTheTemplate)
{
    // May holds Q 55 and June Q 66. DWWRW is set to 2 to show that the copy resets it to 0.
    copyTemplateToMonth();
    copyTemplateToMonth(2003, 5);
    fixtures::exec(month(2003, 5), QStringLiteral("update WRW0001P11 set Q = 55"));
    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 66"));
    settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("2"));
    frmKaiPiao w;
    // Answering 2003-05 copies May's file over June and reloads the grid to 55.00.
    ui::testing::answerInput(QStringLiteral("2003-05"));
    w.Command5_Click();
    EXPECT_EQ(ui::testing::shown().back().title, QStringLiteral("输入年月"));
    EXPECT_EQ(ui::testing::shown().back().text, QStringLiteral("输入年月，格式为YYYY-MM！"));
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select Q from WRW0001P11")).toDouble(), 55.0);
    EXPECT_EQ(cell(w, QStringLiteral("Q")), QStringLiteral("55.00"));
    EXPECT_EQ(dwwrwFlag(), QStringLiteral("0"));

    // There is no December 2002 file, so the template is copied and Q reads 0.
    ui::testing::answerInput(QStringLiteral("2002-12"));
    w.Command5_Click();
    EXPECT_EQ(cell(w, QStringLiteral("Q")), QStringLiteral("0.00")) << "no December file: the template";

    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 66"));
    // An empty answer and 五月 copy nothing. Five boxes in all: four input prompts and one date
    // error. June keeps 66.
    ui::testing::answerInput(QString());
    w.Command5_Click();
    ui::testing::answerInput(QStringLiteral("五月"));
    w.Command5_Click();
    EXPECT_EQ(messages().size(), 5) << "four inputs and the date error: " << messages().join('/').toStdString();
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select Q from WRW0001P11")).toDouble(), 66.0);
}

TEST_F(WorkbenchTest, CopyingTheOperatingMonthOntoItselfIsRefused)
{
    copyTemplateToMonth();
    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 66"));
    frmKaiPiao w;
    // 2003-6 names the operating month itself. It is refused: the prompt plus one refusal makes 2,
    // and file and grid keep 66.
    ui::testing::answerInput(QStringLiteral("2003-6"));
    w.Command5_Click();
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select Q from WRW0001P11")).toDouble(), 66.0);
    EXPECT_EQ(cell(w, QStringLiteral("Q")), QStringLiteral("66.00"));
}

TEST_F(WorkbenchTest, CopyingTheLatestDataReplacesTheMonthAndAMissingTemplateLeavesIt)
{
    copyTemplateToMonth();
    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 66"));
    frmKaiPiao w;
    w.DataGrid2->setText(column(w, QStringLiteral("Q")), QStringLiteral("77"));
    // The template replaces the month file and the unsaved 77 in the grid is dropped: both read 0.
    w.Command6_Click();
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select Q from WRW0001P11")).toDouble(), 0.0);
    EXPECT_EQ(cell(w, QStringLiteral("Q")), QStringLiteral("0.00"));

    fixtures::exec(month(), QStringLiteral("update WRW0001P11 set Q = 66"));
    // With 66 back in the file, leaving and returning reloads the row so the grid reads 66.00.
    w.cmdNext_Click();
    w.cmdPrevious_Click();
    files::remove(tmpl());
    ui::testing::clearShown();
    // With the template removed, Command6 gives one message and leaves the month at 66.
    w.Command6_Click();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select Q from WRW0001P11")).toDouble(), 66.0);
    EXPECT_EQ(cell(w, QStringLiteral("Q")), QStringLiteral("66.00"));
    // No input is queued, so this prompt is cancelled. 2003-01 has neither a file nor a template
    // and fails with a message: four boxes in all.
    w.Command5_Click(); // cancelled
    ui::testing::answerInput(QStringLiteral("2003-01"));
    w.Command5_Click();
    EXPECT_EQ(messages().size(), 4);
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("select Q from WRW0001P11")).toDouble(), 66.0);
}

} // namespace

// --- printing -------------------------------------------------------------------------------------

// The print command runs the fee list's print with the grids' pending edits written first; whatever
// the print comes to (here the print dialog cancelled, or no printer to read), the status panel reads
// "状态" again and the commands are given back.
TEST_F(WorkbenchTest, ThePrintCommandWritesPendingEditsAndEndsWithTheStatusBack)
{
    // No month file is copied. The queued Cancel answers the print dialog or whatever box stands
    // in its way.
    frmKaiPiao w;
    ui::testing::clearShown();
    ui::testing::answer(ui::Answer::Cancel);
    ASSERT_TRUE(w.Command7->isEnabled());
    // Clicked through the button so the same path runs as for the operator.
    w.Command7->click();
    EXPECT_EQ(w.panelText(1), QStringLiteral("状态"));
    // Each month-file and print command is enabled again once the print has ended.
    for (QPushButton* b : {w.Command5, w.Command6, w.Command7, w.Command8})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(ui::testing::shown().empty()) << "the print dialog or the reason it could not print";
}
