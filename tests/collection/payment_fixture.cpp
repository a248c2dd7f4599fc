/*
 * Sets up a program folder for payment tests, with May 2003 as the work month and the 2003 year
 * file in place, and drives two windows the way a user would. The collection window renumbers an
 * enterprise's invoice through its input box, and the single payment window pays an invoice found
 * by its number. Each helper notes the message count before it starts and asserts the count
 * afterwards, so an unexpected box fails the calling test. The base SetUp runs first, because the
 * session change and the year file need its folder.
 */
#include "tests/collection/payment_fixture.h"

#include "platform/ui/data_grid.h"
#include "platform/ui/dialogs.h"
#include "qelv/collection/frmDaoZhang.h"
#include "qelv/collection/frmWt.h"
#include "qelv/core/Module1.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "tests/fixtures/changed_session.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace collectionTests {

void PaymentTest::SetUp()
{
    fixtures::ProgramFolderTest::SetUp();
    Module1::changeSession([&](Session& s) { s.workMonth = QDate(2003, 5, 1); });
    billingControl::ensureYearFile(programData(), 2003);
}

void PaymentTest::renumberInCollectionWindow(const QString& enterprise, int month, const QString& newNumber)
{
    // Gives the enterprise an agreement number and an account in dw before the window opens, so
    // its row can be found when ListView1 is searched below.
    fixtures::exec(folder->data(QString::fromLatin1(dataFiles::enterprises)),
                   QStringLiteral("update dw set WeiTuoXieYiHao = 'XY', ZhangHao = '622' where DanWeiBianHao = '%1'")
                       .arg(enterprise));
    // The window reads its month from the session, which is switched here to the invoice's month
    // for as long as this object lives.
    const fixtures::ChangedSession workMonth([month](Session& s) { s.workMonth = QDate(2003, month, 1); });
    const auto before = ui::testing::shown().size();
    frmWt w;
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        if (w.ListView1->topLevelItem(i)->text(frmWt::Enterprise) == enterprise)
            row = w.ListView1->topLevelItem(i);
    ASSERT_NE(row, nullptr) << "the collection window lists " << enterprise.toStdString();
    w.ListView1->clearSelection();
    row->setSelected(true);
    // The input box is answered in advance. The xgfp button therefore raises exactly one counted
    // box, and the billing file must then hold the new number.
    ui::testing::answerInput(newNumber);
    w.Toolbar1_ButtonClick(QStringLiteral("xgfp"));
    ASSERT_EQ(ui::testing::shown().size(), before + 1) << "only the input box was shown";
    ASSERT_EQ(billing(enterprise, billingColumns::Month(month).invoiceNumber()), newNumber);
}

void PaymentTest::payInDaoZhang(const QString& number, const QDate& date)
{
    const auto before = ui::testing::shown().size();
    frmDaoZhang w;
    w.Text2->setText(number);
    w.Command1_Click();
    // The Paid and PaidOn cell buttons are fired through the grid's signal, and the calendar click
    // then registers the payment on that date.
    emit w.DataGrid1->buttonClick(frmDaoZhang::Paid);
    emit w.DataGrid1->buttonClick(frmDaoZhang::PaidOn);
    emit w.MonthView1->clicked(date);
    ASSERT_EQ(ui::testing::shown().size(), before) << "paid without a message";
}

} // namespace collectionTests
