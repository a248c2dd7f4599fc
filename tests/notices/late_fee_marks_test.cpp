// The late payments a month's invoice or notice run charged, through what changes their records
// afterwards: a renumbering of the enterprise before the month is generated again, and the voiding of
// the invoice that charged them. Each late payment is charged on exactly one document that stands.
#include "platform/error/error.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/recordset_model.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/domain/late_fee_charges.h"
#include "qelv/frame/enterprise_renumbering.h"
#include "qelv/invoicing/frmFPZF.h"
#include "qelv/invoicing/invoice_generator.h"
#include "qelv/invoicing/invoice_print_run.h"
#include "tests/notices/notice_fixture.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

const QString oldNumber = QStringLiteral("1001");
const QString newNumber = QStringLiteral("2001");

// One enterprise with a fee of 100.00 in May 2003, invoiced on 2003-06-20 with 10 grace days at
// 0.0005 a day. Its ledger: 100.00 unpaid since 2003-05-21 (30 - 10 days: 1.00) and 2000.00 invoiced
// on 2003-03-01, paid on 2003-05-11 (71 - 10 days late: 61.00), not yet charged. A document of the
// month carries 62.00 of late fee; one without the late payment 1.00.
class LateFeeMarks : public fixtures::NoticeMonth {
protected:
    void SetUp() override
    {
        NoticeMonth::SetUp();
        session.invoiceDate = QDate(2003, 6, 20);
        session.lateFee = {true, 10, 0.0005f};
        enterprise(oldNumber, QStringLiteral("甲厂"));
        assign(oldNumber, QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "100");
        ledgerRow(oldNumber, QDate(2003, 5, 21), "100");
        ledgerRow(oldNumber, QDate(2003, 3, 1), "2000", QDate(2003, 5, 11));
        ui::testing::clearShown();
    }

    invoicing::RunResult generateInvoices(const QString& number)
    {
        auto files = invoicing::RunFiles::open(session.workMonth);
        invoicing::InvoiceGenerator generator(*files, invoicing::RunState::of(session));
        return generator.run({invoicing::ListedEnterprise{number, false}}, false);
    }

    // The late fee of the enterprise's invoice in the month's print file.
    QString invoiceLateFee(const QString& number)
    {
        const QVariant fee = print->scalar(QStringLiteral("select znj from KPDW where DanWeiBianHao = ?"), {number});
        return fee.isNull() ? QStringLiteral("<no invoice>") : fee.toString();
    }

    // The amount of the enterprise's notice line 滞纳金.
    QString noticeLateFee(const QString& number)
    {
        for (const QString& line : noticeLines(number))
            if (line.section(QLatin1Char('|'), 1, 1).startsWith(QStringLiteral("滞纳金")))
                return line.section(QLatin1Char('|'), 2);
        return QStringLiteral("<no late fee>");
    }

    // Renumbered as 修改单位编号 does, and the month's discharge data made again for the new number, as
    // the workbench does before the month is generated again.
    void renumber()
    {
        enterpriseRenumbering::renumber(*dw, oldNumber, newNumber);
        const QString table = discharge::tableName({newNumber, QStringLiteral("W1"), QStringLiteral("1")});
        discharge::createTable(*month, table, {QStringLiteral("v1")});
        month->execute(QStringLiteral("update %1 set 收费金额 = 100").arg(db::quoteIdentifier(table)));
    }

    // The enterprises whose late payments the month's documents of a kind charge, once each.
    QStringList listedEnterprises(lateFeeCharges::Kind kind)
    {
        QStringList out;
        for (const lateFeeCharges::Charge& c : lateFeeCharges::all({*ledgers, QString()}))
            if (c.charges && c.document.kind == kind && !out.contains(c.document.enterprise))
                out << c.document.enterprise;
        return out;
    }
};

