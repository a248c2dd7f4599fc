// The build of the discharge template: names, columns, the one row, the flag, and a build that stops.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/domain/data_files.h"
#include "tests/assessment/assignment_fixture.h"

#include <QFile>

namespace {

// The fixture has three enterprises and two pollutants, W3 with a formula that has variables and
// N1 with one that has none. It makes four assignments, starting with 0100, and leaves 0003
// without any.
class DischargeTemplateTest : public AssignmentFileTest {
protected:
    void SetUp() override
    {
        AssignmentFileTest::SetUp();
        addEnterprise(QStringLiteral("0012"), "甲厂");
        addEnterprise(QStringLiteral("0003"), "乙厂");
        addEnterprise(QStringLiteral("0100"), "丙厂");
        addPollutant(QStringLiteral("W3"), QStringLiteral("COD"), 1, QStringLiteral("废水"),
                     QStringLiteral("排放量:1 *:4 0.7:0 *:4 (:7 浓度:1 -:3 标准:1 ):8"));
        addPollutant(QStringLiteral("N1"), QStringLiteral("噪声"), 5, QStringLiteral("噪声"), QStringLiteral("300:0"));
        assign(QStringLiteral("0100"), QStringLiteral("W3"), 1);
        assign(QStringLiteral("0012"), QStringLiteral("W3"), 1);
        assign(QStringLiteral("0012"), QStringLiteral("W3"), 2);
        assign(QStringLiteral("0012"), QStringLiteral("N1"), 1);
    }

    // Opens the enterprise and pollutant files and returns the number of tables that buildTemplate
    // made.
    int build()
    {
        db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        db::Connection pollutants(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
        return discharge::buildTemplate(enterprises, pollutants);
    }
    // Returns the description of a BuildError, or "<no error>" when the build succeeds; any other
    // exception passes through to the caller.
    QString buildError()
    {
        try {
            build();
        } catch (const discharge::BuildError& e) {
            return e.description();
        }
        return QStringLiteral("<no error>");
    }
};

} // namespace

// Each table name joins WRW, the enterprise, the pollutant and the outlet, so 0012, W3 and outlet
// 1 give WRW0012W31. The enterprise 0012 comes before 0100 even though 0100 was assigned first,
// because the order follows the register and not the assignments. The flag starts at 2 so the
// check at the end shows the build set it to 0.
TEST_F(DischargeTemplateTest, OneTablePerAssignmentInRegisterOrderWithTheFormulasVariablesAndTheFixedColumns)
{
    settings::save(QStringLiteral("ModifyDataGS"), QStringLiteral("2"));
    EXPECT_EQ(build(), 4);
    EXPECT_EQ(tables(tmpl()), QStringList({"WRW0012W31", "WRW0012W32", "WRW0012N11", "WRW0100W31"}))
        << "enterprises in stored order, each one's assignments in theirs, leading zeros kept; 0003 has none";
    // W3's three named quantities come first, in the order of its formula, followed by the four
    // fixed columns.
    EXPECT_EQ(columnsOf(tmpl(), QStringLiteral("WRW0012W31")),
              QStringList({"排放量 CURRENCY", "浓度 CURRENCY", "标准 CURRENCY", "收费金额 CURRENCY",
                           "加倍收费 CURRENCY", "提高收费 CURRENCY", "是否单独列为收费项目 YESNO"}));
    EXPECT_EQ(rowOf(tmpl(), QStringLiteral("WRW0012W31")), QStringLiteral("1:0|0|0|0|0|0|0"));
    EXPECT_EQ(
        columnsOf(tmpl(), QStringLiteral("WRW0012N11")),
        QStringList({"收费金额 CURRENCY", "加倍收费 CURRENCY", "提高收费 CURRENCY", "是否单独列为收费项目 YESNO"}))
        << "a formula without variables";
    EXPECT_EQ(rowOf(tmpl(), QStringLiteral("WRW0012N11")), QStringLiteral("1:0|0|0|0"));
    EXPECT_EQ(gsFlag(), QStringLiteral("0"));
    // A successful build leaves no transient file behind.
    EXPECT_FALSE(QFile::exists(folder->data(QString::fromLatin1(dataFiles::dischargeTemplateTransient))));

    // Through the layer the row reads back as zero amounts and False.
    db::Connection t(db::DataFile{QString::fromLatin1(dataFiles::dischargeTemplate)});
    // This reads the outlet-2 table to check what the layer returns, as opposed to the raw rows
    // checked above.
    auto rs = t.openRecordset(QStringLiteral("select * from WRW0012W32"), {}, db::LockType::ReadOnly);
    EXPECT_EQ(rs->value(QStringLiteral("收费金额")).toDouble(), 0.0);
    EXPECT_EQ(rs->value(QStringLiteral("是否单独列为收费项目")).toBool(), false);
}

// The 12.5 written into the first build disappears, and 0003's new table is placed between 0012
// and 0100, following register order.
TEST_F(DischargeTemplateTest, ASecondBuildRecreatesEveryTableWithZeros)
{
    build();
    fixtures::exec(tmpl(), QStringLiteral("update WRW0012W31 set 收费金额 = 12.5"));
    assign(QStringLiteral("0003"), QStringLiteral("N1"), 1);
    build();
    EXPECT_EQ(tables(tmpl()), QStringList({"WRW0012W31", "WRW0012W32", "WRW0012N11", "WRW0003N11", "WRW0100W31"}));
    EXPECT_EQ(rowOf(tmpl(), QStringLiteral("WRW0012W31")), QStringLiteral("1:0|0|0|0|0|0|0"));
}

TEST_F(DischargeTemplateTest, ABuildThatStopsLeavesThePreviousTemplateAndTheFlagAndNamesTheAssignment)
{
    build();
    const QStringList before = tables(tmpl());
    // Each case pairs an arrangement with the assignment text that the build error must name.
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        // The same enterprise, pollutant and outlet twice.
        {[this] { assign(QStringLiteral("0012"), QStringLiteral("W3"), 2); },
         QStringLiteral("单位 0012 污染物 W3 排污口 2")},
        // A variable named like a fixed column.
        {[this] {
             // Removes the duplicate that the first case added, so that the second case fails only
             // for its own reason, since the cases run one after another on the same files.
             fixtures::exec(dw(), QStringLiteral("delete from dwwrw where ID = (select max(ID) from dwwrw)"));
             addPollutant(QStringLiteral("X9"), QStringLiteral("坏"), 1, QStringLiteral("废水"),
                          QStringLiteral("收费金额:1"));
             assign(QStringLiteral("0003"), QStringLiteral("X9"), 1);
         },
         QStringLiteral("单位 0003 污染物 X9 排污口 1")},
    };
    for (const auto& [arrange, named] : cases) {
        arrange();
        // The flag is set to 1 before each build, so an unchanged 1 afterwards shows that a failed
        // build leaves the flag alone.
        settings::save(QStringLiteral("ModifyDataGS"), QStringLiteral("1"));
        const QString error = buildError();
        EXPECT_TRUE(error.contains(named)) << error.toStdString();
        EXPECT_EQ(tables(tmpl()), before) << "the previous template stays whole";
        EXPECT_EQ(gsFlag(), QStringLiteral("1"));
        EXPECT_FALSE(QFile::exists(folder->data(QString::fromLatin1(dataFiles::dischargeTemplateTransient))));
    }
}

