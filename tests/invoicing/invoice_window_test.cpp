/*
 * Drive the frmPJSCDY invoice-run window through its toolbar keys, the filter dialog, the preview
 * buttons and its captured message boxes. Together they check the listing of the month's billed
 * enterprises, the copying of the month's print file from the template, invoice generation for
 * ticked or all rows, waiting on another copy, and the refusal of already printed invoices. They
 * also check preview navigation and layout, and the window keeping its own month after a new
 * login. Each test builds its data in the billing and print files through the RunWindow fixture
 * before it constructs the window. Answers to message boxes, and handlers for dialogs, are set up
 * before the click that shows them, and the texts shown are cleared before each step that is
 * checked.
 */
#include "platform/files/files.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/Module1.h"
#include "qelv/invoicing/frmFaPiaoGuoLv.h"
#include "qelv/invoicing/frmPJSCDY.h"
#include "tests/fixtures/modal.h"
#include "tests/fixtures/other_copy.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/invoicing/month_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <gtest/gtest.h>

namespace {

class RunWindow : public fixtures::InvoiceMonth {
protected:
    void SetUp() override
    {
        InvoiceMonth::SetUp();
        // WithoutTheYearsBillingFileThereIsNoData calls this again after it moves the work month,
        // so it must run after any change to the session and before a window is built.
        openWindowsUnderIt();
    }

    // Texts of one column for every top-level row, in list order. Column 0 holds the enterprise
    // number, 1 the name and 2 the invoice number.
    QStringList listed(const frmPJSCDY& w, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(column);
        return out;
    }
    // Runs the filter dialog from the toolbar; `fill` sets its boxes, then OK (or Cancel) is pressed.
    void filter(frmPJSCDY& w, std::function<void(frmFaPiaoGuoLv*)> fill, bool ok = true)
    {
        // The handler is registered before the toolbar click because the dialog is shown within
        // that click, and the click returns only after OK or Cancel closes it.
        fixtures::whenShown<frmFaPiaoGuoLv>(QStringLiteral("frmFaPiaoGuoLv"), [fill, ok](frmFaPiaoGuoLv* d) {
            fill(d);
            QTest::mouseClick(ok ? d->OKButton : d->CancelButton, Qt::LeftButton);
        });
        w.Toolbar1_ButtonClick(QStringLiteral("设置过滤"));
    }
    // Fills condition row i of the dialog. The operators are passed with their surrounding spaces,
    // as in " > ".
    static void row(frmFaPiaoGuoLv* d, int i, const char* field, const char* op, const char* value)
    {
        d->Combo1[i]->setEditText(QString::fromUtf8(field));
        d->Combo2[i]->setEditText(QString::fromUtf8(op));
        d->Text1[i]->setText(QString::fromUtf8(value));
    }
    // A KPKZK row billed in May for an enterprise that has no register entry.
    void billedOnly(const QString& number, int m5)
    {
        billing->execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5) values (?, ?)"), {number, m5});
    }
    // Counts rows in the month's print file. The table name is spliced into the query, so only
    // fixed names are passed.
    int count(const char* table) { return print->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
};

TEST_F(RunWindow, TheMayListShowsTheBilledEnterprisesWithTheirInvoiceNumbers)
{
    // A quote in the name checks that the name is listed exactly as stored.
    enterprise(QStringLiteral("1001"), QStringLiteral("甲'厂"));
    // The leading zeros must survive into the list's third column.
    billing->execute(QStringLiteral("update KPKZK set M5P = '0000123' where DanWeiBianHao = '1001'"));
    enterprise(QStringLiteral("1002"), QStringLiteral("乙厂"));
    // 1003 is in the register but not billed in May, so it stays out of the list.
    enterprise(QStringLiteral("1003"), QStringLiteral("丙厂"), QVariant(), false);
    billedOnly(QStringLiteral("1009"), 1); // billed, but not in the register

    frmPJSCDY w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("票据生成"));
    EXPECT_EQ(w.ListedCount, 2);
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    EXPECT_EQ(listed(w, 1), (QStringList{QStringLiteral("甲'厂"), QStringLiteral("乙厂")}));
    // 1002 has no invoice number, so its third column is empty.
    EXPECT_EQ(listed(w, 2), (QStringList{QStringLiteral("0000123"), QString()}));
    EXPECT_EQ(w.panels[0]->text(), QStringLiteral("状态"));
    EXPECT_EQ(w.panels[1]->text(), QStringLiteral("用户:张三"));
    EXPECT_EQ(w.panels[2]->text(), QStringLiteral("开票日期:2003-06-20"));
    EXPECT_EQ(w.panels[3]->text(), QStringLiteral("操作月份:2003-05"));
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    // The toolbar's keys in order, every one of them enabled.
    QStringList toolbarKeys;
    for (QAction* a : w.Toolbar1->actions())
        toolbarKeys << a->objectName();
    EXPECT_EQ(toolbarKeys,
              (QStringList{QStringLiteral("syfp"), QStringLiteral("sxfp"), QStringLiteral("设置过滤"),
                           QStringLiteral("lxtd"), QStringLiteral("flxtd"), QStringLiteral("tc")}));
    for (QAction* a : w.Toolbar1->actions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // Rows are checkable because the selected-run key generates only the ticked rows.
    EXPECT_TRUE(w.ListView1->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(RunWindow, TheFilterNarrowsTheListAndACancelKeepsIt)
{
    // 1001 to 1005 are billed; 1006 is registered but not billed, so only five rows are listed.
    for (int i = 1; i <= 5; ++i)
        enterprise(QStringLiteral("100%1").arg(i), QStringLiteral("厂%1").arg(i));
    enterprise(QStringLiteral("1006"), QStringLiteral("厂6"), QVariant(), false);
    frmPJSCDY w;
    ASSERT_EQ(w.ListedCount, 5);

    // "> 1002" leaves 1003 to 1005.
    filter(w, [](frmFaPiaoGuoLv* d) { row(d, 0, "单位编号", " > ", "1002"); });
    EXPECT_EQ(w.ListedCount, 3);
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("1003"), QStringLiteral("1004"), QStringLiteral("1005")}));

