/*
 * Drives the notice window frmCSTZ over the fixture month. Each test seeds enterprises, billing
 * and assignment rows through the NoticeMonth helpers and then constructs the window. It then
 * checks the listed enterprises, the status panels, the messages shown through the ui testing
 * hooks, and the files and tables a run writes. Toolbar actions are pressed by their key through
 * Toolbar1_ButtonClick, and browsing goes through the cmd*_Click handlers, so no real clicks are
 * needed. Shown texts accumulate until clearShown, which is why several tests clear them just
 * before the step whose messages they check.
 */
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/Module1.h"
#include "qelv/notices/frmCSTZ.h"
#include "tests/fixtures/other_copy.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/notice_fixture.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Fixture that adds readers for the window's list view and grid models, and a filler for the
// notice base texts, on top of the month fixture.
class NoticeWindow : public fixtures::NoticeMonth {
protected:
    void SetUp() override
    {
        NoticeMonth::SetUp();
        // Runs after the base SetUp. The test of a year without billing data calls it again after
        // moving session.workMonth and before constructing its window.
        openWindowsUnderIt();
    }
    // Reads one column of every top-level list item in display order. Column 0 holds the
    // enterprise number and column 1 its name, as the listing test's expectations show.
    QStringList listed(const frmCSTZ& w, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(column);
        return out;
    }
    // Collects column c of every row of a model as text, in row order; a model without rows gives
    // an empty list.
    QStringList column(QAbstractItemModel* m, int c)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    // Sets the law, deadline and checker texts on every tz row of the setUp data file, so the
    // window has base texts to load into BaseTexts.
    void setTexts()
    {
        fixtures::exec(
            folder->data(QString::fromLatin1(dataFiles::setUp)),
            QStringLiteral("UPDATE tz SET FaLvFaGui = '法规', JiaoKuanQiXian = '期限', JiaoDuiRen = '李四'"));
    }
};

TEST_F(NoticeWindow, ListsTheBilledEnterprisesOfTheRegisterWithTheirKeys)
{
    setTexts();
    enterprise(QStringLiteral("1002"), QStringLiteral("乙厂"));
    enterprise(QStringLiteral("1001"), QStringLiteral("甲'厂"));
    // Added with the flag after the name false; the list below leaves 1003 out and the count stays
    // 3.
    enterprise(QStringLiteral("1003"), QStringLiteral("丙厂"), QVariant(), false);
    // Billed, but not in the register: not listed, not counted.
    billing->execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5) values ('1009', 1)"));
    enterprise(QStringLiteral("1004"), QStringLiteral("丁厂"));

    // Construction alone loads the list, the panels and the base texts; no toolbar action runs
    // first.
    frmCSTZ w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("测算与收费通知"));
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty()) << ui::testing::shownTexts().join('\n').toStdString();
    EXPECT_EQ(w.ListedCount, 3);
    // The order is that of insertion (1002, 1001, 1004), not number order, and the name holding a
    // quote comes through intact.
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("1002"), QStringLiteral("1001"), QStringLiteral("1004")}));
    EXPECT_EQ(listed(w, 1), (QStringList{QStringLiteral("乙厂"), QStringLiteral("甲'厂"), QStringLiteral("丁厂")}));
    EXPECT_EQ(w.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w.panels[0]->text(), QStringLiteral("状态"));
    EXPECT_EQ(w.panels[1]->text(), QStringLiteral("用户:张三"));
    EXPECT_EQ(w.panels[2]->text(), QStringLiteral("开票日期:2003-05-31"));
    EXPECT_EQ(w.panels[3]->text(), QStringLiteral("操作月份:2003-05"));
    EXPECT_FALSE(w.panels[4]->text().isEmpty()) << "the clock";
    EXPECT_EQ(w.BaseTexts.FaLvFaGui, QStringLiteral("法规"));
    EXPECT_EQ(w.BaseTexts.JiaoDuiRen, QStringLiteral("李四"));
    // Separators are skipped, leaving six actions, each keyed by the object name that
    // Toolbar1_ButtonClick takes.
    QStringList keys;
    for (QAction* a : w.Toolbar1->actions())
        if (!a->isSeparator())
            keys << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(
        keys,
        (QStringList{"sytz=所有通知", "sxtz=所选通知", "xstz=显示通知", "dy=打印通知", "dymx=打印明细", "tc=退 出"}));
}

TEST_F(NoticeWindow, ThePrintFileIsCopiedOnceAndKeptAfterwards)
{
    const QString file = folder->data(dataFiles::monthNotices(session.workMonth));
    // The notices connection is released first so that the month's notice file can be removed; the
    // window must then make it again when it opens.
    notices.reset();
    ASSERT_TRUE(QFile::remove(file));
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
    {
        frmCSTZ w;
        EXPECT_TRUE(QFile::exists(file));
        w.Toolbar1_ButtonClick(QStringLiteral("sytz"));
        EXPECT_EQ(ui::testing::shownTexts().last(), QStringLiteral("共生成 1 张通知单！"));
    }
    {
        frmCSTZ again;
    }
    // group_concat over tzdw gives exactly the one enterprise the first window generated.
    EXPECT_EQ(fixtures::probe(file, QStringLiteral("select group_concat(DanWeiBianHao) from tzdw")).toString(),
              QStringLiteral("1001"));
}

