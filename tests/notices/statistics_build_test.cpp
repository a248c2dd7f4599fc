// The statistics build: tjktmp a copy of KPKZK completed from the register, the two month counts, the
// empty terms, the rows passed over, a build that fails half-way, and a year file without the tables.
#include "qelv/core/program_data.h"
#include "qelv/notices/statistics_tables.h"

#include "qelv/domain/billing_columns.h"
#include "platform/error/error.h"
#include "tests/fixtures/collected_errors.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/statistics_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using statistics::MonthCount;

// Runs the statistics build in two ways. `build` runs it directly over a fresh connection to the
// 2003 billing file and the fixture's register connection `dw`, so anything it throws fails the
// test. `buildFiles` runs it by year, as the windows do, and reports failure as a collected
// message and a false result.
class StatisticsBuild : public fixtures::StatisticsYear {
protected:
    void build(MonthCount count)
    {
        // This connection is separate from the fixture's `billing` connection and is closed when
        // `build` returns.
        auto yearFile = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(2003)});
        statistics::build(*yearFile, *dw, count);
    }
    // Reads one raw SQL value from the billing file by its path. This reaches what a recordset's
    // QVariant hides, such as the storage class `typeof` reports.
    QVariant probe(const QString& sql) { return fixtures::probe(folder->data(dataFiles::billing(2003)), sql); }
    // The build over the files, as the windows run it: what it throws goes to `errors`.
    static bool buildFiles(MonthCount count, fixtures::CollectedErrors& errors)
    {
        // Only exceptions derived from std::exception are turned into a message here; any other
        // kind still escapes to the test.
        try {
            statistics::BuildStatisticsTable(2003, count);
            return true;
        } catch (const std::exception& e) {
            // `platform::describe(e)` is the text that the tests below search for the file name or
            // the trigger's RAISE text.
            errors.sink()(platform::describe(e));
            return false;
        }
    }
};

