// Voiding an invoice: the searches of the voiding window, and what a void clears in KPKZK and the
// late-fee ledger, together or not at all.
#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/recordset_model.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/invoicing/frmFPZF.h"
#include "tests/invoicing/month_fixture.h"

#include <QLineEdit>
#include <gtest/gtest.h>

// Lets googletest print a QString, also inside a QStringList, as quoted UTF-8 in failure messages.
// Argument-dependent lookup on QString reaches only the global namespace, so this stays outside
// the anonymous namespace.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The date of the March invoices; their ledger rows appear as "… 2003-03-20" in the expected
// ledger lists.
const QDate march(2003, 3, 20);

// Builds one month of printed invoices with planned duplicates, so each test can check that a
// search and a void pick exactly one invoice and leave its look-alikes alone.
class Voiding : public fixtures::InvoiceMonth {
protected:
    void SetUp() override
    {
        // Runs before anything else here, because the inserts below go through the base fixture's
        // billing and ledgers connections.
        InvoiceMonth::SetUp();
        openWindowsUnderIt();
        enterprise(QStringLiteral("0001"), QStringLiteral("甲厂"));
        // 0002 and 0003 share a name, so a search by name and month returns two rows.
        enterprise(QStringLiteral("0002"), QStringLiteral("乙厂"));
        enterprise(QStringLiteral("0003"), QStringLiteral("乙厂"));
        // Month 3 fills the M3 columns (M3P, M3DATE, M3MD, M3DDATE), which the tests below change
        // directly.
        invoice(QStringLiteral("0001"), 3, QStringLiteral("301"), march);
        invoice(QStringLiteral("0001"), 7, QStringLiteral("301"), QDate(2003, 7, 20)); // the same number later
        invoice(QStringLiteral("0002"), 3, QStringLiteral("302"), march);
        invoice(QStringLiteral("0003"), 3, QStringLiteral("302"), march); // the same number, another row
        // Another year's invoice 301 of the same enterprise, in its ledger only.
        ledgers->execute(
            QStringLiteral("insert into ZNJ0001 values ('2002-03-20', '301', 50, 50, 1, '2002-04-01', 0, 1)"));
        // Empties the recorded messages, so each test's shownTexts holds only what its own actions
        // caused.
        ui::testing::clearShown();
    }

    // A printed invoice of a month: number, amount 100 with a late fee of 5, and its ledger row.
    void invoice(const QString& number, int month, const QString& invoiceNo, const QDate& date)
    {
        // Gives the column names for that month. They are formatted into the SQL because column
        // names cannot be bound; the values go as parameters in the order invoice number, date,
        // enterprise number.
        const billingColumns::Month c(month);
        billing->execute(QStringLiteral("update KPKZK set %1 = 1, %2 = ?, %3 = 100, %4 = '壹佰元整', "
                                        "%5 = ?, %6 = 5 where DanWeiBianHao = ?")
                             .arg(c.billed(), c.invoiceNumber(), c.invoiceAmount(), c.amountInCapitals(),
                                  c.invoiceDate(), c.lateFee()),
                         {invoiceNo, date, number});
        // The enterprise's own late-fee table, whose name is built from its number and quoted.
        // Each invoice adds one row with its date and number, and that is the row a void of the
        // invoice removes.
        ledgers->execute(QStringLiteral("insert into %1 values (?, ?, 100, 95, 0, NULL, 0, 0)")
                             .arg(db::quoteIdentifier(lateFeeLedger::tableName(number))),
                         {date, invoiceNo});
    }

