/*
 * Checks the invoice list filter at three levels. First, buildListCondition turns one or two
 * FilterRow entries, a conjunction and a month into a ListCondition, and the test compares its
 * display text, its placeholder SQL and its bound values. Second, that condition runs through
 * BilledList against a small KPKZK table to show which enterprises come back. Third, the
 * frmFaPiaoGuoLv dialog is driven through its boxes and buttons, and ui::testing::shown() is read
 * to see the message a refused entry raises.
 */
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/error/error.h"
#include "platform/ui/dialogs.h"
#include "qelv/invoicing/frmFaPiaoGuoLv.h"
#include "qelv/invoicing/list_filter.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using invoicing::FilterRow;

// One parameterised case. `month` picks the invoice column that the invoice-number field maps to:
// 5 gives M5P and 12 gives M12P.
struct FilterCase {
    const char* name;
    int month;
    FilterRow first;
    const char* conjunction;
    FilterRow second;
    const char* text; // the condition as the operator reads it
};
// Lets gtest name a failing case by its `name` alone instead of dumping the struct.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a FilterRow from UTF-8 literals. Operators keep their surrounding blanks (" = "), because
// the refusal tests show that only those padded forms are accepted.
FilterRow row(const char* field, const char* op, const char* value)
{
    return {QString::fromUtf8(field), QString::fromUtf8(op), QString::fromUtf8(value)};
}

class ListFilterText : public ::testing::TestWithParam<FilterCase> { };

// The text must read as expected, and every value in it must be bound rather than written into the
// SQL.
TEST_P(ListFilterText, ReadsAsTheConditionWithItsValuesQuoted)
{
    const FilterCase& c = GetParam();
    const invoicing::ListCondition cond =
        invoicing::buildListCondition(c.first, QString::fromUtf8(c.conjunction), c.second, c.month);
    EXPECT_EQ(cond.text(), QString::fromUtf8(c.text));
    // The count of '?' placeholders must equal the count of bound values. For example, "M5P IS
    // NULL" has neither, and "DanWeiBianHao = '1001'" has one of each.
    EXPECT_EQ(cond.sql.count(QLatin1Char('?')), cond.values.size());
}

// An all-empty row, used wherever a case has no second row.
const FilterRow none{};

