// The enterprise pollutants window: captions, picking and deleting assignments, the build button and
// the closing question.
#include "platform/db/recordset.h"
#include "qelv/assessment/frmDWWRW.h"
#include "tests/assessment/assignment_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Fixture over AssignmentFileTest: SetUp registers three enterprises (one with a Null name), two
// pollutants and one assignment; the static helpers drive the window's picker and assignment grid
// as a user would.
class EnterprisePollutantsTest : public AssignmentFileTest {
protected:
    void SetUp() override
    {
        AssignmentFileTest::SetUp();
        // The tests expect the window to open on 0012 and step to 0003, then 0100, with 0100 at
        // absolutePosition 3.
        addEnterprise(QStringLiteral("0012"), "甲厂");
        // A Null name, which the captions test uses: the message "无效使用 Null" is shown and the
        // captions keep the previous enterprise's name.
        addEnterprise(QStringLiteral("0003"), nullptr);
        addEnterprise(QStringLiteral("0100"), "丙厂");
        addPollutant(QStringLiteral("W3"), QStringLiteral("COD"), 1, QStringLiteral("废水"),
                     QStringLiteral("排放量:1"));
        addPollutant(QStringLiteral("N1"), QStringLiteral("噪声"), 5, QStringLiteral("噪声"), QStringLiteral("300:0"));
        // The only assignment at the start. Several tests expect it as "1|0012|W3|COD|1|1|废水",
        // with ID 1 and outlet 1.
        assign(QStringLiteral("0012"), QStringLiteral("W3"), 1, QStringLiteral("COD"));
    }

    // Finds the list item whose column 0 is exactly the number, shows the picker, makes that item
    // current and picks it for the grid's current row. A failed ASSERT only leaves this helper,
    // and the test goes on.
    static void pick(frmDWWRW& w, const QString& number)
    {
        const auto items = w.ListView1->findItems(number, Qt::MatchExactly, 0);
        ASSERT_EQ(items.size(), 1);
        w.ShowPollutantPicker();
        w.ListView1->setCurrentItem(items[0]);
        w.PickPollutantForRow();
    }
    // Moves the grid to its empty new row, so that the next pick adds an assignment instead of
    // replacing the current one.
    static void toNewRow(frmDWWRW& w)
    {
        ui::RecordsetModel* m = w.grdDataGrid->recordsetModel();
        m->moveToRow(m->newRow());
    }
    // Every text the window has shown since the last ui::testing::clearShown().
    static QStringList messages() { return ui::testing::shownTexts(); }
    // Types into a cell of the assignment grid through its own editor and leaves the cell.
    static void typeCell(frmDWWRW& w, int row, int column, const QString& text)
    {
        const QModelIndex cell = w.grdDataGrid->recordsetModel()->index(row, column);
        w.grdDataGrid->setCurrentIndex(cell);
        // Deletes the editor left by the previous cell, so that findChild below cannot return that
        // editor instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last cell's editor
        w.grdDataGrid->edit(cell);
        auto* editor = w.grdDataGrid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Leaving the cell is what runs the grid's checks, so a refused value shows its message
        // here.
        w.grdDataGrid->commitEdit();
    }
};

} // namespace

TEST_F(EnterprisePollutantsTest, CaptionsFollowTheEnterpriseAndANullNameKeepsThePreviousOnes)
{
    frmDWWRW w;
    // Opening with a register and a catalogue that both have entries shows nothing.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("甲厂"));
    EXPECT_EQ(w.assignmentCaption(), QStringLiteral("甲厂污染物种类"));
    EXPECT_EQ(w.assignments()->recordCount(), 1);
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 2);
    // N1 was added after W3 but is listed first.
    EXPECT_EQ(w.ListView1->topLevelItem(0)->text(0), QStringLiteral("N1")) << "in number order";
    EXPECT_EQ(w.ListView1->topLevelItem(0)->text(2), QStringLiteral("5"));
    // The pollutant list stays hidden until ShowPollutantPicker is called.
    EXPECT_TRUE(w.ListView1->isHidden());

    w.Command6_Click(); // to 0003, whose name is Null
    EXPECT_EQ(messages(), QStringList({"无效使用 Null"}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("甲厂"));
    EXPECT_EQ(w.assignmentCaption(), QStringLiteral("甲厂污染物种类"));
    // The Null name stops only the captions: the assignments already follow 0003, which has none.
    EXPECT_EQ(w.assignments()->recordCount(), 0) << "the grid shows that enterprise's rows all the same";
    w.Command6_Click();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("丙厂"));
    // Already on 0100, the third enterprise: the window beeps once and stays at position 3.
    w.Command6_Click(); // past the end: beep, stays on the last
    EXPECT_EQ(ui::testing::beeps(), 1);
    EXPECT_EQ(w.enterprises()->absolutePosition(), 3);
    EXPECT_TRUE(w.lblStatus->text().isEmpty());
}

