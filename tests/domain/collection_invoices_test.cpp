// The invoices collection documents are made from: kept beside the documents, read back as written, and
// held against the billing row, which tells what has become of each since.
#include "platform/db/connection.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/collection_invoices.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/invoice_payment.h"
#include "tests/domain/recorded_invoices.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>
#include <functional>

using collectionInvoices::Invoice;

namespace {

// The invoice date used throughout this file, inside month 3 of 2003.
const QDate march(2003, 3, 5);

// The fixture makes the 2003 billing file with enterprise 001 and its month-3 invoice 123. now()
// opens a fresh connection on each call, so changes made through other connections are seen.
class CollectionInvoices : public fixtures::FolderTest, public domainTests::RecordedInvoices {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        billingControl::ensureYearFile(folder->dataFolder(), 2003);
        enterprise(QStringLiteral("001"), QStringLiteral("甲厂"));
        invoice(QStringLiteral("001"), 3, QStringLiteral("123"), march);
    }
    std::optional<Invoice> now()
    {
        db::Connection billing(db::DataFile{dataFiles::billing(2003)});
        return collectionInvoices::billed(billing, QStringLiteral("001"), 3);
    }
};

TEST_F(CollectionInvoices, TheBillingRowsInvoiceAsItStands)
{
    const auto read = now();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->enterprise, QStringLiteral("001"));
    EXPECT_EQ(read->number, QStringLiteral("123"));
    EXPECT_EQ(read->amount, convert::Currency::fromUnits(100 * 10000));
    EXPECT_EQ(read->date, march);
    EXPECT_FALSE(read->paid);
    // The change text is empty when the invoice read back is the same as the one it is compared
    // with.
    EXPECT_EQ(collectionInvoices::change(*read, read), QString());

    db::Connection billing(db::DataFile{dataFiles::billing(2003)});
    // An enterprise with no billing row gives an empty optional.
    EXPECT_FALSE(collectionInvoices::billed(billing, QStringLiteral("002"), 3));
    // A month the file lacks a column of is said, not read as empty.
    billing.execute(QStringLiteral("alter table KPKZK drop column M3DATE"));
    EXPECT_THROW(collectionInvoices::billed(billing, QStringLiteral("001"), 3), std::exception);
}

TEST_F(CollectionInvoices, AreKeptInTheirOwnTableAndReadBackAsWritten)
{
    const QString path = folder->data(dataFiles::monthCollections(march));
    ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::blankDatabase)), path));
    db::Connection print;
    print.openPath(path);
    // The month's collection file starts as a copy of the blank database, so read must cope with
    // the table not existing yet and return nothing.
    EXPECT_TRUE(collectionInvoices::read(print).isEmpty()) << "a file of before gets the table empty";
    // The second invoice has a tiny amount, a null date and is marked paid, so the round trip must
    // keep nulls and flags, and the checks below also require the rows to come back in the order
    // they were written.
    const Invoice first{QStringLiteral("001"), QStringLiteral("123"), convert::Currency::fromText("8970"), march,
                        false};
    const Invoice second{QStringLiteral("0A2"), QStringLiteral("124"), convert::Currency::fromText("0.07"), QDate(),
                         true};
    collectionInvoices::write(print, first);
    collectionInvoices::write(print, second);
    const QList<Invoice> back = collectionInvoices::read(print);
    ASSERT_EQ(back.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Invoice& written = i == 0 ? first : second;
        EXPECT_EQ(back[i].enterprise, written.enterprise);
        EXPECT_EQ(back[i].number, written.number);
        EXPECT_EQ(back[i].amount, written.amount);
        EXPECT_EQ(back[i].date, written.date);
        EXPECT_EQ(back[i].paid, written.paid);
        EXPECT_EQ(collectionInvoices::change(written, back[i]), QString());
    }
}

// A named change is applied to invoice 123 after it has been read, together with the message it
// should produce; an empty message means the invoice still counts as unchanged.
struct ChangeCase {
    const char* label;
    std::function<void()> change; // what happens to invoice 123 of 001 after it was read
    QString says; // empty: still the same invoice
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.label;
}

class InvoiceChanged : public CollectionInvoices, public ::testing::WithParamInterface<ChangeCase> { };

TEST_P(InvoiceChanged, IsToldFromTheBillingRow)
{
    // The invoice is read before the change and compared with a fresh read made after it, which
    // may find no row at all.
    const auto madeFrom = now();
    ASSERT_TRUE(madeFrom);
    GetParam().change();
    EXPECT_EQ(collectionInvoices::change(*madeFrom, now()), GetParam().says);
}

void billingExec(const char* sql)
{
    // A temporary RecordedInvoices is made only to get the billing file's path, so the SQL runs on
    // the file directly, bypassing the program's writers.
    fixtures::exec(domainTests::RecordedInvoices().billingFile(), QString::fromUtf8(sql));
}

// Changes to another month's columns must not count. Voiding, payment and renumbering go through
// invoicePayment::Writer. A new amount and a new date give the same message, and deleting the row
// gives the message for a missing enterprise.
INSTANTIATE_TEST_SUITE_P(
    Changes, InvoiceChanged,
    ::testing::Values(
        ChangeCase{"nothing", [] {}, QString()},
        ChangeCase{"another month's invoice", [] { billingExec("update KPKZK set M4P = '401', M4MD = 1"); }, QString()},
        ChangeCase{"voided",
                   [] {
                       invoicePayment::Writer(fixtures::dataFolder(), 2003)
                           .voidInvoice({QStringLiteral("001"), 3, QStringLiteral("123"), march});
                   },
                   QStringLiteral("发票 123 已经作废")},
        ChangeCase{"paid",
                   [] {
                       invoicePayment::Writer(fixtures::dataFolder(), 2003)
                           .record({QStringLiteral("001"), 3, QStringLiteral("123"), march}, {1, QDate(2003, 3, 20)});
                   },
                   QStringLiteral("发票 123 已经到账")},
        ChangeCase{"renumbered",
                   [] {
                       invoicePayment::Writer(fixtures::dataFolder(), 2003)
                           .renumber(QStringLiteral("001"), 3, QStringLiteral("123"), QStringLiteral("555"));
                   },
                   QStringLiteral("发票 123 的编号已改为 555")},
        ChangeCase{"printed again under the same number with another amount",
                   [] { billingExec("update KPKZK set M3M = 200"); },
                   QStringLiteral("发票 123 的金额或开票日期已经改变")},
        ChangeCase{"printed again under the same number on another day",
                   [] { billingExec("update KPKZK set M3DATE = '2003-03-06'"); },
                   QStringLiteral("发票 123 的金额或开票日期已经改变")},
        ChangeCase{"the enterprise's billing row gone", [] { billingExec("delete from KPKZK"); },
                   QStringLiteral("本年的开票记录中已没有这个单位")}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) {
        // Each character that is not a letter or digit becomes an underscore, because gtest
        // parameter names may hold only letters, digits and underscores. The cast to unsigned char
        // keeps isalnum defined for every byte.
        std::string name = info.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