// These cases fix the mapping. The field 单位编号 reads as DanWeiBianHao, and 发票编号 reads as M<month>P.
// An empty invoice number with = or <> becomes IS NULL or IS NOT NULL, while an empty enterprise
// number stays = ''. Like wraps its value in %, but an empty Like in the first row becomes "Like
// Null OR Like ''". The lambda names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ListFilterText,
    ::testing::Values(
        FilterCase{"EnterpriseEquals", 5, row("单位编号", " = ", "1001"), "", none, "DanWeiBianHao = '1001'"},
        FilterCase{"EnterpriseEmpty", 5, row("单位编号", " = ", ""), "", none, "DanWeiBianHao = ''"},
        FilterCase{"EnterpriseLike", 5, row("单位编号", " Like ", "10"), "", none, "DanWeiBianHao Like '%10%'"},
        FilterCase{"InvoiceMissing", 5, row("发票编号", " = ", ""), "", none, "M5P IS NULL"},
        FilterCase{"InvoicePresent", 5, row("发票编号", " <> ", ""), "", none, "M5P IS NOT NULL"},
        FilterCase{"InvoiceAboveEmpty", 5, row("发票编号", " > ", ""), "", none, "M5P > ''"},
        FilterCase{"InvoiceLike", 5, row("发票编号", " Like ", "12"), "", none, "M5P Like '%12%'"},
        FilterCase{"InvoiceLikeEmptyFirstRow", 5, row("发票编号", " Like ", ""), "", none,
                   "M5P Like Null OR M5P Like ''"},
        FilterCase{"TwoRows", 5, row("单位编号", " >= ", "100"), " OR ", row("发票编号", " <> ", ""),
                   "DanWeiBianHao >= '100' OR M5P IS NOT NULL"},
        FilterCase{"InvoiceLikeEmptySecondRow", 5, row("单位编号", " = ", "1"), " AND ", row("发票编号", " Like ", ""),
                   "DanWeiBianHao = '1' AND M5P Like '%%'"},
        FilterCase{"December", 12, row("发票编号", " = ", "88"), "", none, "M12P = '88'"},
        FilterCase{"January", 1, row("发票编号", " <= ", "88"), "", none, "M1P <= '88'"},
        // The second row needs both its conjunction and its field.
        FilterCase{"SecondRowWithoutConjunction", 5, row("单位编号", " = ", "1"), "", row("发票编号", " = ", "2"),
                   "DanWeiBianHao = '1'"},
        FilterCase{"SecondRowWithoutField", 5, row("单位编号", " = ", "1"), " OR ", row("", " = ", "2"),
                   "DanWeiBianHao = '1'"},
        // Without a condition of the first row the second stands alone, without the conjunction.
        FilterCase{"SecondRowAlone", 5, row("", "", ""), " AND ", row("发票编号", " = ", ""), "M5P IS NULL"},
        FilterCase{"SecondRowAfterAnUnknownField", 5, row("编号", " = ", "1"), " OR ", row("单位编号", " < ", "2"),
                   "DanWeiBianHao < '2'"},
        FilterCase{"Nothing", 5, row("", "", ""), "", none, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An operator must match a list item exactly, blanks included. So "=", "", and an operator or
// conjunction carrying extra SQL all throw FilterInputError.
TEST(ListFilterValues, UnknownOperatorsAndConjunctionsAreRefused)
{
    EXPECT_THROW(invoicing::buildListCondition(row("单位编号", "=", "1"), QString(), none, 5),
                 invoicing::FilterInputError);
    EXPECT_THROW(invoicing::buildListCondition(row("单位编号", "", "1"), QString(), none, 5),
                 invoicing::FilterInputError);
    EXPECT_THROW(invoicing::buildListCondition(row("单位编号", " = 1 OR 1=1 -- ", "1"), QString(), none, 5),
                 invoicing::FilterInputError);
    EXPECT_THROW(invoicing::buildListCondition(row("单位编号", " = ", "1"), QStringLiteral(" OR 1=1 OR "),
                                               row("发票编号", " = ", ""), 5),
                 invoicing::FilterInputError);
    // The refusal reaches any handler of errors with the text the operator reads.
    try {
        // The message shows the operator trimmed (" LIKE? " appears as “LIKE?”). Both what() and
        // platform::describe return that same text.
        invoicing::buildListCondition(row("单位编号", " LIKE? ", "1"), QString(), none, 5);
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(platform::describe(e), QStringLiteral("运算符“LIKE?”不能用，请从列表中选择。"));
        EXPECT_STREQ(e.what(), "运算符“LIKE?”不能用，请从列表中选择。");
    }
    // A row that makes no condition is not looked at.
    EXPECT_NO_THROW(invoicing::buildListCondition(row("编号", "??", "1"), QString(), none, 5));
    EXPECT_NO_THROW(
        invoicing::buildListCondition(row("单位编号", " = ", "1"), QString(), row("发票编号", "??", ""), 5));
}

// A month's billing table holding these rows (DanWeiBianHao, M5, M5P), read through the list query's
// own condition of May narrowed by a filter.
class BilledList {
public:
    // Creates qelvkz2003.mdb in a fresh ProgramFolder with a KPKZK table whose text columns
    // compare without case. It inserts `rows` verbatim as the VALUES list, then opens conn_ on the
    // file.
    explicit BilledList(const char* rows)
        : folder_(false)
    {
        const QString file = folder_.data(QStringLiteral("qelvkz2003.mdb"));
        fixtures::exec(file,
                       QStringLiteral("CREATE TABLE KPKZK (DanWeiBianHao TEXT(20) COLLATE NOCASE, M5 SMALLINT,"
                                      " M5P TEXT(50) COLLATE NOCASE); INSERT INTO KPKZK VALUES %1;")
                           .arg(QString::fromUtf8(rows)));
        conn_.openPath(file);
    }
    // The enterprises listed, in order, joined by blanks.
    QString listed(const invoicing::ListCondition& c)
    {
        // Runs the filter's narrowing of "M5=1" with c.values bound in order. Ordering by rowid
        // returns the enterprises in the order they were inserted.
        auto rs = conn_.openRecordset(QStringLiteral("Select DanWeiBianHao From KPKZK where ") +
                                          c.narrowing(QStringLiteral("M5=1")) + QStringLiteral(" order by rowid"),
                                      c.values, db::LockType::ReadOnly);
        QStringList out;
        for (; !rs->isEOF(); rs->moveNext())
            out << rs->value(0).toString();
        return out.join(QLatin1Char(' '));
    }

private:
    // Declared before conn_, so the folder exists before conn_ opens its file and outlives conn_
    // when both are destroyed.
    fixtures::ProgramFolder folder_;
    db::Connection conn_;
};

// The values are bound, never part of the statement: a quote filters for that quote, a value that reads
// as a condition is only a value, and a Like value is looked for anywhere in the column.
TEST(ListFilterValues, AreBoundAsValues)
{
    // '10''01' stores 10'01, whose M5P is NULL. 2002 has an empty invoice number, 1001 has '7' and
    // 3003 has '170'.
    BilledList list("('10''01', 1, NULL), ('1001', 1, '7'), ('2002', 1, ''), ('3003', 1, '170')");
    const auto one = [&](const char* field, const char* op, const char* value) {
        return list.listed(invoicing::buildListCondition(row(field, op, value), QString(), none, 5));
    };
    EXPECT_EQ(one("单位编号", " = ", "10'01"), QStringLiteral("10'01"));
    EXPECT_EQ(one("单位编号", " Like ", "'"), QStringLiteral("10'01"));
    // The whole string is one bound value, so it matches no enterprise number and nothing is
    // listed.
    EXPECT_EQ(one("单位编号", " = ", "1' OR '1'='1"), QString());
    // Like "7" matches anywhere in the column: '7' for 1001 and '170' for 3003.
    EXPECT_EQ(one("发票编号", " Like ", "7"), QStringLiteral("1001 3003"));
    // A voided invoice's empty number is not a missing one.
    EXPECT_EQ(one("发票编号", " = ", ""), QStringLiteral("10'01"));
    // "Like Null OR Like ''" matches only the empty string, which belongs to 2002.
    EXPECT_EQ(one("发票编号", " Like ", ""), QStringLiteral("2002"));
}

// An OR in the filter narrows the enterprises billed in the month; it never adds one that is not.
TEST(ListFilterValues, AnOrNarrowsOnlyTheMonthsBilledEnterprises)
{
    // 1002 and 1004 have M5 = 0, so they are not billed in May.
    BilledList list("('1001', 1, NULL), ('1002', 0, NULL), ('1003', 1, '9'), ('1004', 0, '')");
    const auto either = invoicing::buildListCondition(row("单位编号", " = ", "1003"), QStringLiteral(" OR "),
                                                      row("发票编号", " = ", ""), 5);
    // The OR matches 1003 by number, and 1001 and 1002 by their NULL invoice. Narrowing with M5=1
    // still drops 1002, so the filter is combined with M5=1 as a whole.
    EXPECT_EQ(list.listed(either), QStringLiteral("1001 1003"));
    const auto firstRowLike = invoicing::buildListCondition(row("发票编号", " Like ", ""), QString(), none, 5);
    // The empty Like matches only 1004's '', and 1004 is unbilled, so nothing is listed.
    EXPECT_EQ(list.listed(firstRowLike), QString());
    EXPECT_EQ(list.listed(invoicing::ListCondition{}), QStringLiteral("1001 1003")) << "no filter: the billed ones";
}

// The dialog over the list of the operating month May.
class FilterDialog : public fixtures::ProgramFolderTest {
protected:
    static constexpr int may = 5;
    // Sets the edit text directly, so typed entries that are no list item can be tested. `i`
    // selects row 0 or 1 of the Combo1, Combo2 and Text1 arrays.
    void fill(frmFaPiaoGuoLv& d, int i, const char* field, const char* op, const char* value)
    {
        d.Combo1[i]->setEditText(QString::fromUtf8(field));
        d.Combo2[i]->setEditText(QString::fromUtf8(op));
        d.Text1[i]->setText(QString::fromUtf8(value));
    }
};

// Each field box offers two items, and each operator box has " Like " at index 6. The conjunction
// box has " OR " at index 1, and a child combo is found by the object name "Combo11".
TEST_F(FilterDialog, OpensWithEmptyBoxesAndTheListsItems)
{
    frmFaPiaoGuoLv d(may);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("过滤条件"));
    EXPECT_TRUE(d.isModal());
    EXPECT_FALSE(d.FilterAccepted);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d.Combo1[i]->currentText(), QString());
        EXPECT_EQ(d.Combo2[i]->currentText(), QString());
        EXPECT_EQ(d.Combo1[i]->count(), 2);
        EXPECT_EQ(d.Combo2[i]->itemText(6), QStringLiteral(" Like "));
    }
    EXPECT_EQ(d.Combo3->currentText(), QString());
    EXPECT_EQ(d.Combo3->itemText(1), QStringLiteral(" OR "));
    EXPECT_NE(d.findChild<QComboBox*>(QStringLiteral("Combo11")), nullptr);
}

