// The checkable list of enterprises of the invoice, notice and collection run windows.
#include "platform/convert/convert.h"
#include "qelv/core/enterprise_list.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Gathers the text of column c from every top-level row in row order, so a whole column compares
// as one list; an empty tree gives an empty list.
QStringList column(const QTreeWidget& list, int c)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(c);
    return out;
}

// Builds count rows numbered "1" to count in decimal, all with the same name and no later columns;
// numbered(4) gives the numbers "1", "2", "3" and "4". Reserving up front keeps the 32767-row case
// from regrowing the list.
QList<enterpriseList::Row> numbered(int count)
{
    QList<enterpriseList::Row> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows << enterpriseList::Row{QString::number(i), QStringLiteral("厂")};
    return rows;
}

} // namespace

// Row 1 is ticked before the second load, yet every row afterwards is unchecked, so the load makes
// new rows and does not carry a tick over by position.
TEST(EnterpriseList, ALoadReplacesTheRowsWithEveryBoxClear)
{
    QTreeWidget list;
    enterpriseList::setUp(&list, {QStringLiteral("单位编号"), QStringLiteral("单位全称"), QStringLiteral("发票编号")},
                          {1000, 2300});
    ASSERT_EQ(enterpriseList::fill(&list, numbered(4)), 4);
    list.topLevelItem(1)->setCheckState(0, Qt::Checked);

    // The columns after the name are the third member: the first row gives an invoice number, the
    // second a null QString and the third no later column at all.
    const QList<enterpriseList::Row> rows = {
        {QStringLiteral("0012"), QStringLiteral("甲厂"), {QStringLiteral("00000007")}},
        {QStringLiteral("0003"), QStringLiteral("乙厂"), {QString()}}, // no invoice number
        {QStringLiteral("0005"), QStringLiteral("丙厂")},
    };
    EXPECT_EQ(enterpriseList::fill(&list, rows), 3);
    EXPECT_EQ(column(list, 0), (QStringList{"0012", "0003", "0005"})) << "in the order given, leading zeros kept";
    EXPECT_EQ(column(list, 1), (QStringList{"甲厂", "乙厂", "丙厂"}));
    // The null number and the missing column both read back as an empty text here; the next line
    // tells them apart.
    EXPECT_EQ(column(list, 2), (QStringList{"00000007", "", ""}));
    // The row given a null QString has no display data in column 2, not an empty string, so the
    // cell is left unset rather than set to "".
    EXPECT_FALSE(list.topLevelItem(1)->data(2, Qt::DisplayRole).isValid());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(list.topLevelItem(i)->flags() & Qt::ItemIsUserCheckable) << i;
        EXPECT_EQ(list.topLevelItem(i)->checkState(0), Qt::Unchecked) << i;
    }

    // An empty load clears the list and counts 0.
    EXPECT_EQ(enterpriseList::fill(&list, {}), 0);
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST(EnterpriseList, MoreRowsThanTheCountHoldsChangeNothing)
{
    QTreeWidget list;
    enterpriseList::fill(&list, numbered(2));
    // The oversized load must throw convert::Error; if it returns instead, FAIL ends the test.
    try {
        enterpriseList::fill(&list, numbered(32768));
        FAIL() << "32,768 rows were taken";
    } catch (const convert::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("溢出：列出的单位多于 32767 个"));
    }
    // The refused load leaves the two earlier rows in place.
    EXPECT_EQ(column(list, 0), (QStringList{"1", "2"})) << "the list as it was, so it agrees with its count";

    // Exactly 32767 rows are taken; the last one sits at index 32766 with the number "32767".
    EXPECT_EQ(enterpriseList::fill(&list, numbered(32767)), 32767);
    EXPECT_EQ(list.topLevelItem(32766)->text(0), QStringLiteral("32767"));
}

TEST(EnterpriseList, ARunTakesTheCountedRowsWithTheirTicks)
{
    QTreeWidget list;
    enterpriseList::fill(&list,
                         {{QStringLiteral("01"), QStringLiteral("甲")},
                          {QStringLiteral("02"), QStringLiteral("乙")},
                          {QStringLiteral("03"), QStringLiteral("丙")}});
    list.topLevelItem(0)->setCheckState(0, Qt::Checked);
    list.topLevelItem(2)->setCheckState(0, Qt::Checked);
    // Turns each taken row into number|name, with "|x" added when it is ticked, so order, texts
    // and ticks compare as one list.
    const auto taken = [&list](int count) {
        QStringList out;
        for (const enterpriseList::Listed& l : enterpriseList::listed(&list, count))
            out << l.number + QLatin1Char('|') + l.name + (l.ticked ? QStringLiteral("|x") : QString());
        return out;
    };
    EXPECT_EQ(taken(3), (QStringList{"01|甲|x", "02|乙", "03|丙|x"}));
    EXPECT_EQ(taken(2), (QStringList{"01|甲|x", "02|乙"}));
    // A count of 0 takes no rows.
    EXPECT_EQ(taken(0), QStringList());
    // Removing the middle row leaves two rows, so the count of 3 now reaches past the end of the
    // list.
    delete list.takeTopLevelItem(1);
    EXPECT_EQ(taken(3), (QStringList{"01|甲|x", "03|丙|x"})) << "a row no longer there is left out";
}