TEST_F(EnterprisePollutantsTest, AnEmptyRegisterAndAnEmptyCatalogueAreSaidAndTheWindowOpens)
{
    fixtures::exec(dw(), QStringLiteral("delete from dw"));
    fixtures::exec(wrw(), QStringLiteral("delete from wrw"));
    frmDWWRW w;
    // With both tables emptied, the window still opens, and the two messages come in this order.
    EXPECT_EQ(messages(), QStringList({"请先输入单位!", "请先输入污染物!"}));
    w.Command1_Click(); // nothing to delete, nothing said
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(EnterprisePollutantsTest, PickingOnTheNewRowAddsAnAssignmentWithOutletOneUnderTheEnterprise)
{
    frmDWWRW w;
    // 0100 has no assignments, so the grid has only its empty row and the recordset is at EOF.
    w.Command7_Click(); // 0100, no assignments yet: the grid stands on its empty row
    EXPECT_TRUE(w.assignments()->isEOF());
    // The pick on the empty row adds assignment 2 under 0100 with outlet 1, and the list hides
    // again.
    pick(w, QStringLiteral("N1"));
    EXPECT_TRUE(w.ListView1->isHidden());
    // Back to 0012, where the next two adds become assignments 3 and 4.
    w.Command4_Click();
    toNewRow(w);
    pick(w, QStringLiteral("W3"));
    // The row now holds W3, so picking W3 again only refreshes that row.
    pick(w, QStringLiteral("W3")); // the same pollutant once more on the row it went to: nothing new
    toNewRow(w);
    pick(w, QStringLiteral("W3")); // the same pollutant and outlet twice is allowed
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_EQ(assignments(),
              QStringLiteral("1|0012|W3|COD|1|1|废水;2|0100|N1|噪声|5|1|噪声;3|0012|W3|COD|1|1|废水;"
                             "4|0012|W3|COD|1|1|废水"));
    // The grid shows only 0012's rows (IDs 1, 3 and 4). Row 2 belongs to 0100.
    EXPECT_EQ(w.assignments()->recordCount(), 3);
}

// A discharge table is named by the three numbers run together, and SQLite matches table names without
// regard to the case of the letters A to Z: an assignment whose table would be another's is refused,
// naming both, before anything is written.
TEST_F(EnterprisePollutantsTest, AnAssignmentWhoseTableNameIsAnothersIsRefused)
{
    // Numbers chosen so that two different assignments can give the same table name.
    for (const char* number : {"1", "11", "1a"})
        addEnterprise(QString::fromUtf8(number), "厂");
    // "Ａ2" and "ａ2" are full-width letters, outside SQLite's A-to-Z case folding.
    for (const char* number : {"12", "2", "A2", "Ａ2", "ａ2"})
        addPollutant(QString::fromUtf8(number), QStringLiteral("污染物"), 1, QStringLiteral("废水"));
    // Worked example for the first case: the existing 1, 12, 1 gives WRW + "1" + "12" + "1" =
    // WRW1121, and picking 2 under 11 with outlet 1 gives WRW + "11" + "2" + "1", also WRW1121.
    const struct {
        const char* name;
        const char* existing; // enterprise, pollutant, outlet
        const char* enterprise; // where the pollutant is picked
        const char* picked;
        const char* says; // the two assignments named; empty: taken
    } cases[] = {
        {"numbers that run together", "1,12,1", "11", "2",
         "单位 11 污染物 2 排污口 1（表 WRW1121）与单位 1 污染物 12 排污口 1（表 WRW1121）"},
        {"letters that differ in case", "1,A2,1", "1a", "2",
         "单位 1a 污染物 2 排污口 1（表 WRW1a21）与单位 1 污染物 A2 排污口 1（表 WRW1A21）"},
        {"the same assignment once more, on the way to another outlet", "11,2,1", "11", "2", ""},
        {"the same assignment in other letter case", "1A,a2,1", "1a", "A2", ""},
        {"another outlet", "11,2,2", "11", "2", ""},
        {"full-width letters, which SQLite tells apart", "1,Ａ2,1", "1", "ａ2", ""},
    };
    // Each case starts from an empty dwwrw with only its existing assignment, a fresh window and
    // no shown messages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::clearShown();
        const QStringList existing = QString::fromUtf8(c.existing).split(QLatin1Char(','));
        fixtures::exec(dw(), QStringLiteral("delete from dwwrw"));
        assign(existing[0], existing[1], existing[2].toInt());
        const QString before = assignments();
        frmDWWRW w;
        ASSERT_TRUE(w.enterprises()->find(QStringLiteral("DanWeiBianHao"), QString::fromUtf8(c.enterprise)));
        toNewRow(w);
        pick(w, QString::fromUtf8(c.picked));
        // A non-empty says means the case must be refused.
        if (*c.says) {
            ASSERT_EQ(messages().size(), 1);
            EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8(c.says))) << messages()[0].toStdString();
            EXPECT_EQ(assignments(), before);
            // On refusal the grid shows no row for the enterprise, and the file is unchanged.
            EXPECT_EQ(w.assignments()->recordCount(), 0);
        } else {
            EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
            // When the pick is taken, the file holds the existing assignment and the new one.
            EXPECT_EQ(fixtures::probe(dw(), QStringLiteral("select count(*) from dwwrw")).toInt(), 2);
        }
    }

    // An outlet typed into the grid is refused the same way when the row is written, and taken once
    // it gives a name of its own.
    ui::testing::clearShown();
    fixtures::exec(dw(), QStringLiteral("delete from dwwrw"));
    assign(QStringLiteral("1"), QStringLiteral("12"), 1);
    // 11, 2, 2 gives WRW1122, which clashes with nothing until its outlet is typed as 1.
    assign(QStringLiteral("11"), QStringLiteral("2"), 2);
    const QString before = assignments();
    frmDWWRW w;
    w.show();
    ASSERT_TRUE(w.enterprises()->find(QStringLiteral("DanWeiBianHao"), QStringLiteral("11")));
    // Outlet 1 turns 11, 2 into WRW1121, the table of 1, 12, 1.
    typeCell(w, 0, 3, QStringLiteral("1"));
    w.Command3_Click(); // writes what is pending first
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("单位 11 污染物 2 排污口 1（表 WRW1121）与单位 1 污染物 12 "
                                                        "排污口 1（表 WRW1121）")))
        << messages()[0].toStdString();
    EXPECT_EQ(assignments(), before);
    // Outlet 3 gives WRW1123, a name of its own, so the row is written and no second message
    // follows.
    typeCell(w, 0, 3, QStringLiteral("3"));
    w.Command3_Click();
    EXPECT_EQ(messages().size(), 1) << messages().join('/').toStdString();
    EXPECT_EQ(fixtures::probe(dw(), QStringLiteral("select PaiWuKou from dwwrw where DanWeiBianHao = '11'")).toInt(),
              3);
}