TEST_F(LateFeeMarks, AMonthsInvoicesGeneratedAgainAfterARenumberingKeepTheLateFee)
{
    generateInvoices(oldNumber);
    ASSERT_EQ(invoiceLateFee(oldNumber), QStringLiteral("62"));
    renumber();
    EXPECT_EQ(ledgerMarks(newNumber), (std::vector<int>{0, 0})) << "the old number's invoice goes out no more";

    generateInvoices(newNumber);
    EXPECT_EQ(invoiceLateFee(newNumber), QStringLiteral("62"));
    EXPECT_EQ(ledgerMarks(newNumber), (std::vector<int>{0, 1})) << "charged once, by the new invoice";
    EXPECT_EQ(listedEnterprises(lateFeeCharges::Kind::Invoice), QStringList{newNumber});
}

TEST_F(LateFeeMarks, AMonthsNoticesGeneratedAgainAfterARenumberingKeepTheLateFee)
{
    generateNotices({oldNumber});
    ASSERT_EQ(noticeLateFee(oldNumber), QStringLiteral("62.00"));
    renumber();
    EXPECT_EQ(ledgerMarks(newNumber), (std::vector<int>{0, 0}));

    generateNotices({newNumber});
    EXPECT_EQ(noticeLateFee(newNumber), QStringLiteral("62.00"));
    EXPECT_EQ(ledgerMarks(newNumber), (std::vector<int>{0, 1}));
}

// Renumbered, the enterprise keeps what its printed invoice charges; what its documents generated under
// the old number and never printed charged is set back for its next document; deleted, it has no charge.
TEST_F(LateFeeMarks, APrintedInvoicesChargeFollowsTheNumberAndAnUnprintedDocumentsIsSetBack)
{
    generateInvoices(oldNumber);
    ASSERT_EQ(invoiceLateFee(oldNumber), QStringLiteral("62"));
    recordPrint(100, 100);
    // Another late payment, registered since: the notices charge it.
    ledgerRow(oldNumber, QDate(2003, 3, 5), "1000", QDate(2003, 4, 30));
    generateNotices({oldNumber});
    ASSERT_EQ(ledgerMarks(oldNumber), (std::vector<int>{0, 1, 0, 1}));
    renumber();
    enterpriseRenumbering::renumber(*dw, newNumber, QStringLiteral("3001"));
    EXPECT_EQ(listedEnterprises(lateFeeCharges::Kind::Invoice), QStringList{QStringLiteral("3001")});
    EXPECT_EQ(listedEnterprises(lateFeeCharges::Kind::Notice), QStringList{});
    EXPECT_EQ(ledgerMarks(QStringLiteral("3001")), (std::vector<int>{0, 1, 0, 0}));
    // Deleting its data forgets its charges: its ledger goes with it.
    enterpriseRenumbering::removeData(*dw, QStringLiteral("3001"));
    EXPECT_EQ(listedEnterprises(lateFeeCharges::Kind::Invoice), QStringList{});
    EXPECT_TRUE(lateFeeCharges::all({*ledgers, QString()}).isEmpty());
}

// A renumbering that cannot change the charges changes nothing at all.
TEST_F(LateFeeMarks, ARenumberingThatCannotChangeTheChargesChangesNothing)
{
    generateInvoices(oldNumber);
    ledgers->execute(QStringLiteral("create trigger refuse before delete on ZhiNaJinJiShou begin "
                                    "select raise(abort, 'refused by the test'); end"));
    try {
        enterpriseRenumbering::renumber(*dw, oldNumber, newNumber);
        ADD_FAILURE() << "renumbered";
    } catch (const std::exception& e) {
        EXPECT_TRUE(platform::describe(e).contains(QStringLiteral("refused by the test")))
            << platform::describe(e).toStdString();
    }
    EXPECT_EQ(dw->scalar(QStringLiteral("select count(*) from dw where DanWeiBianHao = ?"), {oldNumber}).toInt(), 1);
    EXPECT_TRUE(lateFeeLedger::exists(*ledgers, oldNumber));
    EXPECT_EQ(
        billing->scalar(QStringLiteral("select count(*) from KPKZK where DanWeiBianHao = ?"), {oldNumber}).toInt(), 1);
    EXPECT_EQ(listedEnterprises(lateFeeCharges::Kind::Invoice), QStringList{oldNumber});
}