// The columns after the name go with each row as the list shows them when the run starts, a cell
// changed since the load included; a column never filled is empty.
TEST(EnterpriseList, ARunTakesTheLaterColumnsAsTheyStandNow)
{
    QTreeWidget list;
    // Five headers give three columns after the name, so each row's more has three entries.
    enterpriseList::setUp(&list,
                          {QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("发票编号"),
                           QStringLiteral("金额"), QStringLiteral("密码")},
                          {});
    enterpriseList::fill(&list,
                         {{QStringLiteral("01"), QStringLiteral("甲"), {QStringLiteral("123"), QStringLiteral("5")}},
                          {QStringLiteral("02"), QStringLiteral("乙"), {QStringLiteral("124"), QStringLiteral("7")}}});
    // Row 0's invoice number is edited after the load, from "123" to "1234".
    list.topLevelItem(0)->setText(2, QStringLiteral("1234"));
    const QList<enterpriseList::Listed> taken = enterpriseList::listed(&list, 2);
    ASSERT_EQ(taken.size(), 2);
    // more holds the later columns in order: "1234" from the edit, "5" as loaded, and "" for the
    // password column that no row filled.
    EXPECT_EQ(taken[0].more, (QStringList{"1234", "5", ""}));
    EXPECT_EQ(taken[1].more, (QStringList{"124", "7", ""}));
}

namespace {

// A row that counts how often its number is read, to tell one look-up an enterprise from a comparison
// with every row.
struct CountingRow : QTreeWidgetItem {
    // The constructor sets the number through setText; the counter is reset before the count that
    // matters, so reads made while the rows are built do not count.
    explicit CountingRow(const QString& number, int* reads)
        : reads(reads)
    {
        setText(0, number);
    }
    // Only display-role reads of column 0, the number, raise the counter; every read is then
    // answered as by a plain item.
    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DisplayRole)
            ++*reads;
        return QTreeWidgetItem::data(column, role);
    }
    // Not owned: it points at the test's counter, which must outlive the row.
    int* reads;
};

} // namespace

// Numbers match as the files compare them: A to Z as a to z, every other character (a full-width
// letter among them) as it is.
TEST(EnterpriseList, ARunsTextsShowBesideTheirEnterprisesAsTheFilesMatchNumbers)
{
    QTreeWidget list;
    enterpriseList::setUp(&list, {QStringLiteral("单位编号"), QStringLiteral("单位全称"), QStringLiteral("发票编号")},
                          {});
    enterpriseList::fill(&list, {{QStringLiteral("a01"), QStringLiteral("甲"), {QStringLiteral("old")}},
                                 {QStringLiteral("Ａ02"), QStringLiteral("乙"), {QStringLiteral("old")}},
                                 {QStringLiteral("003"), QStringLiteral("丙"), {QStringLiteral("old")}},
                                 {QStringLiteral("B04"), QStringLiteral("丁"), {QStringLiteral("old")}},
                                 {QStringLiteral("b04"), QStringLiteral("戊"), {QStringLiteral("old")}}});
    // Trace: "A01" reaches row "a01"; "ａ02" does not reach "Ａ02", since full-width letters are not
    // folded; "999" matches no row; "b04" reaches both "B04" and "b04".
    enterpriseList::showInColumn(&list, 2,
                                 {{QStringLiteral("A01"), QStringLiteral("11")},
                                  {QStringLiteral("ａ02"), QStringLiteral("12")}, // full-width: another number
                                  {QStringLiteral("999"), QStringLiteral("13")}, // no longer listed
                                  {QStringLiteral("b04"), QStringLiteral("14")}});
    // Rows 3 and 4 both take "14", so a number that matches several rows fills every one of them;
    // rows 1 and 2 had no match and keep "old".
    EXPECT_EQ(column(list, 2), (QStringList{"11", "old", "old", "14", "14"}));
    EXPECT_EQ(column(list, 0), (QStringList{"a01", "Ａ02", "003", "B04", "b04"})) << "numbers as they were";
    EXPECT_EQ(list.topLevelItemCount(), 5) << "nothing added for a number not listed";
}

TEST(EnterpriseList, ARunsTextsAreShownWithOneLookUpAnEnterprise)
{
    // Texts come in reverse order: row number n is paired with 1000 + (401 - n), so row "1" gets
    // "1400" and row "400" gets "1001".
    constexpr int county = 400;
    QTreeWidget list;
    list.setColumnCount(3);
    int reads = 0;
    enterpriseList::ByNumber texts;
    for (int i = 1; i <= county; ++i) {
        // The tree takes ownership of each CountingRow and deletes it with the list.
        list.addTopLevelItem(new CountingRow(QString::number(i), &reads));
        texts.emplace_back(QString::number(county + 1 - i), QString::number(1000 + i));
    }
    // Adding the rows may already have read numbers, so the count starts over right before the
    // call being measured.
    reads = 0;
    enterpriseList::showInColumn(&list, 2, texts);
    // Comparing every text with every row would take about 400 × 400 = 160000 reads; the bound of
    // 800 allows two reads a row.
    EXPECT_LE(reads, 2 * county) << "each row's number read about once, not once for every enterprise";
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("1400"));
    EXPECT_EQ(list.topLevelItem(county - 1)->text(2), QStringLiteral("1001"));
}