// Each case empties KPKZK and the register, arranges its own rows, builds with its month count and
// compares the whole of tjktmp. A failure is labelled with the case's `what`.
TEST_F(StatisticsBuild, TheBuildAsATable)
{
    struct Case {
        const char* what;
        std::function<void(StatisticsBuild&)> arrange;
        MonthCount count;
        QStringList expected;
    };
    // A bill in month 3 marked billed once (M3 = 1) and covering three months (M3N = 3). The
    // Covered count gives 3 and the Billed count gives 1, so each count reads a different column.
    const auto threeMonths = [](StatisticsBuild& t) {
        t.enterprise("0001", "甲厂", "化工", "一中队");
        t.billingRow("0001", {{"M3", 1}, {"M3N", 3}});
    };
    // Every month's amount is first set to 0.1, and M12M then overwrites month 12's entry. The
    // expected 1235.66 is eleven times 0.1 plus 1234.56, and it must come out without a binary
    // rounding tail. M5N = 2 gives the Covered count of 2.
    const auto twelveAmounts = [](StatisticsBuild& t) {
        t.enterprise("0001", "甲厂", "化工", "一中队");
        std::map<QString, QVariant> amounts;
        // The map key is the column name that `billingColumns::Month(m).invoiceAmount()` returns.
        // A later insert under the same key, as on the next lines, replaces the value.
        for (int m = 1; m <= 12; ++m)
            amounts[billingColumns::Month(m).invoiceAmount()] = 0.1;
        amounts["M12M"] = 1234.56;
        amounts["M5"] = 1;
        amounts["M5N"] = 2;
        t.billingRow("0001", amounts);
    };
    const Case cases[] = {
        {"a bill in month 3 covering three months: the months covered",
         threeMonths,
         MonthCount::Covered,
         {"0001|甲厂|化工|一中队|0|3"}},
        {"the same bill for the payment report: the months billed",
         threeMonths,
         MonthCount::Billed,
         {"0001|甲厂|化工|一中队|0|1"}},
        {"twelve amounts summed into JinE, exactly",
         twelveAmounts,
         MonthCount::Covered,
         {"0001|甲厂|化工|一中队|1235.66|2"}},
        {"a Null amount leaves JinE empty; the month count is formed all the same",
         [](StatisticsBuild& t) {
             // The Null in M7M makes the whole JinE sum Null, even though M2M holds 50. SumMonth
             // is still 1, taken from M2N.
             t.enterprise("0001", "甲厂", "化工", "一中队");
             t.billingRow("0001", {{"M7M", QVariant()}, {"M2M", 50}, {"M2", 1}, {"M2N", 1}});
         },
         MonthCount::Covered,
         {"0001|甲厂|化工|一中队|-|1"}},
        {"a Null month count leaves SumMonth empty; JinE is formed all the same",
         [](StatisticsBuild& t) {
             // Here the Null is in M4N instead. SumMonth becomes Null while JinE is still 80.
             t.enterprise("0001", "甲厂", "化工", "一中队");
             t.billingRow("0001", {{"M4N", QVariant()}, {"M4M", 80}});
         },
         MonthCount::Covered,
         {"0001|甲厂|化工|一中队|80|-"}},
        {"a Null squad or industry: the row is passed over, all five columns empty",
         [](StatisticsBuild& t) {
             // A Null industry (0002) or a Null squad (0001) leaves the row exactly as copied from
             // KPKZK. A Null name alone (0003) does not: that row is completed, and its name comes
             // out as empty text, not Null.
             t.enterprise("0001", "甲厂", "化工", QVariant());
             t.enterprise("0002", "乙厂", QVariant(), "二中队");
             t.enterprise("0003", QVariant(), "冶金", "二中队");
             for (const char* n : {"0001", "0002", "0003"})
                 t.billingRow(n, {{"M1M", 10}, {"M1", 1}, {"M1N", 1}});
         },
         MonthCount::Covered,
         {"0001|-|-|-|-|-", "0002|-|-|-|-|-", "0003||冶金|二中队|10|1"}},
        {"an empty register: a plain copy of KPKZK",
         [](StatisticsBuild& t) {
             // No enterprise is in the register, so each row stays a bare copy. The rows keep
             // KPKZK's insertion order, 0002 before 0001.
             t.billingRow("0002", {{"M1M", 10}});
             t.billingRow("0001");
         },
         MonthCount::Covered,
         {"0002|-|-|-|-|-", "0001|-|-|-|-|-"}},
        {"an empty KPKZK: tjktmp ends empty",
         [](StatisticsBuild& t) { t.enterprise("0001", "甲厂", "化工", "一中队"); },
         MonthCount::Covered,
         {}},
        {"a number of the register without a billing row changes nothing; the next one is completed",
         [](StatisticsBuild& t) {
             // 0001 has no billing row and adds nothing to tjktmp. 0002 is still completed, with
             // SumMonth 0 from its default month columns.
             t.enterprise("0001", "甲厂", "化工", "一中队");
             t.enterprise("0002", "乙厂", "冶金", "二中队");
             t.billingRow("0002", {{"M1M", 5}});
         },
         MonthCount::Covered,
         {"0002|乙厂|冶金|二中队|5|0"}},
        {"values as they are stored: a quote, blanks, numbers compared without regard to case",
         [](StatisticsBuild& t) {
             // The register's 'a01' matches the billing row's 'A01'. tjktmp keeps the billing
             // row's spelling, and the quote and the leading and trailing blanks stay as stored.
             t.enterprise("a01", "甲'厂 ", " 化工", "一中队");
             t.billingRow("A01");
         },
         MonthCount::Covered,
         {"A01|甲'厂 | 化工|一中队|0|0"}},
        {"two billing rows of one number: each row sums its own terms",
         [](StatisticsBuild& t) {
             // Both rows of 0001 are completed from the one register entry. Under Billed, the
             // first row has no M1 and counts 0, while the second has M1 = 1 and counts 1.
             t.enterprise("0001", "甲厂", "化工", "一中队");
             t.billingRow("0001", {{"M1M", 10}});
             t.billingRow("0001", {{"M1M", 20}, {"M1", 1}});
         },
         MonthCount::Billed,
         {"0001|甲厂|化工|一中队|10|0", "0001|甲厂|化工|一中队|20|1"}},
    };
    // Only the source tables are emptied between cases, never tjktmp. Each build must therefore
    // replace tjktmp itself; the empty-KPKZK case would otherwise show the previous case's row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        billing->execute("delete from KPKZK");
        dw->execute("delete from dw");
        c.arrange(*this);
        build(c.count);
        EXPECT_EQ(statisticsRows(), c.expected);
    }
}