// OK with nothing filled in is accepted with an empty Filter and hides the dialog.
TEST_F(FilterDialog, FilterWithEveryBoxEmptyAcceptsTheWholeList)
{
    frmFaPiaoGuoLv d(may);
    d.show();
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
    EXPECT_TRUE(d.FilterAccepted);
    EXPECT_TRUE(d.Filter.isEmpty());
    EXPECT_FALSE(d.isVisible());
}

// The dialog is built for month 12, so the invoice field reads M12P. Only "100" is bound, because
// IS NOT NULL takes no value.
TEST_F(FilterDialog, FilterGivesTheConditionOfBothRowsForTheOperatingMonth)
{
    frmFaPiaoGuoLv d(12);
    d.show();
    fill(d, 0, "单位编号", " >= ", "100");
    d.Combo3->setEditText(QStringLiteral(" OR "));
    fill(d, 1, "发票编号", " <> ", "");
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
    EXPECT_TRUE(d.FilterAccepted);
    EXPECT_EQ(d.FilterText(), QStringLiteral("DanWeiBianHao >= '100' OR M12P IS NOT NULL"));
    EXPECT_EQ(d.Filter.values, QVariantList{QStringLiteral("100")});
}

// Cancel and closing the window both leave FilterAccepted false, even with row 0 filled in.
TEST_F(FilterDialog, CancelAndTheCloseBoxAcceptNothing)
{
    {
        frmFaPiaoGuoLv d(may);
        d.show();
        fill(d, 0, "单位编号", " = ", "1");
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
        EXPECT_FALSE(d.FilterAccepted);
        EXPECT_FALSE(d.isVisible());
    }
    {
        frmFaPiaoGuoLv d(may);
        d.show();
        fill(d, 0, "单位编号", " = ", "1");
        d.close();
        EXPECT_FALSE(d.FilterAccepted);
        EXPECT_FALSE(d.isVisible());
    }
}

