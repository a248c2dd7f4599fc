/*
 * Checks the catalogue of data-file names against fixed expectations. A month's date gives that
 * month's five file names, and its year gives the billing file. The startup compaction list is
 * built from those same catalogue names, in a fixed order. `kindOf` sorts a name into its kind
 * whatever its letter case, and gives no kind to names outside the patterns. The shipped list has
 * to match the comma-separated list the build passes in `QELV_SHIPPED_DB_LIST`.
 */
#include "qelv/domain/data_files.h"

#include <gtest/gtest.h>

namespace {

// One month's date with the exact names expected for its five monthly files and its year's billing
// file.
struct MonthCase {
    QDate month;
    const char* data;
    const char* feeList;
    const char* notices;
    const char* invoices;
    const char* collections;
    const char* billing;
};

class MonthFiles : public ::testing::TestWithParam<MonthCase> { };

// The month goes unpadded into every name: 2004-01-31 gives "2004_1", while 2003-12-01 gives
// "2003_12".
TEST_P(MonthFiles, NameTheMonthWithoutLeadingZero)
{
    const MonthCase& c = GetParam();
    EXPECT_EQ(dataFiles::monthData(c.month), QString::fromLatin1(c.data));
    EXPECT_EQ(dataFiles::monthFeeList(c.month), QString::fromLatin1(c.feeList));
    EXPECT_EQ(dataFiles::monthNotices(c.month), QString::fromLatin1(c.notices));
    EXPECT_EQ(dataFiles::monthInvoices(c.month), QString::fromLatin1(c.invoices));
    EXPECT_EQ(dataFiles::monthCollections(c.month), QString::fromLatin1(c.collections));
    EXPECT_EQ(dataFiles::billing(c.month.year()), QString::fromLatin1(c.billing));
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthFiles,
    ::testing::Values(
        MonthCase{QDate(2004, 1, 31), "qelvdata2004_1.mdb", "qelvdataPrint2004_1.mdb", "qelvtzPrint2004_1.mdb",
                  "qelvfpPrint2004_1.mdb", "qelvwtPrint2004_1.mdb", "qelvkz2004.mdb"},
        MonthCase{QDate(2003, 12, 1), "qelvdata2003_12.mdb", "qelvdataPrint2003_12.mdb", "qelvtzPrint2003_12.mdb",
                  "qelvfpPrint2003_12.mdb", "qelvwtPrint2003_12.mdb", "qelvkz2003.mdb"},
        // Only year and month count: the last day of a leap February names the same files as its first.
        MonthCase{QDate(2004, 2, 29), "qelvdata2004_2.mdb", "qelvdataPrint2004_2.mdb", "qelvtzPrint2004_2.mdb",
                  "qelvfpPrint2004_2.mdb", "qelvwtPrint2004_2.mdb", "qelvkz2004.mdb"}));

TEST(DataFiles, TheStartupCompactionTakesItsNamesFromTheCatalogue)
{
    // A leap-day date, so the month's names come out the same as they would for the 1st.
    const QDate month(2004, 2, 29);
    // The comparison is of whole lists, so order matters: fixed names first, then the month's
    // files (collections before invoices), then the year's billing file.
    EXPECT_EQ(
        dataFiles::compactedAtStartup(month),
        QStringList({dataFiles::enterprises, dataFiles::pollutants, dataFiles::lateFeeLedgers,
                     dataFiles::monthData(month), dataFiles::monthFeeList(month), dataFiles::monthNotices(month),
                     dataFiles::monthCollections(month), dataFiles::monthInvoices(month), dataFiles::billing(2004)}));
}

TEST(DataFiles, AFileIsOfTheKindItsNameTellsWhateverItsLetterCase)
{
    using dataFiles::Kind;
    // std::nullopt marks a name that must be of no kind.
    const std::pair<const char*, std::optional<Kind>> names[] = {
        {"qelvSetUp.mdb", Kind::SetUp},
        {"QELVDW.MDB", Kind::Enterprises},
        {"qelvkz2003.mdb", Kind::Billing},
        {"QELVKZTMP.MDB", Kind::Billing},
        {"qelvdata2003_5.mdb", Kind::DischargeData},
        {"qelvdwwrwtmp.mdb", Kind::DischargeData},
        {"qelvdataPrint2003_12.mdb", Kind::FeeList},
        {"QelvDataPrint.mdb", Kind::FeeList},
        {"qelvfpPrint2004_1.mdb", Kind::InvoicePrint},
        {"qelvtzPrint2004_1.mdb", Kind::NoticePrint},
        {"qelvtztmp.mdb", Kind::NoticePrint},
        {"qelvwtPrint2004_1.mdb", Kind::CollectionPrint},
        // Transient files, copies kept aside and names that only look alike are of no kind.
        {"qelvfpNew.mdb", std::nullopt},
        {"qelvwtOld.mdb", std::nullopt},
        {"qelvbbk.mdb", std::nullopt},
        {"qelvdwwrwnew.mdb", std::nullopt},
        {"qelvkz.mdb", std::nullopt},
        {"qelvkz2003.mdb.kept", std::nullopt},
        {"qelvdata2003.mdb", std::nullopt},
        {"qelvfpPrint2003_5_1.mdb", std::nullopt},
        {"qelvkz20a3.mdb", std::nullopt},
    };
    for (const auto& [name, kind] : names)
        EXPECT_EQ(dataFiles::kindOf(QString::fromLatin1(name)), kind) << name;
}

TEST(DataFiles, TheShippedListIsTheOneTheBuildMakes)
{
    // Skipping empty parts means a trailing comma in the build's list adds no empty name.
    QStringList built = QString::fromLatin1(QELV_SHIPPED_DB_LIST).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList catalogue = dataFiles::shipped();
    // Both lists are sorted, so order does not count, but a duplicate in either one still fails.
    built.sort();
    catalogue.sort();
    EXPECT_EQ(catalogue, built);
}

} // namespace