TEST_F(EnterprisePollutantsTest, PickingOnARowReplacesOrRefreshesItAndKeepsItsIdAndEnterprise)
{
    // An outlet and a copied name that differ from what a pick would write.
    fixtures::exec(dw(), QStringLiteral("update dwwrw set PaiWuKou = 3, WuRanWuMingCheng = '旧名'"));
    frmDWWRW w;
    // Picking the pollutant the row already holds rewrites the copied name and resets the outlet
    // to 1. The ID and enterprise stay.
    pick(w, QStringLiteral("W3")); // the same pollutant: copies refreshed, the outlet back to 1
    EXPECT_EQ(assignments(), QStringLiteral("1|0012|W3|COD|1|1|废水"));
    pick(w, QStringLiteral("N1")); // another pollutant replaces it on the same row
    EXPECT_EQ(assignments(), QStringLiteral("1|0012|N1|噪声|5|1|噪声"));

    w.ShowPollutantPicker();
    // With no current item, the pick writes nothing and shows nothing.
    w.ListView1->setCurrentItem(nullptr);
    w.PickPollutantForRow(); // no item: only hides the list
    EXPECT_TRUE(w.ListView1->isHidden());
    EXPECT_EQ(assignments(), QStringLiteral("1|0012|N1|噪声|5|1|噪声"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(EnterprisePollutantsTest, APickOrDeleteTheFileRefusesIsShownAndTheGridShowsWhatTheFileHolds)
{
    // Triggers that make the file refuse every insert and every delete on dwwrw, each with its own
    // text.
    fixtures::exec(
        dw(),
        QStringLiteral("CREATE TRIGGER no_add BEFORE INSERT ON dwwrw BEGIN SELECT RAISE(ABORT, '不许添加'); END;"
                       "CREATE TRIGGER no_del BEFORE DELETE ON dwwrw BEGIN SELECT RAISE(ABORT, '不许删除'); END;"));
    frmDWWRW w;
    toNewRow(w);
    pick(w, QStringLiteral("N1"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("不许添加"))) << messages()[0].toStdString();
    // The refused pick leaves only assignment 1 in the grid.
    EXPECT_EQ(w.assignments()->recordCount(), 1) << "no row that looks saved";
    EXPECT_EQ(assignments(), QStringLiteral("1|0012|W3|COD|1|1|废水"));

    w.assignments()->moveFirst();
    // The delete refused by the file is the second message, and the row stays.
    w.Command1_Click();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].contains(QStringLiteral("不许删除")));
    EXPECT_EQ(w.assignments()->recordCount(), 1);
}

TEST_F(EnterprisePollutantsTest, DeletingTheLastRowLeavesTheGridOnTheNewLastRow)
{
    // A second assignment for 0012, ID 2, so that the last row can be deleted while another one
    // remains.
    assign(QStringLiteral("0012"), QStringLiteral("N1"), 1, QStringLiteral("噪声"));
    frmDWWRW w;
    w.assignments()->moveLast();
    w.Command1_Click();
    EXPECT_EQ(assignments(), QStringLiteral("1|0012|W3|COD|1|1|废水"));
    // After deleting row 2, the grid stands on row 1, which is now the last.
    EXPECT_EQ(w.assignments()->absolutePosition(), 1);
    w.Command1_Click();
    EXPECT_EQ(assignments(), QString());
    // Deleting with no rows neither fails nor shows a message.
    w.Command1_Click(); // an empty grid: nothing happens
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
}

TEST_F(EnterprisePollutantsTest, TheBuildWritesTheGridsPendingEditFirst)
{
    frmDWWRW w;
    // The outlet is changed only in the grid's cell, not in the file.
    w.grdDataGrid->setText(3, QStringLiteral("2")); // the outlet, typed and not yet written
    w.Command3_Click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    // The table name ends in 2, so the pending outlet was written before the build read the
    // assignments.
    EXPECT_EQ(tables(tmpl()), QStringList({"WRW0012W32"}));
    EXPECT_EQ(gsFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("甲厂")) << "the window stays on its enterprise";
}

// Enterprise numbers are matched as the files match them: A to Z as a to z, every other letter as it is.
// "Ａ01" and "ａ01" (full-width) are two enterprises, each showing and building only its own
// assignments; an assignment spelled "a01" is the register's "A01".
TEST_F(EnterprisePollutantsTest, FullWidthNumbersAreTwoEnterprisesWithTheirOwnAssignmentsAndTables)
{
    addEnterprise(QStringLiteral("Ａ01"), "全角大写厂");
    addEnterprise(QStringLiteral("ａ01"), "全角小写厂");
    addEnterprise(QStringLiteral("A01"), "半角厂");
    assign(QStringLiteral("Ａ01"), QStringLiteral("W3"), 1, QStringLiteral("COD"));
    assign(QStringLiteral("ａ01"), QStringLiteral("N1"), 1, QStringLiteral("噪声"));
    // "a01" matches the register's "A01" by ASCII case folding. "Ａ01" and "ａ01" stay apart.
    assign(QStringLiteral("a01"), QStringLiteral("N1"), 2, QStringLiteral("噪声"));
    frmDWWRW w;
    const struct {
        const char* enterprise;
        const char* assignments; // pollutant and outlet of each row the grid shows
    } shown[] = {{"Ａ01", "W3/1"}, {"ａ01", "N1/1"}, {"A01", "N1/2"}};
    for (const auto& c : shown) {
        ASSERT_TRUE(w.enterprises()->find(QStringLiteral("DanWeiBianHao"), QString::fromUtf8(c.enterprise)));
        // find lands on the exact spelling, not on another enterprise that differs only in case.
        EXPECT_EQ(w.enterprises()->value(QStringLiteral("DanWeiBianHao")).toString(), QString::fromUtf8(c.enterprise));
        QStringList rows;
        db::Recordset* a = w.assignments();
        // Reads every row of the grid's recordset by index, so the current position does not
        // change.
        for (int i = 0; i < a->recordCount(); ++i)
            rows << a->valueAt(i, a->fieldIndex(QStringLiteral("WuRanWuBianHao"))).toString() + QLatin1Char('/') +
                    a->valueAt(i, a->fieldIndex(QStringLiteral("PaiWuKou"))).toString();
        EXPECT_EQ(rows.join(','), QString::fromUtf8(c.assignments)) << c.enterprise;
    }
    w.Command3_Click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    // Each table is named from the assignment's own spelling, so "a01" gives WRWa01N12, not
    // WRWA01N12.
    EXPECT_EQ(tables(tmpl()), QStringList({"WRW0012W31", "WRWＡ01W31", "WRWａ01N11", "WRWa01N12"}));
    // 排放量 is the variable that SetUp gave W3. The other four columns are the charge columns.
    EXPECT_EQ(columnsOf(tmpl(), QStringLiteral("WRWＡ01W31")),
              QStringList({"排放量 CURRENCY", "收费金额 CURRENCY", "加倍收费 CURRENCY", "提高收费 CURRENCY",
                           "是否单独列为收费项目 YESNO"}));
    EXPECT_EQ(rowOf(tmpl(), QStringLiteral("WRWａ01N11")), QStringLiteral("1:0|0|0|0"));
    EXPECT_EQ(gsFlag(), QStringLiteral("0"));
}

TEST_F(EnterprisePollutantsTest, APollutantOrOutletNumberWithBlanksAroundItIsRefused)
{
    frmDWWRW w;
    // The window is shown before typeCell opens editors in its grid.
    w.show();
    const QString before = assignments();
    const struct {
        int row, column;
        const char* typed;
        const char* says;
    } cases[] = {
        {0, 0, "W3 ", "污染物编号“W3 ”的前后有空格"},
        {0, 0, " N1", "污染物编号“ N1”的前后有空格"},
        {0, 3, " 2", "排污口“ 2”的前后有空格"},
        {1, 0, "N1 ", "污染物编号“N1 ”的前后有空格"}, // the empty new row: no assignment added
    };
    for (const auto& c : cases) {
        ui::testing::clearShown();
        typeCell(w, c.row, c.column, QString::fromUtf8(c.typed));
        ASSERT_EQ(messages().size(), 1) << c.typed;
        EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8(c.says))) << messages()[0].toStdString();
        // Writing what is pending after a refusal still leaves the file as it was.
        w.Command3_Click(); // writes what is pending first
        EXPECT_EQ(assignments(), before) << c.typed;
    }
    // Typed without the blanks, the outlet is taken.
    ui::testing::clearShown();
    // Outlet 2 without blanks is taken and written to row 1's assignment.
    typeCell(w, 0, 3, QStringLiteral("2"));
    w.Command3_Click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_EQ(assignments(), QStringLiteral("1|0012|W3|COD|1|2|废水"));
}

