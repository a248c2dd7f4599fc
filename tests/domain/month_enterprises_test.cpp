// The enterprises the run windows list for the month: the register matched to the billing rows by one
// rule, the NOCASE of the files, whichever order a window lists them in.
#include "platform/db/connection.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/month_enterprises.h"
#include "tests/fixtures/program_folder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

struct ListCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> register_; // number, full name, in stored order
    std::vector<std::pair<const char*, const char*>> billed; // number, M5P, in stored order
    QStringList byBilling; // "number|name|M5P" of each listed enterprise
    QStringList byNumber;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class MonthEnterprises : public fixtures::FolderTest, public ::testing::WithParamInterface<ListCase> { };

QStringList listed(db::Connection& dw, db::Connection& billing, monthEnterprises::Order order)
{
    QStringList out;
    const monthEnterprises::Query query{
        .billingColumns = {QStringLiteral("M5P")}, .billingCondition = QStringLiteral("M5 = ?"), .billingValues = {1}};
    for (const monthEnterprises::Enterprise& e : monthEnterprises::list(dw, billing, query, order))
        out << QStringList{e.number, e.name, e.billed.value(0).toString()}.join('|');
    return out;
}

TEST_P(MonthEnterprises, MatchTheRegisterToTheBillingRowsAsTheFilesCompareNumbers)
{
    const ListCase& c = GetParam();
    billingControl::ensureYearFile(folder->dataFolder(), 2003);
    db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    db::Connection billing(db::DataFile{dataFiles::billing(2003)});
    for (const auto& [number, name] : c.register_)
        dw.execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng) values (?, ?)"),
                   {QString::fromUtf8(number), QString::fromUtf8(name)});
    for (const auto& [number, invoice] : c.billed)
        billing.execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5, M5P) values (?, 1, ?)"),
                        {QString::fromUtf8(number), QString::fromUtf8(invoice)});
    // A row not billed in the month never counts.
    billing.execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5, M5P) values ('B02', 0, '9')"));

    EXPECT_EQ(listed(dw, billing, monthEnterprises::Order::Billing), c.byBilling);
    EXPECT_EQ(listed(dw, billing, monthEnterprises::Order::Number), c.byNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonthEnterprises,
    ::testing::Values(
        // Full-width letters are letters NOCASE leaves as they are: two enterprises, each with its own row.
        ListCase{"FullWidthLettersAreTwoEnterprises",
                 {{"Ａ01", "甲厂"}, {"ａ01", "乙厂"}, {"B02", "丙厂"}},
                 {{"ａ01", "2"}, {"Ａ01", "1"}},
                 {"ａ01|乙厂|2", "Ａ01|甲厂|1"},
                 {"Ａ01|甲厂|1", "ａ01|乙厂|2"}},
        // A to Z are a to z: the billing row "a01" is the register's "A01", listed as the register spells it.
        ListCase{"AsciiLettersAreOneEnterprise", {{"A01", "丙厂"}}, {{"a01", "3"}}, {"A01|丙厂|3"}, {"A01|丙厂|3"}},
        // Two billing rows of one enterprise: listed once, with the first.
        ListCase{"OneEnterpriseIsListedOnce",
                 {{"A01", "丙厂"}, {"B01", "丁厂"}},
                 {{"b01", "5"}, {"a01", "3"}, {"A01", "4"}},
                 {"B01|丁厂|5", "A01|丙厂|3"},
                 {"A01|丙厂|3", "B01|丁厂|5"}},
        ListCase{"ABillingRowTheRegisterLacksIsLeftOut", {{"A01", "丙厂"}}, {{"Ａ01", "7"}, {"C01", "8"}}, {}, {}},
        ListCase{"NothingBilledListsNothing", {{"A01", "丙厂"}}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// Each side keeps only the rows its condition keeps: a register row left out is no enterprise, even when
// a row of the same number in another spelling passed.
TEST_F(MonthEnterprises, EachSideIsNarrowedByItsOwnCondition)
{
    billingControl::ensureYearFile(folder->dataFolder(), 2003);
    db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    db::Connection billing(db::DataFile{dataFiles::billing(2003)});
    dw.execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng, ZhangHao) values "
                              "('Ａ01', '甲厂', '622'), ('ａ01', '乙厂', NULL), ('A01', '丙厂', '623')"));
    billing.execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, M5P, M5M) values "
                                   "('ａ01', '1', 10), ('Ａ01', '2', 20), ('a01', '3', 0), ('A01', '4', 40)"));
    const monthEnterprises::Query query{.registerCondition = QStringLiteral("ZhangHao is not null"),
                                        .billingColumns = {QStringLiteral("M5P"), QStringLiteral("M5M")},
                                        .billingCondition = QStringLiteral("M5M <> 0")};
    QStringList out;
    for (const monthEnterprises::Enterprise& e :
         monthEnterprises::list(dw, billing, query, monthEnterprises::Order::Number))
        out << QStringList{e.number, e.name, e.billed.value(0).toString(), e.billed.value(1).toString()}.join('|');
    EXPECT_EQ(out, (QStringList{"A01|丙厂|4|40", "Ａ01|甲厂|2|20"}));
}

} // namespace