// tjktmp must carry every KPKZK column under its own name and in KPKZK's order, followed by JinE
// and SumMonth.
TEST_F(StatisticsBuild, EveryColumnOfKPKZKIsCopiedByName)
{
    // Sets a sample of month 3's columns of each kind (flags, texts, amounts, dates) plus
    // M12DDATE, the column whose presence is checked below.
    enterprise("0001", "甲厂", "化工", "一中队");
    billingRow("0001",
               {{"M3", 1},
                {"M3N", 2},
                {"M3B", "一季度"},
                {"M3P", "1001"},
                {"M3M", 12.5},
                {"M3CM", "壹拾贰元伍角"},
                {"M3DATE", QDate(2003, 3, 20)},
                {"M3MBZJ", 0.5},
                {"M3MD", 1},
                {"M3DDATE", QDate(2003, 4, 1)},
                {"M12DDATE", QDate(2003, 12, 31)}});
    // A row of the build before goes.
    billing->execute("insert into tjktmp (DanWeiBianHao) values ('9999')");
    // The stale '9999' row inserted before this build must be gone afterwards, hence the count of
    // exactly 1.
    build(MonthCount::Covered);
    auto rs = billing->openRecordset("select * from tjktmp", {}, db::LockType::ReadOnly);
    ASSERT_EQ(rs->recordCount(), 1);
    // KPKZK's columns as the billing file holds them, in their order, then the build's own.
    QStringList kpkzk;
    // Column names are read from the billing file's own table definition, in order, not from a
    // list kept in the test.
    for (const db::ColumnDef& c : billing->columns(QStringLiteral("KPKZK")))
        kpkzk << c.name;
    // Guards the prefix comparison below: the list read must reach month 12's columns, so a short
    // list cannot pass unnoticed.
    ASSERT_TRUE(kpkzk.contains(QStringLiteral("M12DDATE")));
    EXPECT_EQ(rs->fieldNames().mid(0, kpkzk.size()), kpkzk);
    QStringList got;
    // Dates read back as ISO text. JinE is 12.5 because M3M is the only amount set, and the other
    // amounts' defaults add nothing. SumMonth is 2, from M3N.
    for (const char* c : {"M3", "M3N", "M3B", "M3P", "M3M", "M3CM", "M3DATE", "M3MBZJ", "M3MD", "M3DDATE", "M12DDATE",
                          "JinE", "SumMonth"})
        got << rs->value(QString::fromLatin1(c)).toString();
    EXPECT_EQ(got,
              (QStringList{"1", "2", "一季度", "1001", "12.5", "壹拾贰元伍角", "2003-03-20", "0.5", "1", "2003-04-01",
                           "2003-12-31", "12.5", "2"}));
    // The amount is stored in the currency's steps, not as a sum of doubles.
    EXPECT_EQ(probe("select typeof(JinE) from tjktmp").toString(), QStringLiteral("real"));
    // Adds 0.1 and 0.2 to the one KPKZK row. The next check uses SQL `=`, so the stored JinE must
    // equal the literal 12.8 with no rounding difference.
    billing->execute("update KPKZK set M1M = 0.1, M2M = 0.2");
    build(MonthCount::Covered);
    EXPECT_EQ(probe("select JinE = 12.8 from tjktmp").toInt(), 1);
}