// Another copy generating the month's notices: the run waits for it, saying on the screen whose work it
// waits for, and goes on once that copy is done.
TEST_F(NoticeWindow, ARunWaitingForAnotherCopyShowsWhoseWorkItWaitsForAndGoesOn)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
    frmCSTZ w;
    w.show();
    const QString waiting = QStringLiteral("正在等待另一个程序生成 2003年05月的通知单（操作员 李四）……");
    // Built on the month's notice file with a description of its work. The waiting text passed in
    // is what other.shown() is later checked for.
    fixtures::OtherCopyAtWork other(folder->data(dataFiles::monthNotices(session.workMonth)),
                                    QStringLiteral("生成 2003年05月的通知单（操作员 李四）"), waiting);
    // Cleared so that the last check sees only what the run itself showed. The waiting text lands
    // in other.shown(), so shownTexts holds the count message alone.
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("sytz"));
    EXPECT_TRUE(other.shown().contains(waiting)) << other.shown().join(u'|').toStdString();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 1 张通知单！")});
}

TEST_F(NoticeWindow, WithoutTheYearsBillingFileThereIsNoData)
{
    // Moving to 2004 and reopening gives a year without billing data. The user panel then stays
    // empty and the count is 0, yet the month's notice file is still created.
    session.workMonth = QDate(2004, 5, 1);
    openWindowsUnderIt();
    frmCSTZ w;
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("没有数据!")});
    EXPECT_EQ(w.ListedCount, 0);
    EXPECT_EQ(w.panels[1]->text(), QString());
    EXPECT_TRUE(QFile::exists(folder->data(dataFiles::monthNotices(session.workMonth))));
}

TEST_F(NoticeWindow, AnEmptyTzIsSaidAndTheListStays)
{
    fixtures::exec(folder->data(QString::fromLatin1(dataFiles::setUp)), QStringLiteral("DELETE FROM tz"));
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    frmCSTZ w;
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("通知的基本内容为空！请设置。")});
    // The empty-texts message stops neither the listing nor the user panel.
    EXPECT_EQ(w.ListedCount, 1);
    EXPECT_EQ(w.panels[1]->text(), QStringLiteral("用户:张三"));
    EXPECT_TRUE(w.BaseTexts.FaLvFaGui.isEmpty());
}

TEST_F(NoticeWindow, GeneratesTheTickedAndBrowsesTheNoticesBeepingAtBothEnds)
{
    setTexts();
    // Inserted out of number order, each with two assignments of 10 and 5, so every notice totals
    // 15, which Text5 later spells out.
    for (const char* n : {"1003", "1001", "1002"}) {
        const QString number = QString::fromLatin1(n);
        enterprise(number, QStringLiteral("厂") + number);
        assign(number, QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
        assign(number, QStringLiteral("W2"), QStringLiteral("乙"), 1, 2, QStringLiteral("废气"), "5");
    }
    frmCSTZ w;
    w.show();
    // Moves before "显示通知" say so.
    w.cmdNext_Click();
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("显示通知")));
    // An empty file's browser leaves the grids empty.
    w.Toolbar1_ButtonClick(QStringLiteral("xstz"));
    EXPECT_EQ(w.DataGrid1->model()->rowCount(), 0);
    // Cleared so that the count message of the selected run is the only text left to check.
    ui::testing::clearShown();

    // In list order rows 0 and 2 are 1003 and 1002, so the run makes two notices and skips 1001.
    w.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    w.ListView1->topLevelItem(2)->setCheckState(0, Qt::Checked);
    w.Toolbar1_ButtonClick(QStringLiteral("sxtz"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 2 张通知单！")});
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_FALSE(w.busy());

    w.Toolbar1_ButtonClick(QStringLiteral("xstz"));
    // xstz opens the generated notices as the primary recordset; its 2 records match the two
    // ticked rows.
    ASSERT_NE(w.adoPrimaryRS(), nullptr);
    EXPECT_EQ(w.adoPrimaryRS()->recordCount(), 2);
    // In enterprise-number order: 1002 first, then 1003.
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("厂1002"));
    EXPECT_EQ(w.Text5->text(), QStringLiteral("2003年05月应缴纳排污费人民币壹拾伍元整"));
    EXPECT_EQ(w.Text9->text(), QStringLiteral("张三"));
    QAbstractItemModel* lines = w.DataGrid1->model();
    // DataGrid1 holds the current notice's lines: the two assignments, then the 合计 total row.
    EXPECT_EQ(column(lines, 2), (QStringList{"1", "2", "合计"}));
    EXPECT_EQ(column(lines, 1), (QStringList{"1002", "1002", "1002"}));
    QAbstractItemModel* detail = w.DataGrid2->model();
    EXPECT_EQ(column(detail, 1), (QStringList{"1", "2"}));
    EXPECT_EQ(column(detail, 2), (QStringList{"甲", "乙"}));

    // Beeps are counted from here. A move before the first or past the last record beeps once and
    // keeps the current record.
    const int beeps = ui::testing::beeps();
    w.cmdPrevious_Click();
    EXPECT_EQ(ui::testing::beeps(), beeps + 1);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("厂1002"));
    w.cmdNext_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("厂1003"));
    EXPECT_EQ(column(lines, 1), (QStringList{"1003", "1003", "1003"}));
    EXPECT_EQ(column(detail, 0), (QStringList{"1003", "1003"}));
    w.cmdNext_Click();
    EXPECT_EQ(ui::testing::beeps(), beeps + 2);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("厂1003"));
    w.cmdFirst_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("厂1002"));
    w.cmdLast_Click();
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("厂1003"));
    // The count message is the only text since the clear, so none of the moves showed a message.
    EXPECT_EQ(ui::testing::shownTexts().size(), 1) << ui::testing::shownTexts().join('\n').toStdString();
}