    // A cancelled dialog leaves the earlier filter's three rows in place.
    filter(
        w, [](frmFaPiaoGuoLv* d) { row(d, 0, "单位编号", " = ", "1001"); }, false);
    EXPECT_EQ(w.ListedCount, 3);
    EXPECT_EQ(listed(w).first(), QStringLiteral("1003"));

    // An OR stays within the month's billed enterprises: 1006 is not billed in May.
    filter(w, [](frmFaPiaoGuoLv* d) {
        row(d, 0, "单位编号", " = ", "1001");
        d->Combo3->setEditText(QStringLiteral(" OR "));
        row(d, 1, "单位编号", " = ", "1006");
    });
    EXPECT_EQ(listed(w), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(w.ListedCount, 1);

    // A quote in a value is a value, bound: it finds nothing and breaks nothing.
    filter(w, [](frmFaPiaoGuoLv* d) { row(d, 0, "单位编号", " = ", "1' or '1'='1"); });
    // The injected text matches no number as a bound value, so the list empties and no query
    // fails.
    EXPECT_EQ(w.ListedCount, 0);
}

TEST_F(RunWindow, WithoutTheYearsBillingFileThereIsNoData)
{
    // No billing file exists for 2004, so the window finds no data and shows no user.
    session.workMonth = QDate(2004, 5, 1);
    openWindowsUnderIt();
    frmPJSCDY w;
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("没有数据!")});
    EXPECT_EQ(w.ListedCount, 0);
    EXPECT_EQ(w.panels[1]->text(), QString());
    // The month's print file is there all the same.
    EXPECT_TRUE(QFile::exists(folder->data(dataFiles::monthInvoices(session.workMonth))));
}

TEST_F(RunWindow, TheTemplateIsCopiedOnlyWhenTheMonthsFileIsMissing)
{
    const QString file = folder->data(dataFiles::monthInvoices(session.workMonth));
    // The connection is released first, so the print file can be removed.
    print.reset();
    ASSERT_TRUE(QFile::remove(file));
    {
        frmPJSCDY w;
    }
    ASSERT_TRUE(QFile::exists(file));
    // A row in the copied file: if the second window copied the template again, this row would be
    // lost, and the count of 1 would fail.
    fixtures::exec(file, QStringLiteral("INSERT INTO KPDW (DanWeiBianHao) VALUES ('0999');"));
    {
        frmPJSCDY w;
    }
    EXPECT_EQ(fixtures::probe(file, QStringLiteral("select count(*) from KPDW")).toInt(), 1);
}