    // Joins the grid's first two columns of each row with a space, e.g. "0002 302", or "0001 "
    // when the month has no invoice number.
    static QStringList rows(frmFPZF& w)
    {
        QStringList out;
        ui::RecordsetModel* m = w.DataGrid1->recordsetModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0)).toString() + QLatin1Char(' ') + m->data(m->index(r, 1)).toString();
        return out;
    }
    // The month's invoice columns of a billing row, "P M CM DATE MBZJ MD DDATE M".
    QString month(const char* number, int m)
    {
        const billingColumns::Month c(m);
        return billing
            ->scalar(QStringLiteral("select ifnull(%1, '<null>') || ' ' || %2 || ' ' || ifnull(%3, '') || ' ' "
                                    "|| ifnull(%4, '<null>') || ' ' || %5 || ' ' || %6 || ' ' || "
                                    "ifnull(%7, '<null>') || ' ' || %8 from KPKZK where DanWeiBianHao = ?")
                         .arg(c.invoiceNumber(), c.invoiceAmount(), c.amountInCapitals(), c.invoiceDate(), c.lateFee(),
                              c.paid(), c.paymentDate(), c.billed()),
                     {QString::fromLatin1(number)})
            .toString();
    }
    // Lists the number and ISO date of each row in the enterprise's late-fee table, ordered by
    // invoice date, e.g. "301 2002-03-20".
    QStringList ledger(const char* number)
    {
        QStringList out;
        auto rs =
            ledgers->openRecordset(QStringLiteral("select FaPiaoBianHao, KaiPiaoRiQi from %1 order by KaiPiaoRiQi")
                                       .arg(db::quoteIdentifier(lateFeeLedger::tableName(number))),
                                   {}, db::LockType::ReadOnly);
        for (; !rs->isEOF(); rs->moveNext())
            out << rs->value(0).toString() + QLatin1Char(' ') + rs->value(1).toDate().toString(Qt::ISODate);
        return out;
    }
    // Fills only the number field; year, name and month keep whatever the window holds, which is
    // empty in a fresh window.
    void findByNumber(frmFPZF& w, const QString& number)
    {
        w.Text2->setText(number);
        w.Command1_Click();
    }
};

TEST_F(Voiding, SearchesByNumberAndByNameAndMonth)
{
    // Text1 to Text4 take year, number, name and fee month. shown is the expected message list,
    // rows the expected grid, and text3/text4 what the search leaves in the name and month fields.
    struct Case {
        const char* what;
        QString year, number, name, fee;
        QStringList shown, rows;
        QString text3, text4;
    };
    // Creates a 2002 billing file with invoice 2402 in April of 0002, so a search with the year
    // field set reads another file and writes back month 4. The braces end that connection before
    // the windows search.
    billingControl::ensureYearFile(programData(), 2002);
    {
        db::Connection y2002(db::DataFile{dataFiles::billing(2002)});
        y2002.execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M4P) values ('0002', '2402')"));
    }
    // The second case shows a number search ignoring the typed name "x" and month "9" and
    // overwriting them from the found row. The last case shows a name with a quote matched as
    // plain text: it finds no enterprise instead of every row.
    const Case cases[] = {
        {"a number in March: that row, its name and its month", "", "302", "", "", {}, {"0002 302"}, "乙厂", "3"},
        {"a number in two months of one row: the first month", "", "301", "x", "9", {}, {"0001 301"}, "甲厂", "3"},
        {"another year's file", "2002", "2402", "", "", {}, {"0002 2402"}, "乙厂", "4"},
        {"a number nowhere", "", "999", "", "", {"没有找到该发票!"}, {}, "", ""},
        {"name without month",
         "",
         "",
         "甲厂",
         "",
         {"按单位名称查询时，单位名称和排污费月份不能为空！"},
         {},
         "甲厂",
         ""},
        {"month 13", "", "", "甲厂", "13", {"排污费月份输入数字要在 1-12 之间！"}, {}, "甲厂", "13"},
        {"month 0", "", "", "甲厂", "0", {"排污费月份输入数字要在 1-12 之间！"}, {}, "甲厂", "0"},
        {"month 三", "", "", "甲厂", "三", {"排污费月份输入的不是数字！"}, {}, "甲厂", "三"},
        {"two enterprises of one name", "", "", "乙厂", "3", {}, {"0002 302", "0003 302"}, "乙厂", "3"},
        {"a quote in a name is a name", "", "", "乙' or '1'='1", "3", {"没有找到该单位!"}, {}, "乙' or '1'='1", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::testing::clearShown();
        // A new window for each case, so no search result carries into the next one.
        frmFPZF w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("作废发票"));
        w.Text1->setText(c.year);
        w.Text2->setText(c.number);
        w.Text3->setText(c.name);
        w.Text4->setText(c.fee);
        w.Command1_Click();
        EXPECT_EQ(ui::testing::shownTexts(), c.shown);
        EXPECT_EQ(rows(w), c.rows);
        EXPECT_EQ(w.Text3->text(), c.text3);
        EXPECT_EQ(w.Text4->text(), c.text4);
        // A grid with results has six columns of 1200 twips each, and its second column, the
        // invoice number, cannot be edited.
        if (!c.rows.isEmpty()) {
            ui::DataGrid* grid = w.DataGrid1;
            EXPECT_EQ(grid->recordsetModel()->columnCount(), 6);
            for (int col = 0; col < 6; ++col)
                EXPECT_EQ(grid->columnWidthTwips(col), 1200) << col;
            EXPECT_FALSE(grid->recordsetModel()->flags(grid->recordsetModel()->index(0, 1)) & Qt::ItemIsEditable);
        }
    }
}