// A window works on the month it opened under to the end: after a login to June, the window opened on
// May generates the notices of its May list, into May's notice file, dated as May's login dates them;
// June's file is not made.
TEST_F(NoticeWindow, AWindowOpenedOnMayGeneratesMaysNoticesAfterALoginToJune)
{
    setTexts();
    for (const char* n : {"1001", "1002"}) {
        const QString number = QString::fromLatin1(n);
        enterprise(number, QStringLiteral("厂") + number);
        assign(number, QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
    }
    frmCSTZ w;
    ASSERT_EQ(w.ListedCount, 2);
    // The login moves to June while w stays open; the window's title and its run keep May's month
    // and invoice date.
    Module1::changeSession([](Session& s) {
        s.workMonth = QDate(2003, 6, 1);
        s.invoiceDate = QDate(2003, 6, 30);
    });
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("（操作月份:2003-05，开票日期:2003-05-31）")))
        << w.windowTitle().toStdString();
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("sytz"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 2 张通知单！")});
    EXPECT_EQ(notices->scalar(QStringLiteral("select group_concat(DanWeiBianHao) from tzdw")).toString(),
              QStringLiteral("1001,1002"));
    // Both rows carry May's notice date (2003-05-31) and an amount text beginning with May.
    EXPECT_EQ(
        notices
            ->scalar(QStringLiteral(
                "select count(*) from tzdw where TongZhiRiQi = '2003年05月31日' and YingJiaoKuang like '2003年05月%'"))
            .toInt(),
        2);
    // The run never creates June's notice file.
    EXPECT_FALSE(QFileInfo::exists(folder->data(dataFiles::monthNotices(QDate(2003, 6, 1)))));
}

TEST_F(NoticeWindow, ARunThatStopsSaysWhereAndLeavesTheWindowUsable)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    // Added with its last two flags false. The test expects the run to stop on this assignment,
    // with a single message naming 1001.
    assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10", "0",
           "0", false, false);
    frmCSTZ w;
    w.Toolbar1_ButtonClick(QStringLiteral("sytz"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("1001")));
    // After the stop the progress bar is hidden, the toolbar enabled and busy() false, so the
    // window can run again.
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_TRUE(w.Toolbar1->isEnabled());
    EXPECT_FALSE(w.busy());
}

} // namespace

// More billed enterprises than the list's 16-bit count holds: the load is refused whole, so the count
// agrees with the list, and a run over the list takes nothing.
TEST_F(NoticeWindow, MoreEnterprisesThanTheCountHoldsLeaveTheCountAgreeingWithTheList)
{
    setTexts();
    // A recursive CTE counting 1 to 32768, one more than 32767, the largest signed 16-bit value.
    const QString numbers =
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 32768) ");
    // printf('%05d') makes the keys 00001 to 32768. The same keys go into dw and KPKZK, so every
    // enterprise is both registered and billed.
    dw->execute(
        numbers +
        QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng) select printf('%05d', i), '厂' from n"));
    billing->execute(numbers +
                     QStringLiteral("insert into KPKZK (DanWeiBianHao, M5) select printf('%05d', i), 1 from n"));

    frmCSTZ w;
    // The overflow message is shown and the list is left empty, not partly filled.
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("溢出：列出的单位多于 32767 个")});
    ASSERT_EQ(w.ListedCount, w.ListView1->topLevelItemCount());
    EXPECT_EQ(w.ListedCount, 0);
    // A run over the empty list writes no tzdw rows.
    w.Toolbar1_ButtonClick(QStringLiteral("sytz"));
    EXPECT_EQ(noticeCount("tzdw"), 0);
}
