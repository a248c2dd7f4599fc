/*
 * Tests the pollutant detail sheet. notices::PollutantDetail::build reads an enterprise's
 * assignments from dw and each assignment's discharge table in the month database. It inserts rows
 * into WuRanWuMingXi in the notices database and reports failures through a callback. The record
 * helper makes an assignment and, unless told not to, its table holding the given values. build
 * wraps the call and fails the test on any error unless a list is passed to collect them. The last
 * tests run whole notice generation and check which enterprises get sheets.
 */
#include "qelv/assessment/discharge_tables.h"
#include "qelv/notices/pollutant_detail.h"
#include "tests/notices/notice_fixture.h"

#include <gtest/gtest.h>

namespace {

class Detail : public fixtures::NoticeMonth {
protected:
    // An assignment whose month record has the columns given, with their values (null: Null).
    void record(const QString& number, const QString& pollutant, const QString& name, int outlet,
                const QStringList& columns, const QVariantList& values, bool withTable = true)
    {
        // The assignment row has its type 1 and class 废水 fixed; only the outlet varies.
        dw->execute(QStringLiteral("insert into dwwrw (DanWeiBianHao, WuRanWuBianHao, WuRanWuMingCheng, LeiXing, "
                                   "PaiWuKou, FenLei) values (?, ?, ?, 1, ?, '废水')"),
                    {number, pollutant, name, outlet});
        // With withTable false the assignment has no discharge table, the case that makes build
        // fail.
        if (!withTable)
            return;
        // Named from number, pollutant and outlet. For 1001, W2 and outlet 1 the name is
        // WRW1001W21, as the failure test shows.
        const QString table = discharge::tableName({number, pollutant, QString::number(outlet)});
        discharge::createTable(*month, table, columns);
        QStringList sets;
        for (const QString& c : columns)
            sets << db::quoteIdentifier(c) + QStringLiteral(" = ?");
        // The UPDATE has no WHERE, so every row of the new table takes the values, matched to the
        // columns in order.
        month->execute(QStringLiteral("update %1 set %2").arg(db::quoteIdentifier(table), sets.join(u',')), values);
    }

    // Returns build's count of rows for the number; errors go to the list when one is given,
    // otherwise each one fails the test.
    int build(const QString& number, QStringList* errors = nullptr)
    {
        notices::PollutantDetail detail(*dw, *month, *notices, *billing, session.workMonth);
        return detail.build(number, [errors](const QString& e) {
            if (errors)
                *errors << e;
            else
                ADD_FAILURE() << e.toStdString();
        });
    }

    static QVariant money(const char* text) { return amount(text); }
};

TEST_F(Detail, FiguresAreJoinedAndEndInABlankAndThePeriod)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    record(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("COD"), 1,
           {QStringLiteral("A"), QStringLiteral("B")}, {money("12.5"), money("0")});
    // 1002 is added with a trailing R, which shows as " (R)" after the blank.
    enterprise(QStringLiteral("1002"), QStringLiteral("乙厂"), QVariant(), true, 1, QStringLiteral("R"));
    record(QStringLiteral("1002"), QStringLiteral("W1"), QStringLiteral("COD"), 1,
           {QStringLiteral("A"), QStringLiteral("B")}, {money("3"), money("0.5")});
    EXPECT_EQ(build(QStringLiteral("1001")), 1);
    EXPECT_EQ(build(QStringLiteral("1002")), 1);
    // Each figure is written name:value, joined by commas, zeros kept, with a blank at the end:
    // 12.5 prints as 12.5 and 0 as 0.
    EXPECT_EQ(detailRows(QStringLiteral("1001")), QStringList{QStringLiteral("1|COD|A:12.5,B:0 ")});
    EXPECT_EQ(detailRows(QStringLiteral("1002")), QStringList{QStringLiteral("1|COD|A:3,B:0.5 (R)")});
}

TEST_F(Detail, CorrectionsEquivalentsAndStandardsAreLeftOut)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    // Q and c are kept; COD当量, x修正Y and 排放标准 are dropped, since each contains 当量, 修正 or 标准.
    record(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("COD"), 1,
           {QStringLiteral("Q"), QStringLiteral("COD当量"), QStringLiteral("x修正Y"), QStringLiteral("排放标准"),
            QStringLiteral("c")},
           {money("2"), money("1"), money("1"), money("1"), money("7.25")});
    // Every column left out: the text is the blank alone.
    record(QStringLiteral("1001"), QStringLiteral("W2"), QStringLiteral("SO2"), 1,
           {QStringLiteral("当量"), QStringLiteral("标准")}, {money("1"), money("0")});
    EXPECT_EQ(build(QStringLiteral("1001")), 2);
    EXPECT_EQ(detailRows(QStringLiteral("1001")),
              (QStringList{QStringLiteral("1|COD|Q:2,c:7.25 "), QStringLiteral("1|SO2| ")}));
}

TEST_F(Detail, ARecordZeroInItsFirstTwoColumnsGivesNoRow)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    record(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, abc,
           {money("0"), money("0"), money("5")});
    // 0 then Null gives no row, the same as 0 then 0.
    record(QStringLiteral("1001"), QStringLiteral("W2"), QStringLiteral("乙"), 1, abc,
           {money("0"), QVariant(), money("5")});
    // Null then 1 gives no row either.
    record(QStringLiteral("1001"), QStringLiteral("W3"), QStringLiteral("丙"), 1, abc,
           {QVariant(), money("1"), money("5")});
    // One pollutant at two outlets: two rows.
    record(QStringLiteral("1001"), QStringLiteral("W4"), QStringLiteral("丁"), 1, abc,
           {money("0"), money("1"), QVariant()});
    record(QStringLiteral("1001"), QStringLiteral("W4"), QStringLiteral("丁"), 2, abc,
           {money("4"), money("0"), money("0")});
    // Only the two W4 records give rows, one per outlet, each led by its outlet number. A Null
    // figure prints as nothing after its colon.
    EXPECT_EQ(build(QStringLiteral("1001")), 2);
    EXPECT_EQ(detailRows(QStringLiteral("1001")),
              (QStringList{QStringLiteral("1|丁|A:0,B:1,C: "), QStringLiteral("2|丁|A:4,B:0,C:0 ")}));
}