// Voided, an invoice gives back the late payments it charged: the next invoice of the enterprise, of
// another month, charges them, and once.
TEST_F(LateFeeMarks, AVoidedInvoicesLatePaymentIsChargedOnceByTheNextRun)
{
    generateInvoices(oldNumber);
    recordPrint(100, 100);
    ASSERT_EQ(billing->scalar(QStringLiteral("select M5P from KPKZK where DanWeiBianHao = ?"), {oldNumber}).toString(),
              QStringLiteral("100"));

    openWindowsUnderIt();
    frmFPZF w;
    w.show();
    w.Text2->setText(QStringLiteral("100"));
    w.Command1_Click();
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    ASSERT_EQ(ui::testing::shownTexts().size(), 2);
    const QString said = ui::testing::shownTexts()[1];
    EXPECT_TRUE(said.startsWith(QStringLiteral("发票已经作废！\n")) && said.contains(QStringLiteral("1 笔逾期到账")) &&
                said.contains(oldNumber))
        << said.toStdString();
    EXPECT_EQ(ledgerMarks(oldNumber), (std::vector<int>{0, 0})) << "set back with the void";

    // June, invoiced on 2003-07-20: the unpaid 100.00 for 60 - 10 days (2.50) and the late payment.
    const QDate june(2003, 6, 1);
    session.workMonth = june;
    session.invoiceDate = QDate(2003, 7, 20);
    ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::blankDatabase)),
                            folder->data(dataFiles::monthData(june))));
    ASSERT_NO_THROW(invoicing::EnsureMonthFile(june));
    billing->execute(QStringLiteral("update KPKZK set M6 = 1, M6N = 1 where DanWeiBianHao = ?"), {oldNumber});
    {
        db::Connection juneData(db::DataFile{dataFiles::monthData(june)});
        const QString table = discharge::tableName({oldNumber, QStringLiteral("W1"), QStringLiteral("1")});
        discharge::createTable(juneData, table, {QStringLiteral("v1")});
        juneData.execute(QStringLiteral("update %1 set 收费金额 = 100").arg(db::quoteIdentifier(table)));
    }
    generateInvoices(oldNumber);
    db::Connection junePrint(db::DataFile{dataFiles::monthInvoices(june)});
    EXPECT_EQ(junePrint.scalar(QStringLiteral("select znj from KPDW where DanWeiBianHao = ?"), {oldNumber}).toString(),
              QStringLiteral("63.5"));
    EXPECT_EQ(ledgerMarks(oldNumber), (std::vector<int>{0, 1}));

    // May generated again: the late payment stands on June's invoice and is not charged a second time.
    session.workMonth = QDate(2003, 5, 1);
    session.invoiceDate = QDate(2003, 6, 20);
    generateInvoices(oldNumber);
    EXPECT_EQ(invoiceLateFee(oldNumber), QStringLiteral("1"));
    EXPECT_EQ(ledgerMarks(oldNumber), (std::vector<int>{0, 1}));
}

// The voiding window lists the invoice voided while it says so: its number, amount and dates cleared.
TEST_F(LateFeeMarks, TheVoidingWindowShowsTheInvoiceVoided)
{
    generateInvoices(oldNumber);
    recordPrint(100, 100);
    openWindowsUnderIt();
    frmFPZF w;
    w.show();
    w.Text2->setText(QStringLiteral("100"));
    w.Command1_Click();
    ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->data(m->index(0, frmFPZF::Number)).toString(), QStringLiteral("100"));
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->data(m->index(0, frmFPZF::Enterprise)).toString(), oldNumber);
    EXPECT_EQ(m->data(m->index(0, frmFPZF::Number)).toString(), QString());
    EXPECT_EQ(m->data(m->index(0, frmFPZF::InvoiceDate)).toString(), QString());
    EXPECT_FALSE(w.isVisible()) << "the window closes after the message";
}

} // namespace