TEST_F(RunWindow, SelectedWithNoTickGeneratesNothingAndSaysSo)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
    // A leftover row in the print file. The empty run must remove it, which the count of 0 shows.
    fixtures::exec(folder->data(dataFiles::monthInvoices(session.workMonth)),
                   QStringLiteral("INSERT INTO KPDW (DanWeiBianHao) VALUES ('0999');"));
    frmPJSCDY w;
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("sxfp"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 0 张发票！")});
    EXPECT_EQ(count("KPDW"), 0);
    EXPECT_FALSE(w.ProgressBar1->isVisible());

    // With the first row ticked, one invoice replaces whatever the file held.
    w.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("sxfp"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 1 张发票！")});
    EXPECT_EQ(count("KPDW"), 1);
}

// Another copy generating the month's invoices: the run waits for it, saying on the screen whose work it
// waits for, and goes on once that copy is done.
TEST_F(RunWindow, ARunWaitingForAnotherCopyShowsWhoseWorkItWaitsForAndGoesOn)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
    frmPJSCDY w;
    // Shown so that the window can paint the waiting text while the other copy holds the month.
    w.show();
    const QString waiting = QStringLiteral("正在等待另一个程序生成 2003年05月的发票（操作员 李四）……");
    // Stands for another copy that is generating May's invoices under operator 李四. It records what
    // the screen shows while this run waits.
    fixtures::OtherCopyAtWork other(folder->data(dataFiles::monthInvoices(session.workMonth)),
                                    QStringLiteral("生成 2003年05月的发票（操作员 李四）"), waiting);
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    EXPECT_TRUE(other.shown().contains(waiting)) << other.shown().join(u'|').toStdString();
    // Once the other copy is done, the run finishes by itself with one invoice.
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 1 张发票！")});
    EXPECT_EQ(count("KPDW"), 1);
}

// Printed invoices are not generated again: the run names them first, with those paid, and generates
// the others once asked; with no other enterprise it is refused. Either way they stay as printed.
TEST_F(RunWindow, PrintedInvoicesAreNamedAndLeftOutOfARunGeneratedAgain)
{
    for (const char* n : {"1001", "1002", "1003"}) {
        enterprise(QString::fromLatin1(n), QStringLiteral("厂") + QString::fromLatin1(n));
        assign(QString::fromLatin1(n), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
    }
    frmPJSCDY w;
    w.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    ASSERT_EQ(count("KPDW"), 3);
    // Printed as 100 and 101, the second one paid since.
    billing->execute(QStringLiteral("update KPKZK set M5P = '100' where DanWeiBianHao = '1001'"));
    billing->execute(
        QStringLiteral("update KPKZK set M5P = '101', M5MD = 1, M5DDATE = '2003-06-25' where DanWeiBianHao = '1002'"));
    // The enterprise numbers in the print file, sorted and joined by spaces, for comparison as one
    // string.
    auto invoices = [this] {
        return print
            ->scalar(QStringLiteral("select group_concat(DanWeiBianHao, ' ') from "
                                    "(select DanWeiBianHao from KPDW order by DanWeiBianHao)"))
            .toString();
    };

    ui::testing::clearShown();
    // The answer is set before the click, because the question is shown inside it.
    ui::testing::answer(ui::Answer::No);
    w.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    const QString question = ui::testing::shownTexts()[0];
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::YesNo);
    // The question names each printed invoice with its number and marks the paid one; 1003 is not
    // printed, so it is absent.
    EXPECT_TRUE(question.contains(QStringLiteral("1001 100\n1002 101（已到账）"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("1003"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("只生成其余 1 个单位的发票吗"))) << question.toStdString();
    EXPECT_EQ(invoices(), QStringLiteral("1001 1002 1003")) << "answered No, nothing changes";
    EXPECT_FALSE(w.ProgressBar1->isVisible());

    ui::testing::clearShown();
    ui::testing::answer(ui::Answer::Yes);
    // Yes gives two messages, the question and then the result. Only 1003 is generated, and the
    // printed invoices' rows leave the print file.
    w.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    EXPECT_EQ(ui::testing::shownTexts().size(), 2);
    EXPECT_EQ(ui::testing::shownTexts().value(1), QStringLiteral("共生成 1 张发票！"));
    EXPECT_EQ(invoices(), QStringLiteral("1003"));

    // Only printed ones ticked: refused, with nothing to ask.
    w.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("sxfp"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("1001 100")))
        << ui::testing::shownTexts()[0].toStdString();
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("请先作废")));
    EXPECT_EQ(invoices(), QStringLiteral("1003"));
    // A refused run leaves the printed number in the billing file.
    EXPECT_EQ(billing->scalar(QStringLiteral("select M5P from KPKZK where DanWeiBianHao = '1001'")).toString(),
              QStringLiteral("100"));
}

