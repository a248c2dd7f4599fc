#pragma once
// A program folder with invoices recorded as invoice printing leaves them (see recorded_invoices.h),
// May 2003 as the operating month, and the windows that change them.
#include "tests/domain/recorded_invoices.h"
#include "tests/fixtures/program_folder.h"

#include <QDate>
#include <QString>

namespace collectionTests {

class PaymentTest : public fixtures::ProgramFolderTest, public domainTests::RecordedInvoices {
public:
    // Gives the enterprise's invoice of the month a new number through the collection window (修改发票),
    // as a second window or a second copy of the program does while another window shows the invoice.
    void renumberInCollectionWindow(const QString& enterprise, int month, const QString& newNumber);
    // Pays the invoice numbered `number` on `date` through the single registration window (到账).
    void payInDaoZhang(const QString& number, const QDate& date);

protected:
    void SetUp() override;
};

} // namespace collectionTests