TEST_F(Voiding, AVoidClearsTheInvoiceAndOnlyItsOwnLedgerRow)
{
    frmFPZF w;
    w.show();
    // The search for 301 lands on March, the first month of 0001 that holds that number.
    findByNumber(w, QStringLiteral("301"));
    // Queued before Command3, so the confirmation question is answered Yes.
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    // The Yes/No question comes first, then the information that the invoice is voided.
    EXPECT_EQ(ui::testing::shownTexts(),
              (QStringList{QStringLiteral("真的要作废编号为 301 的发票吗？"), QStringLiteral("发票已经作废！")}));
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui::testing::shown()[1].icon, ui::Icon::Information);
    EXPECT_FALSE(w.isVisible()) << "the window closes after a void";
    // Number, amount, date and payment cleared; capitals, late fee and billing flag kept.
    EXPECT_EQ(month("0001", 3), QStringLiteral(" 0 壹佰元整 <null> 5 0 <null> 1"));
    // July's invoice with the same number is untouched: the void clears only the month that was
    // found.
    EXPECT_EQ(month("0001", 7), QStringLiteral("301 100 壹佰元整 2003-07-20 5 0 <null> 1"));
    EXPECT_EQ(ledger("0001"), (QStringList{"301 2002-03-20", "301 2003-07-20"}))
        << "another year's and another month's row of the same number stay";

    // Searched again, the number is found only in July.
    frmFPZF again;
    findByNumber(again, QStringLiteral("301"));
    EXPECT_EQ(again.Text4->text(), QStringLiteral("7"));
    // Clearing July's number leaves 301 only in the 2002 ledger row, which the search does not
    // read, so it is not found.
    billing->execute(QStringLiteral("update KPKZK set M7P = '' where DanWeiBianHao = '0001'"));
    ui::testing::clearShown();
    frmFPZF third;
    findByNumber(third, QStringLiteral("301"));
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("没有找到该发票!")});
}

