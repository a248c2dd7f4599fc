// One rule for the letter case of enterprise numbers over the month's runs: numbers match as the files
// match them, A to Z as a to z and every other letter as it is. "Ａ01" and "ａ01" (full-width) are two
// enterprises of the register, each billed for its own pollutants; the billing row and the assignment
// spelled "a01" are the register's "A01".
#include "platform/db/recordset.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "qelv/collection/frmWt.h"
#include "qelv/invoicing/frmPJSCDY.h"
#include "qelv/invoicing/invoice_print_run.h"
#include "qelv/notices/frmCSTZ.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/notice_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QStringList column(const QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

QStringList column(const QAbstractItemModel* m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

class LetterCase : public fixtures::NoticeMonth {
protected:
    void SetUp() override
    {
        NoticeMonth::SetUp();
        openWindowsUnderIt();
        fixtures::exec(folder->data(QString::fromLatin1(dataFiles::setUp)),
                       QStringLiteral("UPDATE tz SET FaLvFaGui = '法规', JiaoDuiRen = '李四'"));
        // The register's "A01", billed as "a01"; then "Ａ01" and "ａ01". The billing rows stand in the
        // order of the numbers, so that every window's order is the same.
        dw->execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng) values ('A01', '半角厂')"));
        billing->execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5, M5N) values ('a01', 1, 1)"));
        lateFeeLedger::ensure(*ledgers, QStringLiteral("A01"));
        enterprise(QStringLiteral("Ａ01"), QStringLiteral("全角大写厂"));
        enterprise(QStringLiteral("ａ01"), QStringLiteral("全角小写厂"));
        assign(QStringLiteral("Ａ01"), QStringLiteral("W1"), QStringLiteral("COD"), 1, 1, QStringLiteral("废水"),
               "100");
        assign(QStringLiteral("ａ01"), QStringLiteral("W1"), QStringLiteral("COD"), 1, 1, QStringLiteral("废水"), "7");
        assign(QStringLiteral("ａ01"), QStringLiteral("G1"), QStringLiteral("SO2"), 1, 1, QStringLiteral("废气"), "5");
        assign(QStringLiteral("a01"), QStringLiteral("W1"), QStringLiteral("COD"), 1, 1, QStringLiteral("废水"), "30");
        assign(QStringLiteral("A01"), QStringLiteral("N1"), QStringLiteral("噪声"), 1, 1, QStringLiteral("噪声"), "2");
        // Billed, but not in the register.
        billing->execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5) values ('Ｂ01', 1)"));
    }

    // The enterprise's invoice lines with an item, each "项目:amount digits".
    QStringList invoiceLines(const QString& number)
    {
        QStringList out;
        auto rs = print->openRecordset(
            QStringLiteral("select * from MX where DanWeiBianHao = ? and 序号 <> '*' order by ID"), {number});
        for (; !rs->isEOF(); rs->moveNext()) {
            QString digits;
            for (const char* c : {"千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"})
                digits += rs->value(QString::fromUtf8(c)).toString().trimmed();
            out << rs->value(QStringLiteral("项目")).toString() + QLatin1Char(':') + digits;
        }
        return out;
    }
    QString invoiceTotal(const QString& number)
    {
        return print->scalar(QStringLiteral("select 小写合计 from KPDW where DanWeiBianHao = ?"), {number}).toString();
    }
    QStringList detailNames(const QString& number)
    {
        QStringList out;
        for (const QString& row : detailRows(number))
            out << row.section(QLatin1Char('|'), 1, 1);
        return out;
    }

    const QStringList numbers{QStringLiteral("A01"), QStringLiteral("Ａ01"), QStringLiteral("ａ01")};
};