// A build whose update of one tjktmp row is refused must leave tjktmp as the earlier build left
// it. That includes the rows this build had already copied or completed.
TEST_F(StatisticsBuild, ABuildThatFailsHalfWayLeavesThePreviousBuild)
{
    for (const char* n : {"0001", "0002", "0003"}) {
        enterprise(n, QStringLiteral("厂") + n, "化工", "一中队");
        billingRow(n, {{"M1M", 10}});
    }
    // Snapshot of a complete build: three rows, each 10.
    build(MonthCount::Covered);
    const QStringList complete = statisticsRows();
    ASSERT_EQ(complete.size(), 3);

    // The next build: a new row, new names, and the file refusing the third enterprise's update.
    billingRow("0004", {{"M1M", 40}});
    // Renames every enterprise, so a build that got through would show '新名' in every completed
    // row.
    dw->execute("update dw set DanWeiQuangCheng = '新名'");
    // The trigger aborts any update of tjktmp's 0003 row, which shows the build completes rows by
    // updating tjktmp. The copy of 0004 and the updates of 0001 and 0002 must all be undone with
    // it.
    fixtures::exec(folder->data(dataFiles::billing(2003)),
                   "CREATE TRIGGER refuse BEFORE UPDATE ON tjktmp WHEN new.DanWeiBianHao = '0003' "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    fixtures::CollectedErrors errors;
    // The failure comes back through `buildFiles` as false plus one message, not as an exception.
    EXPECT_FALSE(buildFiles(MonthCount::Billed, errors));
    ASSERT_EQ(errors.list().size(), 1);
    EXPECT_TRUE(errors.list()[0].contains("refused by the test")) << errors.list()[0].toStdString();
    EXPECT_EQ(statisticsRows(), complete);

    // With the trigger dropped, the same build succeeds. The errors list is reused, and its
    // earlier message does not matter here.
    fixtures::exec(folder->data(dataFiles::billing(2003)), "DROP TRIGGER refuse");
    EXPECT_TRUE(buildFiles(MonthCount::Billed, errors));
    // All three names now read '新名'. 0004 has no register entry and stays empty. SumMonth is 0
    // under Billed because no M1 flag is set.
    EXPECT_EQ(statisticsRows(),
              (QStringList{"0001|新名|化工|一中队|10|0", "0002|新名|化工|一中队|10|0", "0003|新名|化工|一中队|10|0",
                           "0004|-|-|-|-|-"}));
}

// Each missing file is reported by its own file name. Errors accumulate in one list, so the second
// message sits at index 1.
TEST_F(StatisticsBuild, AMissingFileIsReported)
{
    // The fixture's connection is released before the year file is removed.
    billing.reset();
    QFile::remove(folder->data(dataFiles::billing(2003)));
    fixtures::CollectedErrors errors;
    EXPECT_FALSE(buildFiles(MonthCount::Covered, errors));
    ASSERT_EQ(errors.list().size(), 1);
    EXPECT_TRUE(errors.list()[0].contains("qelvkz2003.mdb")) << errors.list()[0].toStdString();

    // The year file is restored so that only the register file is missing on the second attempt.
    billingControl::ensureYearFile(programData(), 2003);
    QFile::remove(folder->data(dataFiles::enterprises));
    EXPECT_FALSE(buildFiles(MonthCount::Covered, errors));
    ASSERT_EQ(errors.list().size(), 2);
    EXPECT_TRUE(errors.list()[1].contains("qelvdw.mdb")) << errors.list()[1].toStdString();
}

// A year file holding KPKZK alone at user_version 1 must gain tjktmp and tjk. Their layouts must
// match the shipped template's, column by column.
TEST_F(StatisticsBuild, AYearFileWithoutTheStatisticsTablesGetsThem)
{
    // A year file copied from the template of before: KPKZK alone, in the first layout.
    fixtures::exec(folder->data(dataFiles::billing(2003)), "DROP TABLE tjktmp; DROP TABLE tjk; PRAGMA user_version = 1");
    enterprise("0001", "甲厂", "化工", "一中队");
    billingRow("0001", {{"M2M", 7.25}});
    // The tables are added and then filled in the same call.
    EXPECT_NO_THROW(statistics::BuildStatisticsTable(2003, MonthCount::Covered));
    EXPECT_EQ(statisticsRows(), QStringList{"0001|甲厂|化工|一中队|7.25|0"});
    // tjk is created but left empty; this build fills only tjktmp.
    EXPECT_EQ(statisticsRows("tjk"), QStringList{});
    db::Connection shipped(db::DataFile{QString::fromLatin1(dataFiles::billingTemplate)});
    // Compares, in order, each column's name, type and size against the template. A column added
    // in the wrong place fails here even when the names agree.
    for (const char* table : {"tjktmp", "tjk"}) {
        const QList<db::ColumnDef> made = billing->columns(QString::fromLatin1(table));
        const QList<db::ColumnDef> template_ = shipped.columns(QString::fromLatin1(table));
        ASSERT_EQ(made.size(), template_.size()) << table;
        for (qsizetype i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].name, template_[i].name);
            EXPECT_EQ(made[i].type, template_[i].type) << made[i].name.toStdString();
            EXPECT_EQ(made[i].size, template_[i].size) << made[i].name.toStdString();
        }
    }
}

} // namespace