TEST_F(Voiding, TheQuestionSaysWhenTheInvoiceIsPaidAndNoChangesNothing)
{
    // Marks March of 0002 as paid on 2003-04-01, the date the question must quote.
    billing->execute(QStringLiteral("update KPKZK set M3MD = 1, M3DDATE = '2003-04-01' where DanWeiBianHao = '0002'"));
    // Snapshot taken before the window opens. Answering No must leave it identical, keep the
    // ledger row and leave the window open.
    const QString before = month("0002", 3);
    frmFPZF w;
    w.show();
    findByNumber(w, QStringLiteral("302"));
    ui::testing::answer(ui::Answer::No);
    w.Command3_Click();
    EXPECT_EQ(
        ui::testing::shownTexts(),
        QStringList{QStringLiteral("这张发票已经到账（到账日期 2003-04-01）。\n真的要作废编号为 302 的发票吗？")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(month("0002", 3), before);
    EXPECT_EQ(ledger("0002"), QStringList{"302 2003-03-20"});
}

// An invoice whose collection document was printed for the bank: the question says that the bank still
// collects on it. Only the invoice's own ledger row tells: another year's row of its number does not.
TEST_F(Voiding, TheQuestionSaysWhenTheBankHoldsACollectionDocumentOfTheInvoice)
{
    // The warning that goes between the paid notice and the question when a collection document
    // was printed.
    const QString document = QStringLiteral("这张发票已经打印了委托收款单据，银行仍会按那张单据托收。\n");
    struct Case {
        const char* what;
        QString billing, ledger; // what was done to the invoices before the void
        QString number;
        QString question;
    };
    // In the third case, the text comparison KaiPiaoRiQi < '2003' selects only 0001's 2002 row, so
    // the March row of 301 that is found carries no document.
    const Case cases[] = {
        {"its document printed", "", "update ZNJ0002 set PiaoJuLeiXing = 1", "302",
         document + QStringLiteral("真的要作废编号为 302 的发票吗？")},
        {"paid after its document was printed",
         "update KPKZK set M3MD = 1, M3DDATE = '2003-04-01' where DanWeiBianHao = '0002'",
         "update ZNJ0002 set PiaoJuLeiXing = 1, DaoZhangQingKuang = 1, DaoZhangRiQi = '2003-04-01'", "302",
         QStringLiteral("这张发票已经到账（到账日期 2003-04-01）。\n") + document +
             QStringLiteral("真的要作废编号为 302 的发票吗？")},
        {"another year's invoice of its number on a document", "",
         "update ZNJ0001 set PiaoJuLeiXing = 1 where KaiPiaoRiQi < '2003'", "301",
         QStringLiteral("真的要作废编号为 301 的发票吗？")},
        {"no document", "", "", "302", QStringLiteral("真的要作废编号为 302 的发票吗？")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the paid and document marks in billing and in both ledgers before each case, so
        // one case's changes never reach the next.
        billing->execute(QStringLiteral("update KPKZK set M3MD = 0, M3DDATE = NULL"));
        for (const char* t : {"ZNJ0001", "ZNJ0002"})
            ledgers->execute(
                QStringLiteral("update %1 set PiaoJuLeiXing = 0, DaoZhangQingKuang = 0, DaoZhangRiQi = NULL")
                    .arg(QString::fromLatin1(t)));
        if (!c.billing.isEmpty())
            billing->execute(c.billing);
        if (!c.ledger.isEmpty())
            ledgers->execute(c.ledger);
        ui::testing::clearShown();
        frmFPZF w;
        findByNumber(w, c.number);
        // Every case answers No, so only the question is shown, and the ledger stays as set up, as
        // checked after the loop.
        ui::testing::answer(ui::Answer::No);
        w.Command3_Click();
        EXPECT_EQ(ui::testing::shownTexts(), QStringList{c.question});
    }
    EXPECT_EQ(ledger("0002"), QStringList{"302 2003-03-20"}) << "a No voids nothing";
}

// Found paid and asked about as paid; 到账 took the payment back meanwhile: the answer was to another
// question, so nothing is voided.
TEST_F(Voiding, AnInvoiceFoundPaidWhosePaymentWasTakenBackIsNotVoided)
{
    // The invoice is paid when the window searches, so the question warns of the payment.
    billing->execute(QStringLiteral("update KPKZK set M3MD = 1, M3DDATE = '2003-04-01' where DanWeiBianHao = '0002'"));
    frmFPZF w;
    w.show();
    findByNumber(w, QStringLiteral("302"));
    // The payment is taken back after the search and before the void, as another window would do.
    billing->execute(QStringLiteral("update KPKZK set M3MD = 0, M3DDATE = NULL where DanWeiBianHao = '0002'"));
    const QString before = month("0002", 3);
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    // The question and then the refusal. The snapshot taken after the payment was withdrawn, and
    // the ledger row, must both stay as they are.
    ASSERT_EQ(ui::testing::shownTexts().size(), 2);
    const QString said = ui::testing::shownTexts()[1];
    EXPECT_TRUE(said.contains(QStringLiteral("取消了到账")) && said.contains(QStringLiteral("请重新查找")))
        << said.toStdString();
    EXPECT_EQ(month("0002", 3), before);
    EXPECT_EQ(ledger("0002"), QStringList{"302 2003-03-20"});
}

TEST_F(Voiding, OfTwoEnterprisesOfOneNameTheCurrentRowIsVoided)
{
    frmFPZF w;
    w.Text3->setText(QStringLiteral("乙厂"));
    w.Text4->setText(QStringLiteral("3"));
    w.Command1_Click();
    ASSERT_EQ(rows(w).size(), 2);
    // Makes the second found row, 0003, current; the void must act on it and not on the first row
    // with the same number.
    w.DataGrid1->recordsetModel()->moveToRow(1);
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    EXPECT_TRUE(month("0003", 3).startsWith(QStringLiteral(" 0 "))) << month("0003", 3).toStdString();
    EXPECT_TRUE(month("0002", 3).startsWith(QStringLiteral("302 100 "))) << month("0002", 3).toStdString();
    // 0003's ledger row for 302 is deleted, while 0002's row stays.
    EXPECT_TRUE(ledger("0003").isEmpty());
    EXPECT_EQ(ledger("0002"), QStringList{"302 2003-03-20"});
}

TEST_F(Voiding, ARowWithoutNumberOrNoSearchIsRefusedWithoutAQuestion)
{
    frmFPZF w;
    // Nothing has been searched yet, so a single refusal is shown and no Yes/No question.
    w.Command3_Click();
    EXPECT_EQ(ui::testing::shownTexts(), QStringList{QStringLiteral("没有要作废的发票：请先查找发票。")});

    ui::testing::clearShown();
    w.Text3->setText(QStringLiteral("甲厂"));
    w.Text4->setText(QStringLiteral("5")); // billed in May, never invoiced
    w.Command1_Click();
    ASSERT_EQ(rows(w), QStringList{"0001 "});
    const QString before = month("0001", 5);
    // No answer is queued: the only message is the refusal naming the enterprise, and the May
    // columns stay unchanged.
    w.Command3_Click();
    EXPECT_EQ(ui::testing::shownTexts(),
              QStringList{QStringLiteral("单位 0001 这个月没有发票编号，没有可作废的发票。")});
    EXPECT_EQ(month("0001", 5), before);
}

TEST_F(Voiding, AFailureChangesNothing)
{
    // Without 0002's ledger table the ledger part of the void fails, and the billing columns must
    // then stay as they were.
    ledgers->execute(QStringLiteral("drop table ZNJ0002"));
    const QString before = month("0002", 3);
    frmFPZF w;
    w.show();
    findByNumber(w, QStringLiteral("302"));
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    // The question, then the failure naming invoice and enterprise; the window stays open for
    // another try.
    ASSERT_EQ(ui::testing::shownTexts().size(), 2);
    EXPECT_TRUE(ui::testing::shownTexts()[1].startsWith(QStringLiteral("发票 302（单位 0002）没有作废：")))
        << ui::testing::shownTexts()[1].toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(month("0002", 3), before);

    // The billing row changed since the search: the ledger row stays too.
    ui::testing::clearShown();
    // The same window searches again after the failure and finds 301 in March of 0001.
    findByNumber(w, QStringLiteral("301"));
    // The billing number changes between the search and the void, so the void is refused.
    billing->execute(QStringLiteral("update KPKZK set M3P = '399' where DanWeiBianHao = '0001'"));
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    ASSERT_EQ(ui::testing::shownTexts().size(), 2);
    EXPECT_TRUE(ui::testing::shownTexts()[1].contains(QStringLiteral("没有作废")))
        << ui::testing::shownTexts()[1].toStdString();
    // The March ledger row of 301 is still there: the ledger is not changed on its own when the
    // billing side is refused.
    EXPECT_EQ(ledger("0001"), (QStringList{"301 2002-03-20", "301 2003-03-20", "301 2003-07-20"}));
}

TEST_F(Voiding, AnInvoiceChangedSinceTheSearchIsNotVoidedAndIsNamed)
{
    struct Since {
        const char* what;
        QString billing, ledger; // what another window or program did to 0002's invoice 302
        QStringList ledgerAfter;
    };
    // Each case changes both the billing row and the ledger row after the search, as another
    // window or program might.
    const QList<Since> cases = {
        {"printed again under its number on another day",
         "update KPKZK set M3DATE = '2003-03-25' where DanWeiBianHao = '0002'",
         "update ZNJ0002 set KaiPiaoRiQi = '2003-03-25'",
         {"302 2003-03-25"}},
        {"renumbered",
         "update KPKZK set M3P = '392' where DanWeiBianHao = '0002'",
         "update ZNJ0002 set FaPiaoBianHao = '392'",
         {"392 2003-03-20"}},
        // Found unpaid, so voided without the question's warning: its payment would go unsaid.
        {"paid",
         "update KPKZK set M3MD = 1, M3DDATE = '2003-04-01' where DanWeiBianHao = '0002'",
         "update ZNJ0002 set DaoZhangQingKuang = 1, DaoZhangRiQi = '2003-04-01'",
         {"302 2003-03-20"}},
    };
    for (const Since& since : cases) {
        SCOPED_TRACE(since.what);
        ui::testing::clearShown();
        frmFPZF w;
        w.show();
        findByNumber(w, QStringLiteral("302"));
        billing->execute(since.billing);
        ledgers->execute(since.ledger);
        // Taken after the change, so the check shows that the void wrote nothing on top of it.
        const QString before = month("0002", 3);
        ui::testing::answer(ui::Answer::Yes);
        w.Command3_Click();
        ASSERT_EQ(ui::testing::shownTexts().size(), 2);
        const QString said = ui::testing::shownTexts()[1];
        EXPECT_TRUE(said.contains(QStringLiteral("302")) && said.contains(QStringLiteral("0002")) &&
                    said.contains(QStringLiteral("请重新查找")))
            << said.toStdString();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(month("0002", 3), before);
        // The ledger keeps the changed row instead of deleting it.
        EXPECT_EQ(ledger("0002"), since.ledgerAfter);
        // Put back for the next case.
        billing->execute(QStringLiteral("update KPKZK set M3P = '302', M3DATE = '2003-03-20', M3MD = 0, "
                                        "M3DDATE = NULL where DanWeiBianHao = '0002'"));
        ledgers->execute(QStringLiteral("update ZNJ0002 set FaPiaoBianHao = '302', KaiPiaoRiQi = '2003-03-20', "
                                        "DaoZhangQingKuang = 0, DaoZhangRiQi = NULL"));
    }
}

} // namespace
