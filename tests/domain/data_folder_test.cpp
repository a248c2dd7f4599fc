// Two program folders worked in one process, as a test or a conversion works them: the domain library
// finds its files through the folder it is given, never through the environment.
#include "platform/db/connection.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/invoice_payment.h"
#include "qelv/domain/invoice_search.h"
#include "tests/domain/recorded_invoices.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using dataFiles::Folder;
using fixtures::ProgramFolder;

const QDate march(2003, 3, 20);

class TwoFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = std::make_unique<ProgramFolder>();
        b = std::make_unique<ProgramFolder>();
        // The environment names a third folder with an empty data folder: a file looked for through it
        // is not found, and a file made through it stays there for the test to see.
        elsewhere = std::make_unique<ProgramFolder>(false);
    }
    void TearDown() override
    {
        EXPECT_EQ(QDir(elsewhere->data()).entryList(QDir::Files | QDir::Hidden), QStringList())
            << "the folder the environment names was used";
        elsewhere.reset();
        b.reset();
        a.reset();
    }

    // Runs `records` with the environment naming `folder`: the fixtures that write a test's records
    // find their files there.
    static void within(const ProgramFolder& folder, const std::function<void()>& records)
    {
        const QByteArray before = qgetenv("QELV_HOME");
        qputenv("QELV_HOME", folder.path().toUtf8());
        records();
        qputenv("QELV_HOME", before);
    }

    std::unique_ptr<ProgramFolder> a, b, elsewhere;
};

TEST_F(TwoFolders, YearFilesAreMadeAndFoundInTheFolderGiven)
{
    const Folder inA = a->dataFolder(), inB = b->dataFolder();
    EXPECT_TRUE(billingControl::ensureYearFile(inA, 2003));
    EXPECT_EQ(billingControl::yearFilesPresent(inA), QList<int>{2003});
    EXPECT_EQ(billingControl::yearFilesPresent(inB), QList<int>{});
    EXPECT_TRUE(billingControl::ensureYearFile(inB, 2003)) << "made again in the other folder";
    EXPECT_TRUE(billingControl::ensureYearFile(inB, 2004));
    EXPECT_FALSE(billingControl::ensureYearFile(inA, 2003));
    EXPECT_EQ(billingControl::yearFilesPresent(inA), QList<int>{2003});
    EXPECT_EQ(billingControl::yearFilesPresent(inB), (QList<int>{2003, 2004}));
}

TEST_F(TwoFolders, APaymentAndASearchInOneFolderLeaveTheOtherAlone)
{
    domainTests::RecordedInvoices records;
    within(*a, [&] {
        records.enterprise(QStringLiteral("001"), QStringLiteral("甲厂"));
        records.invoice(QStringLiteral("001"), 3, QStringLiteral("123"), march);
    });
    within(*b, [&] {
        records.enterprise(QStringLiteral("001"), QStringLiteral("乙厂"));
        records.invoice(QStringLiteral("001"), 3, QStringLiteral("456"), march);
    });
    const QString billingA = a->data(dataFiles::billing(2003));
    const QString ledgersA = a->data(QString::fromLatin1(dataFiles::lateFeeLedgers));
    const QByteArray billingBefore = fixtures::bytes(billingA), ledgersBefore = fixtures::bytes(ledgersA);
    const Folder inA = a->dataFolder(), inB = b->dataFolder();

    invoicePayment::Writer(inB, 2003).record({QStringLiteral("001"), 3, QStringLiteral("456"), march},
                                             {1, QDate(2003, 3, 25)});
    within(*b, [&] {
        EXPECT_EQ(records.billing(QStringLiteral("001"), QStringLiteral("M3MD")), QStringLiteral("1"));
        EXPECT_EQ(records.ledger(QStringLiteral("001"), QStringLiteral("456"), march), QStringLiteral("1|2003-03-25"));
    });
    // The invoice of B is not in A: a payment of it there is refused, and A's files are as they were.
    EXPECT_THROW(invoicePayment::Writer(inA, 2003).record({QStringLiteral("001"), 3, QStringLiteral("456"), march},
                                                          {1, QDate(2003, 3, 25)}),
                 invoicePayment::Stale);
    EXPECT_EQ(fixtures::bytes(billingA), billingBefore);
    EXPECT_EQ(fixtures::bytes(ledgersA), ledgersBefore);

    // Each folder's search finds its own invoice, under its own register's name, and not the other's.
    const auto foundInA = invoiceSearch::search(inA, 2003, QString(), QStringLiteral("123"), QString(), QString());
    EXPECT_TRUE(foundInA.refusal.isEmpty()) << foundInA.refusal.toStdString();
    EXPECT_EQ(foundInA.name.toString(), QStringLiteral("甲厂"));
    EXPECT_EQ(foundInA.billing->path(), billingA);
    const auto foundInB = invoiceSearch::search(inB, 2003, QString(), QStringLiteral("456"), QString(), QString());
    EXPECT_EQ(foundInB.name.toString(), QStringLiteral("乙厂"));
    EXPECT_EQ(invoiceSearch::search(inB, 2003, QString(), QStringLiteral("123"), QString(), QString()).refusal,
              QStringLiteral("没有找到该发票!"));
}

} // namespace