TEST_F(EnterprisePollutantsTest, ClosingAsksAndOnlyYesSetsTheFlag)
{
    {
        // The inner block closes the first window before the second one is opened.
        settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("1"));
        frmDWWRW w;
        ui::testing::answer(ui::Answer::No);
        w.Command2_Click();
        EXPECT_EQ(messages(), QStringList({"有没有改变数据?改变单击是,没有单击否!"}));
        // After No, the saved flag keeps the value it had.
        EXPECT_EQ(dwwrwFlag(), QStringLiteral("1")) << "No leaves it as it was";
    }
    // Starting from 0, only the Yes answer can be what turns the flag into 1.
    settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0"));
    ui::testing::clearShown();
    frmDWWRW w;
    ui::testing::answer(ui::Answer::Yes);
    // The close button asks the same single question as Command2.
    w.cmdClose->click();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(dwwrwFlag(), QStringLiteral("1"));
}

TEST_F(EnterprisePollutantsTest, KeysMoveThroughTheEnterprisesExceptInThePollutantList)
{
    frmDWWRW w;
    QTest::keyClick(w.DataGrid1, Qt::Key_End);
    EXPECT_EQ(w.enterprises()->absolutePosition(), 3);
    // Ctrl+Up in the assignment grid also moves the enterprises, here back to the first.
    QTest::keyClick(w.grdDataGrid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.enterprises()->absolutePosition(), 1);
    QTest::keyClick(w.DataGrid1, Qt::Key_Down);
    EXPECT_EQ(w.enterprises()->absolutePosition(), 2) << "one move for one key";
    w.ShowPollutantPicker();
    // While the pollutant list has focus, Down moves within the list, not through the enterprises.
    QTest::keyClick(w.ListView1, Qt::Key_Down);
    EXPECT_EQ(w.enterprises()->absolutePosition(), 2);
    ui::testing::clearShown();
    QTest::keyClick(w.DataGrid1, Qt::Key_Escape);
    EXPECT_EQ(messages(), QStringList({"有没有改变数据?改变单击是,没有单击否!"})) << "Esc closes the window";
}