// An empty number, an unknown one and an enterprise without assignments each return 0 with no
// error, since any error here fails the test.
TEST_F(Detail, UnknownEnterprisesAndNoAssignmentsGiveNothingQuietly)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    EXPECT_EQ(build(QString()), 0);
    EXPECT_EQ(build(QStringLiteral("9999")), 0);
    EXPECT_EQ(build(QStringLiteral("1001")), 0);
    EXPECT_EQ(noticeCount("WuRanWuMingXi"), 0);
}

TEST_F(Detail, AFailureEndsTheEnterpriseWithItsMessageAndKeepsItsRows)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    record(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, {QStringLiteral("A")}, {money("1")});
    record(QStringLiteral("1001"), QStringLiteral("W2"), QStringLiteral("乙"), 1, {QStringLiteral("A")}, {}, false);
    record(QStringLiteral("1001"), QStringLiteral("W3"), QStringLiteral("丙"), 1, {QStringLiteral("A")}, {money("1")});
    QStringList errors;
    // W2 has no table, so build stops there with a single error naming WRW1001W21; W1's row stays
    // and W3 is never reached.
    EXPECT_EQ(build(QStringLiteral("1001"), &errors), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("WRW1001W21"))) << errors[0].toStdString();
    EXPECT_EQ(detailRows(QStringLiteral("1001")), QStringList{QStringLiteral("1|甲|A:1 ")});
}

TEST_F(Detail, TheRunWritesEveryProcessedEnterprisesRows)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    record(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, {QStringLiteral("A")}, {money("1")});
    enterprise(QStringLiteral("1002"), QStringLiteral("乙厂"));
    record(QStringLiteral("1002"), QStringLiteral("W1"), QStringLiteral("甲"), 1, {QStringLiteral("A")}, {money("2")});
    // The first run covers both enterprises. The second passes true and {1}: afterwards 1001 has
    // no rows and 1002 has one, not two.
    generateNotices({QStringLiteral("1001"), QStringLiteral("1002")});
    // A second run replaces the rows rather than adding to them.
    generateNotices({QStringLiteral("1001"), QStringLiteral("1002")}, true, {1});
    EXPECT_TRUE(detailRows(QStringLiteral("1001")).isEmpty());
    EXPECT_EQ(detailRows(QStringLiteral("1002")), QStringList{QStringLiteral("1|甲|A:2 ")});
}

// The run builds the detail sheet of each enterprise it processes, and of no other: with the first and
// the third row ticked, the second enterprise gets none.
TEST_F(Detail, TheRunBuildsTheSheetOfEachProcessedRowOnly)
{
    for (const char* number : {"1001", "1002", "1003"}) {
        enterprise(QString::fromLatin1(number), QStringLiteral("厂"));
        record(QString::fromLatin1(number), QStringLiteral("W1"), QStringLiteral("甲"), 1, {QStringLiteral("A")},
               {money("1")});
    }
    // true with {0, 2} takes the first and third rows only, so processed is 2.
    EXPECT_EQ(generateNotices({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}, true, {0, 2})
                  .processed,
              2);
    EXPECT_EQ(detailRows(QStringLiteral("1001")), QStringList{QStringLiteral("1|甲|A:1 ")});
    EXPECT_TRUE(detailRows(QStringLiteral("1002")).isEmpty()) << "row 2 was not processed";
    EXPECT_EQ(detailRows(QStringLiteral("1003")), QStringList{QStringLiteral("1|甲|A:1 ")});
}

// A sheet that fails is said, naming its enterprise, and the run goes on to the next.
TEST_F(Detail, ASheetThatFailsIsSaidAndTheRunGoesOn)
{
    enterprise(QStringLiteral("1001"), QStringLiteral("甲厂"));
    record(QStringLiteral("1001"), QStringLiteral("W1"), QStringLiteral("甲"), 1, {QStringLiteral("A")}, {money("1")});
    enterprise(QStringLiteral("1002"), QStringLiteral("乙厂"));
    record(QStringLiteral("1002"), QStringLiteral("W1"), QStringLiteral("甲"), 1, {QStringLiteral("A")}, {money("2")});
    // The trigger refuses every WuRanWuMingXi insert for 1001, so its sheet fails while 1002's
    // goes through.
    notices->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON WuRanWuMingXi WHEN new.DanWeiBianHao = "
                                    "'1001' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    QStringList errors;
    // false with an empty selection covers every row; both count as processed, though 1001's sheet
    // failed.
    EXPECT_EQ(generateNotices({QStringLiteral("1001"), QStringLiteral("1002")}, false, {}, &errors).processed, 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("refused by the test"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("（单位 1001 的排污明细）"))) << errors[0].toStdString();
    EXPECT_TRUE(detailRows(QStringLiteral("1001")).isEmpty());
    EXPECT_EQ(detailRows(QStringLiteral("1002")), QStringList{QStringLiteral("1|甲|A:2 ")});
    // 1002's notice lines still end in their 合计 total row, so its notice was written after 1001's
    // failure.
    EXPECT_TRUE(noticeLines(QStringLiteral("1002")).last().startsWith(QStringLiteral("合计|")))
        << noticeLines(QStringLiteral("1002")).join('\n').toStdString();
}

} // namespace