TEST_F(DischargeTemplateTest, WithoutTheBlankFileOrWithAnEmptyRegisterNothingIsBuilt)
{
    build();
    const QStringList before = tables(tmpl());
    settings::save(QStringLiteral("ModifyDataGS"), QStringLiteral("1"));
    QFile::remove(folder->data(QStringLiteral("qelvdwwrwtemp.mdb")));
    // With the blank file missing, the test accepts any std::exception, not only a BuildError.
    EXPECT_THROW(build(), std::exception);
    EXPECT_EQ(tables(tmpl()), before);
    EXPECT_EQ(gsFlag(), QStringLiteral("1"));

    folder->copyShipped(QStringLiteral("qelvdwwrwtemp.mdb"));
    fixtures::exec(dw(), QStringLiteral("delete from dw"));
    // With the blank file restored and the register emptied, the build must fail with a
    // BuildError.
    EXPECT_FALSE(buildError() == QStringLiteral("<no error>"));
    EXPECT_EQ(tables(tmpl()), before);
    EXPECT_EQ(gsFlag(), QStringLiteral("1"));
}

TEST_F(DischargeTemplateTest, AMissingTableIsMadeInAGivenFileAndAnExistingOneLeftAlone)
{
    build();
    // The month file starts as a copy of the template; one of its tables is dropped and another is
    // given a non-zero value.
    const QString month = folder->data(QStringLiteral("qelvdata2026_3.mdb"));
    QFile::copy(tmpl(), month);
    fixtures::exec(month, QStringLiteral("drop table WRW0012W32; update WRW0012W31 set 排放量 = 5"));
    db::Connection file(db::DataFile{QStringLiteral("qelvdata2026_3.mdb")});
    db::Connection pollutants(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
    // ensureTable returns true when it makes the table and false when the table already exists.
    EXPECT_TRUE(
        discharge::ensureTable(file, pollutants, {QStringLiteral("0012"), QStringLiteral("W3"), QStringLiteral("2")}));
    EXPECT_FALSE(
        discharge::ensureTable(file, pollutants, {QStringLiteral("0012"), QStringLiteral("W3"), QStringLiteral("1")}));
    file.close();
    EXPECT_EQ(rowOf(month, QStringLiteral("WRW0012W32")), QStringLiteral("1:0|0|0|0|0|0|0"));
    // The existing table keeps the 5 that was written before ensureTable ran.
    EXPECT_EQ(rowOf(month, QStringLiteral("WRW0012W31")), QStringLiteral("1:5|0|0|0|0|0|0"));
}
