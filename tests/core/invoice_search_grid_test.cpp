// The found invoices of the payment and the voiding windows: what a find shows, and which invoice a
// row then stands for, also after a find that failed.
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/recordset_model.h"
#include "qelv/core/invoice_search_grid.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "tests/fixtures/program_folder.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The fixture's SetUp stores two invoices for enterprise 0001 甲厂: March 2003 numbered 301 and
// February 2004 numbered 4201, and then clears the shown messages, so each test sees only its own.
class FoundInvoices : public fixtures::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        invoice(2003, QStringLiteral("0001"), QStringLiteral("甲厂"), 3, QStringLiteral("301"), QDate(2003, 3, 20));
        invoice(2004, QStringLiteral("0001"), QStringLiteral("甲厂"), 2, QStringLiteral("4201"), QDate(2004, 2, 20));
        ui::testing::clearShown();
    }

    // Makes the year's billing file, registers the enterprise in dw only when it is absent, so a
    // second invoice adds no duplicate, then ensures its KPKZK row and marks the month billed with
    // the number and date.
    void invoice(int year, const QString& enterprise, const QString& name, int month, const QString& number,
                 const QDate& date)
    {
        billingControl::ensureYearFile(programData(), year);
        db::Connection register_(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        if (register_.scalar(QStringLiteral("select 1 from dw where DanWeiBianHao = ?"), {enterprise}).isNull())
            register_.execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng) values (?, ?)"),
                              {enterprise, name});
        db::Connection billing(db::DataFile{dataFiles::billing(year)});
        billingControl::ensureRow(billing, enterprise);
        // The column names come from billingColumns::Month, so the update writes only the columns
        // of the given month.
        billing.execute(QStringLiteral("update KPKZK set %1 = 1, %2 = ?, %3 = ? where DanWeiBianHao = ?")
                            .arg(billingColumns::Month(month).billed(), billingColumns::Month(month).invoiceNumber(),
                                 billingColumns::Month(month).invoiceDate()),
                        {number, date, enterprise});
    }
};

} // namespace

TEST_F(FoundInvoices, ARowStandsForTheInvoiceOfTheFindThatShowedItEvenAfterOneThatFailed)
{
    QWidget window;
    QLineEdit year, number, name, month;
    auto* model = new ui::RecordsetModel(&window);
    // The grid starts on year 2003 and reads the four boxes; before any find it holds no rows.
    invoiceSearch::FoundGrid grid(&window, 2003, {&year, &number, &name, &month}, model);
    EXPECT_EQ(grid.rows(), nullptr);

    struct Step {
        const char* what;
        QString year, number, name, month;
        bool shown;
        QStringList messages;
        // The invoice of the first row afterwards: enterprise|month|number|date, and the year written to.
        QString invoice;
        int writtenYear;
    };
    // Trace: the first step finds the 2003 row; the second and third fail, so the row and the
    // written year stay those of the first step; the fourth moves to 2004; the fifth, with an
    // empty year box, is written to 2003 and shows month 7 with an empty number and date.
    const Step steps[] = {
        {"by number: the row, with its name and month in the boxes",
         "",
         "301",
         "",
         "",
         true,
         {},
         "0001|3|301|2003-03-20",
         2003},
        {"another year without a file",
         "2005",
         "4201",
         "",
         "",
         false,
         {"没有2005年的开票数据：文件 qelvkz2005.mdb 不存在。"},
         "0001|3|301|2003-03-20",
         2003},
        {"a refusal",
         "2004",
         "",
         "甲厂",
         "",
         false,
         {"按单位名称查询时，单位名称和排污费月份不能为空！"},
         "0001|3|301|2003-03-20",
         2003},
        {"by name and month in another year", "2004", "", "甲厂", "2", true, {}, "0001|2|4201|2004-02-20", 2004},
        {"a month without an invoice", "", "", "甲厂", "7", true, {}, "0001|7||", 2003},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ui::testing::clearShown();
        year.setText(s.year);
        number.setText(s.number);
        name.setText(s.name);
        month.setText(s.month);
        EXPECT_EQ(grid.find(), s.shown);
        EXPECT_EQ(ui::testing::shownTexts(), s.messages);
        ASSERT_NE(grid.rows(), nullptr);
        // Every find in these steps leaves exactly one row, also after a failed find, and the
        // model shows the same count.
        ASSERT_EQ(grid.rows()->recordCount(), 1);
        EXPECT_EQ(model->rowCount(), 1);
        const invoicePayment::Invoice invoice = grid.invoiceAt(0);
        EXPECT_EQ(QStringLiteral("%1|%2|%3|%4")
                      .arg(invoice.enterprise)
                      .arg(invoice.month)
                      .arg(invoice.number, invoice.invoiceDate.toString(Qt::ISODate)),
                  s.invoice);
        EXPECT_EQ(grid.year(), s.writtenYear);
    }
    // The boxes keep the name and month of the last step after the whole run.
    EXPECT_EQ(name.text(), QStringLiteral("甲厂"));
    EXPECT_EQ(month.text(), QStringLiteral("7"));
}