TEST_F(RunWindow, ThePreviewShowsTheInvoicesInNumberOrderWithTheirLines)
{
    // They are entered out of order, each with a fee equal to its own number, so 1001's amount is
    // 1001.00.
    for (const char* n : {"1003", "1001", "1002"}) {
        const QString number = QString::fromLatin1(n);
        enterprise(number, QStringLiteral("厂") + number);
        assign(number, QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), n);
    }
    frmPJSCDY w;
    w.show();
    w.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    // Command1 opens the preview on the first invoice by enterprise number, not by entry order.
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    ASSERT_NE(w.adoPrimaryRS(), nullptr);
    EXPECT_EQ(w.Text[0]->text(), QStringLiteral("厂1001"));
    EXPECT_EQ(w.Text[5]->text(), QStringLiteral("1001.00"));
    EXPECT_EQ(w.Text[8]->text(), QStringLiteral("张三"));
    EXPECT_TRUE(w.Text[4]->isReadOnly());
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("记录: 1"));
    // Its eight lines (the shipped layout's), in ID order: the lines of 1001 came second.
    QAbstractItemModel* lines = w.DataGrid1->model();
    ASSERT_EQ(lines->rowCount(), 8);
    EXPECT_EQ(lines->data(lines->index(0, 0)).toInt(), 9);
    EXPECT_EQ(lines->data(lines->index(7, 0)).toInt(), 16);
    EXPECT_EQ(lines->data(lines->index(0, 3)).toString(), QStringLiteral("废水(2003年05月)"));

    // A baseline count, because a move past either end beeps and stays on the same record.
    const int beeps = ui::testing::beeps();
    QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
    EXPECT_EQ(ui::testing::beeps(), beeps + 1);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("记录: 1"));
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    EXPECT_EQ(w.Text[0]->text(), QStringLiteral("厂1002"));
    // 1002's lines start at ID 17, right after 1001's eight lines, 9 to 16.
    EXPECT_EQ(lines->data(lines->index(0, 0)).toInt(), 17);
    QTest::mouseClick(w.cmdLast, Qt::LeftButton);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("记录: 3"));
    EXPECT_EQ(w.Text[0]->text(), QStringLiteral("厂1003"));
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    EXPECT_EQ(ui::testing::beeps(), beeps + 2);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("记录: 3"));
    QTest::mouseClick(w.cmdFirst, Qt::LeftButton);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("记录: 1"));

    // Generated again with nothing ticked, the preview shows empty boxes.
    w.Toolbar1_ButtonClick(QStringLiteral("sxfp"));
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(w.Text[0]->text(), QString());
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("记录: "));
    EXPECT_EQ(lines->rowCount(), 0);
}