TEST_F(LetterCase, EachInvoiceAndEachNoticeCarriesOnlyItsOwnFees)
{
    const struct {
        QString number;
        QStringList invoiceLines;
        const char* total;
        QStringList noticeLines;
        QStringList detail;
    } expected[] = {
        {QStringLiteral("A01"),
         {"废水(2003年05月):3000", "噪声(2003年05月):200"},
         "32.00",
         {"1|废水收费(2003年05月)|30.00", "2|噪声收费(2003年05月)|2.00", "合计|叁拾贰元整|32.00"},
         {"COD", "噪声"}},
        {QStringLiteral("Ａ01"),
         {"废水(2003年05月):10000"},
         "100.00",
         {"1|废水收费(2003年05月)|100.00", "合计|壹佰元整|100.00"},
         {"COD"}},
        {QStringLiteral("ａ01"),
         {"废水(2003年05月):700", "废气(2003年05月):500"},
         "12.00",
         {"1|废水收费(2003年05月)|7.00", "2|废气收费(2003年05月)|5.00", "合计|壹拾贰元整|12.00"},
         {"COD", "SO2"}},
    };

    frmPJSCDY invoices;
    EXPECT_EQ(column(invoices.ListView1, 0), numbers);
    ui::testing::clearShown();
    invoices.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 3 张发票！")});
    frmCSTZ notices;
    EXPECT_EQ(column(notices.ListView1, 0), numbers);
    ui::testing::clearShown();
    notices.Toolbar1_ButtonClick(QStringLiteral("sytz"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("共生成 3 张通知单！")});
    for (const auto& e : expected) {
        SCOPED_TRACE(e.number.toStdString());
        EXPECT_EQ(invoiceLines(e.number), e.invoiceLines);
        EXPECT_EQ(invoiceTotal(e.number), QString::fromLatin1(e.total));
        EXPECT_EQ(noticeLines(e.number), e.noticeLines);
        EXPECT_EQ(detailNames(e.number), e.detail);
    }

    // The previews show each invoice and notice with its own lines and pollutants only.
    invoices.show();
    QTest::mouseClick(invoices.Command1, Qt::LeftButton);
    notices.show();
    notices.Toolbar1_ButtonClick(QStringLiteral("xstz"));
    for (int i = 0; i < 3; ++i) {
        const QString shown = invoices.adoPrimaryRS()->value(QStringLiteral("DanWeiBianHao")).toString();
        SCOPED_TRACE(shown.toStdString());
        const QStringList lineNumbers = column(invoices.DataGrid1->model(), 1);
        EXPECT_EQ(lineNumbers.size(),
                  print->scalar(QStringLiteral("select count(*) from MX where DanWeiBianHao = ?"), {shown}).toInt());
        EXPECT_EQ(lineNumbers.count(shown), lineNumbers.size());
        invoices.cmdNext->click();

        const QString noticeShown = notices.adoPrimaryRS()->value(QStringLiteral("DanWeiBianHao")).toString();
        EXPECT_EQ(column(notices.DataGrid1->model(), 1).count(noticeShown), noticeLines(noticeShown).size());
        EXPECT_EQ(column(notices.DataGrid1->model(), 1).size(), noticeLines(noticeShown).size());
        EXPECT_EQ(column(notices.DataGrid2->model(), 0).count(noticeShown), detailNames(noticeShown).size());
        EXPECT_EQ(column(notices.DataGrid2->model(), 0).size(), detailNames(noticeShown).size());
        notices.cmdNext_Click();
    }
}

// The print run takes "Ａ01" and "ａ01" for two invoices, not one twice, and records each number on the
// enterprise's own billing row ("a01" for the register's "A01").
TEST_F(LetterCase, EachInvoiceIsNumberedOnItsOwnBillingRow)
{
    frmPJSCDY invoices;
    invoices.Toolbar1_ButtonClick(QStringLiteral("syfp"));
    ui::testing::clearShown();
    const invoicing::InvoicePrint plan =
        invoicing::planInvoicePrint(invoicing::RunState::of(session), invoicing::checkPrintLayout(false), 1, 3);
    EXPECT_EQ(plan.enterprises(), numbers);
    invoicing::InvoiceRecords records(plan);
    records.write();
    records.commit();
    EXPECT_EQ(fixtures::probeRows(folder->data(dataFiles::billing(2003)),
                                  QStringLiteral("select DanWeiBianHao || ':' || coalesce(M5P, '') || ':' || "
                                                 "coalesce(M5M, '') from KPKZK order by rowid")),
              (QStringList{"a01:1:32", "Ａ01:2:100", "ａ01:3:12", "Ｂ01::0"}));
}

// The invoice, notice and collection windows list the same enterprises for the same month, each once,
// by the register's number and name.
TEST_F(LetterCase, TheThreeRunWindowsListTheSameEnterprises)
{
    dw->execute(QStringLiteral("update dw set WeiTuoXieYiHao = 'XY', ZhangHao = '622'"));
    // The invoices as printing records them; the register's "A01" has its invoice on the row "a01".
    const QStringList invoiceNumbers{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
    const QStringList billedAs{QStringLiteral("a01"), QStringLiteral("Ａ01"), QStringLiteral("ａ01")};
    for (int i = 0; i < 3; ++i)
        billing->execute(QStringLiteral("update KPKZK set M5P = ?, M5M = ? where DanWeiBianHao = ?"),
                         {invoiceNumbers[i], 10 + i, billedAs[i]});
    const QStringList names{QStringLiteral("半角厂"), QStringLiteral("全角大写厂"), QStringLiteral("全角小写厂")};

    frmPJSCDY invoices;
    frmCSTZ notices;
    frmWt collection;
    EXPECT_TRUE(ui::testing::shownTexts().isEmpty()) << ui::testing::shownTexts().join('\n').toStdString();
    EXPECT_EQ(invoices.ListedCount, 3);
    EXPECT_EQ(notices.ListedCount, 3);
    EXPECT_EQ(collection.mListCount, 3);
    for (const QTreeWidget* list : {invoices.ListView1, notices.ListView1, collection.ListView1}) {
        EXPECT_EQ(column(list, 0), numbers);
        EXPECT_EQ(column(list, 1), names);
    }
    EXPECT_EQ(column(invoices.ListView1, 2), invoiceNumbers);
    EXPECT_EQ(column(collection.ListView1, frmWt::InvoiceNumber), invoiceNumbers);
    EXPECT_EQ(column(collection.ListView1, frmWt::Amount), (QStringList{"10", "11", "12"}));
}

} // namespace