// Command1 accepts an empty filter whatever the rows hold.
TEST_F(FilterDialog, RemoveFilterAcceptsAnEmptyCondition)
{
    frmFaPiaoGuoLv d(may);
    d.show();
    fill(d, 0, "单位编号", " = ", "1");
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    EXPECT_TRUE(d.FilterAccepted);
    EXPECT_TRUE(d.Filter.isEmpty());
}

// The refusal shows exactly one message naming the typed operator and keeps the dialog open. Index
// 0 of the operator list is " = ", as the final text shows.
TEST_F(FilterDialog, ATypedOperatorThatIsNoItemIsRefusedAndTheDialogStaysOpen)
{
    frmFaPiaoGuoLv d(may);
    d.show();
    fill(d, 0, "单位编号", "=", "1");
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
    EXPECT_FALSE(d.FilterAccepted);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_TRUE(ui::testing::shown().front().text.contains(QStringLiteral("=")));
    // Corrected, it is accepted.
    d.Combo2[0]->setCurrentIndex(0);
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
    EXPECT_TRUE(d.FilterAccepted);
    EXPECT_EQ(d.FilterText(), QStringLiteral("DanWeiBianHao = '1'"));
}

// "AND" without its blanks is refused in the same way as an operator.
TEST_F(FilterDialog, ATypedConjunctionThatIsNoItemIsRefused)
{
    frmFaPiaoGuoLv d(may);
    d.show();
    fill(d, 0, "单位编号", " = ", "1");
    d.Combo3->setEditText(QStringLiteral("AND"));
    fill(d, 1, "发票编号", " = ", "");
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
    EXPECT_FALSE(d.FilterAccepted);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(ui::testing::shown().size(), 1u);
}

} // namespace