// At the window's opening size the preview shows every column of an invoice line, digit by digit,
// under its whole heading, and the amount boxes with their labels beside, not under, the list.
TEST_F(RunWindow, ThePreviewShowsItsDigitColumnsAndAmountBoxesWithoutScrolling)
{
    frmPJSCDY w;
    w.show();
    // Processing events lets the shown window finish its layout before any widths are measured.
    QApplication::processEvents();
    ui::DataGrid* grid = w.DataGrid1;
    ASSERT_EQ(grid->model()->columnCount(), 14);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the lines scroll sideways";
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // A column narrower than its header's size hint would cut the heading off.
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
            << grid->model()->headerData(c, Qt::Horizontal).toString().toStdString() << " is cut off";
        EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width());
    }
    const QRect inside = w.rect();
    const QRect list = w.ListView1->geometry();
    // The amount boxes and their labels, found by object name; each must lie inside the window and
    // clear of the list.
    for (const char* name : {"Text5", "Label5", "Text6", "Label6", "Text1", "Label1", "Text9", "Label9"}) {
        auto* box = w.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(inside.contains(box->geometry())) << name << " is outside the window";
        EXPECT_FALSE(list.intersects(box->geometry())) << name << " lies under the list";
        if (auto* label = qobject_cast<QLabel*>(box)) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << name << " is cut off";
        }
    }
    EXPECT_TRUE(inside.contains(grid->geometry()));
}

TEST_F(RunWindow, AMoveBeforeAnyPreviewSaysSo)
{
    frmPJSCDY w;
    ui::testing::clearShown();
    // Both moves come before any preview, so each shows a message, and the status label stays
    // empty.
    w.cmdNext_Click();
    w.cmdFirst_Click();
    ASSERT_EQ(ui::testing::shownTexts().size(), 2);
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("显示发票")));
    EXPECT_EQ(w.lblStatus->text(), QString());
}

// A window works on the month it opened under to the end: after a login to June, the window opened on
// May generates May's invoices into May's print file with May's invoice date, June's files stay as they
// were, and its caption says whose month it is.
TEST_F(RunWindow, AWindowOpenedOnMayGeneratesMaysInvoicesAfterALoginToJune)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10");
    // A leftover row, so the later count of 1 shows the May run replaced the file's rows.
    fixtures::exec(folder->data(dataFiles::monthInvoices(session.workMonth)),
                   QStringLiteral("INSERT INTO KPDW (DanWeiBianHao) VALUES ('0999');"));
    frmPJSCDY w;
    ASSERT_EQ(w.ListedCount, 1);
    const QString caption = w.windowTitle();
    // A new login meanwhile, for June, invoiced on another day.
    Module1::changeSession([](Session& s) {
        s.workMonth = QDate(2003, 6, 1);
        s.invoiceDate = QDate(2003, 7, 1);
    });
    // The caption gains the window's own month and invoice date, since they now differ from the
    // session's.
    EXPECT_EQ(w.windowTitle(), caption + QStringLiteral("（操作月份:2003-05，开票日期:2003-06-20）"));
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 1 张发票！")});
    EXPECT_EQ(count("KPDW"), 1);
    EXPECT_EQ(print->scalar(QStringLiteral("select DanWeiBianHao from KPDW")).toString(), QStringLiteral("1001"));
    // Month and day come from the window's invoice date, 2003-06-20, not from the new login's
    // 2003-07-01.
    EXPECT_EQ(print->scalar(QStringLiteral("select 月 || '-' || 日 from KPDW")).toString(), QStringLiteral("6-20"));
    EXPECT_FALSE(files::exists(folder->data(dataFiles::monthInvoices(QDate(2003, 6, 1)))));
    // Back on May, the caption is the window's own again.
    Module1::changeSession([](Session& s) {
        s.workMonth = QDate(2003, 5, 1);
        s.invoiceDate = QDate(2003, 6, 20);
    });
    // Once the session matches the window again, the suffix is dropped.
    EXPECT_EQ(w.windowTitle(), caption);
}

TEST_F(RunWindow, ARunThatStopsShowsWhereAndLeavesNoInvoices)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    // The extra arguments set up 1001 so that the run stops on it.
    assign(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "10", "0",
           "0", false, false);
    frmPJSCDY w;
    ui::testing::clearShown();
    w.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    ASSERT_EQ(ui::testing::shownTexts().size(), 1);
    // The one message names the enterprise where the run stopped.
    EXPECT_TRUE(ui::testing::shownTexts()[0].contains(QStringLiteral("1001")));
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    // No invoice lines are left in the print file after the stop.
    EXPECT_EQ(count("MX"), 0);
}

} // namespace
