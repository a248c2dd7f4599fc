// The collection print file: WTDW built from the layout's "字段" rows into the month's file and the
// template, which only a complete build replaces.
#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "qelv/collection/collection_print_file.h"
#include "qelv/domain/collection_document.h"
#include "qelv/domain/data_files.h"
#include "tests/fixtures/collected_errors.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using fixtures::bytes;

// Tests that the collection rebuild, run from the print-layouts file, makes the WTDW table in a
// month's file and in the template with one enterprise-number column followed by the layout's "字段"
// rows in ID order. The fixture's `build` wraps the rebuild and records each question asked, each
// error message and how many errors were refusals. Tests compare column lists as "name type size"
// strings from `columnsOf` against `columnsFor`. For refused layouts, a parameterized suite checks
// that nothing is asked and that the month's file, the template and the folder listing stay byte
// for byte the same.
const QDate may2003(2003, 5, 1);

// The generator's columns, in the order of the shipped layout's IDs.
const QStringList& generatorNames = collectionDocument::fieldNames();

// "name type size" of each column of WTDW, in order.
QStringList columnsOf(const QString& path)
{
    // Opens the file by path rather than through a data file name, so it can read the shipped
    // template outside the data folder as well.
    db::Connection conn;
    conn.openPath(path);
    QStringList out;
    for (const db::ColumnDef& c : conn.columns(QStringLiteral("WTDW")))
        out << QStringLiteral("%1 %2 %3").arg(c.name).arg(int(c.type)).arg(c.size);
    return out;
}

// Builds the same "name type size" form as `columnsOf`, with the type as its integer, so that
// expected and actual lists compare as plain strings.
QString text(const QString& name, int size)
{
    return QStringLiteral("%1 %2 %3").arg(name).arg(int(db::ColumnType::Text)).arg(size);
}

QStringList columnsFor(const QStringList& names)
{
    // The enterprise number always comes first at size 50, then each given name at size 100. For
    // example, `columnsFor({"年"})` gives two entries.
    QStringList out{text(QStringLiteral("DanWeiBianHao"), 50)};
    for (const QString& n : names)
        out << text(n, 100);
    return out;
}

class CollectionPrintFile : public fixtures::ProgramFolderTest {
protected:
    QString month(const QDate& m = may2003) const { return folder->data(dataFiles::monthCollections(m)); }
    QString templ() const { return folder->data(QString::fromLatin1(dataFiles::collectionTemplate)); }
    QString layoutFile() const { return folder->data(QString::fromLatin1(dataFiles::printLayouts)); }

    // Runs the build, answering the question with `yes` and keeping each question asked. What it throws
    // goes to `errors`, as the window shows it; `refusals` counts the refusals among them.
    bool build(bool yes = true, const QDate& m = may2003)
    {
        // The layout is read through its data file name, so the rebuild sees any rows a test has
        // just changed in `layoutFile()`.
        db::Connection layout(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
        try {
            // The callback records each question and answers it with `yes`. The rebuild's own
            // return value is passed back unchanged.
            return collection::RebuildCollectionPrintTables(layout, m, [this, yes](const QString& q) {
                questions << q;
                return yes;
            });
        } catch (const platform::Refusal& e) {
            ++refusals;
            errors.sink()(e.description());
        } catch (const std::exception& e) {
            errors.sink()(platform::describe(e));
        }
        // Reached only after a caught exception, so every failed or refused build reads as false.
        return false;
    }

    // A month's file holding one generated document.
    void makeMonthWithDocuments()
    {
        ASSERT_TRUE(build());
        // Gives the month's file one generated document, so a later build has something to replace
        // and must ask first.
        fixtures::exec(month(), QStringLiteral("INSERT INTO WTDW (DanWeiBianHao, 委托号码) VALUES ('1001', '123');"));
        // Cleared so that a test counts only the questions its own builds asked.
        questions.clear();
    }

    QStringList dataFolderFiles() const { return QDir(folder->data()).entryList(QDir::Files, QDir::Name); }
    QString errorText() const { return errors.list().join(QLatin1Char('\n')); }

    fixtures::CollectedErrors errors;
    int refusals = 0;
    QStringList questions;
};

TEST_F(CollectionPrintFile, TheShippedLayoutGivesTheEnterpriseNumberAndTheGeneratorsColumnsInIdOrder)
{
    ASSERT_TRUE(build()) << errorText().toStdString();
    const QStringList expected = columnsFor(generatorNames);
    // 25 is the enterprise number plus the 24 generator names.
    ASSERT_EQ(expected.size(), 25);
    EXPECT_EQ(columnsOf(month()), expected);
    EXPECT_EQ(columnsOf(templ()), expected);
}

TEST_F(CollectionPrintFile, ColumnsFollowTheFieldRowsByIdAndLabelsAddNone)
{
    // Fields with IDs 9, 0, 3 and 12 and labels with IDs 4 and 1, inserted out of order. Sorted by
    // ID, the fields give 委托号码, 年, 委托密码, 备注, and the labels give no column.
    fixtures::exec(layoutFile(),
                   QStringLiteral("DELETE FROM wt;"
                                  "INSERT INTO wt (ID, Name, ZiDuanBiaoQian) VALUES (9, '委托密码', '字段'),"
                                  " (0, '委托号码', '字段'), (4, '注意事项', '标签'), (3, '年', '字段'),"
                                  " (12, '备注', '字段'), (1, '第一联', '标签');"));
    ASSERT_TRUE(build()) << errorText().toStdString();
    const QStringList expected = columnsFor({"委托号码", "年", "委托密码", "备注"});
    EXPECT_EQ(columnsOf(month()), expected);
    EXPECT_EQ(columnsOf(templ()), expected);
}

TEST_F(CollectionPrintFile, TheShippedTemplateIsABuildOfTheShippedLayout)
{
    const QString shipped =
        fixtures::shippedDir() + QStringLiteral("/Data/") + QString::fromLatin1(dataFiles::collectionTemplate);
    ASSERT_TRUE(QFile::exists(shipped));
    EXPECT_EQ(columnsOf(shipped), columnsFor(generatorNames));
    EXPECT_EQ(fixtures::probe(shipped, QStringLiteral("SELECT count(*) FROM WTDW")).toInt(), 0);
    // The rest of its layout is a build's too: the same tables, stating the same version.
    ASSERT_TRUE(build()) << errorText().toStdString();
    // Compares the sorted table names and the user_version of the shipped template with those of a
    // fresh build.
    for (const char* sql : {"SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                            "ORDER BY name)",
                            "PRAGMA user_version"})
        EXPECT_EQ(fixtures::probe(shipped, QString::fromLatin1(sql)),
                  fixtures::probe(templ(), QString::fromLatin1(sql)))
            << sql;
}

TEST_F(CollectionPrintFile, GeneratedDocumentsAreThrownAwayOnlyAfterTheCollectionQuestion)
{
    makeMonthWithDocuments();
    // Answering no gives false with no error, and the existing document is kept.
    EXPECT_FALSE(build(false));
    EXPECT_EQ(questions, QStringList{QString::fromUtf8(collection::replaceDocumentsQuestion)});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("SELECT count(*) FROM WTDW")).toInt(), 1);

    EXPECT_TRUE(build(true));
    // The second build asks again rather than remembering the first answer, so two questions are
    // recorded.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(fixtures::probe(month(), QStringLiteral("SELECT count(*) FROM WTDW")).toInt(), 0);
}

TEST_F(CollectionPrintFile, EachMonthKeepsTheColumnsOfItsOwnBuildAndTheTemplateTheLatest)
{
    ASSERT_TRUE(build(true, QDate(2003, 12, 1)));
    // Only the later month is built after the rename, so December keeps the old columns while
    // January and the template get the new name.
    fixtures::exec(layoutFile(), QStringLiteral("UPDATE wt SET Name = '备注' WHERE ID = 22;"));
    ASSERT_TRUE(build(true, QDate(2004, 1, 1)));
    QStringList later = generatorNames;
    // Index 22 matches ID 22 because the shipped layout's fields run in ID order from 0, as the
    // first test shows.
    later[22] = QStringLiteral("备注");
    EXPECT_EQ(columnsOf(month(QDate(2003, 12, 1))), columnsFor(generatorNames));
    EXPECT_EQ(columnsOf(month(QDate(2004, 1, 1))), columnsFor(later));
    EXPECT_EQ(columnsOf(templ()), columnsFor(later));
}

struct RefusedBuild {
    const char* name;
    const char* sql; // spoils the shipped layout
    const char* reason; // in the message
};
// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const RefusedBuild& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedBuilds : public CollectionPrintFile, public ::testing::WithParamInterface<RefusedBuild> { };

TEST_P(RefusedBuilds, LeaveTheMonthsFileAndTheTemplateByteForByte)
{
    makeMonthWithDocuments();
    fixtures::exec(layoutFile(), QString::fromUtf8(GetParam().sql));
    // Captured after the layout is spoiled, so the comparison covers only what the refused build
    // itself could touch.
    const QStringList filesBefore = dataFolderFiles();
    const QByteArray monthBefore = bytes(month()), templateBefore = bytes(templ());
    EXPECT_FALSE(build());
    EXPECT_TRUE(questions.isEmpty()) << "the layout is checked before anything is asked";
    ASSERT_EQ(errors.list().size(), 1);
    // Every refusal carries the shared sentence that the structure was not made, plus the case's
    // own reason.
    EXPECT_TRUE(errors.list().front().contains(QStringLiteral("委托单结构没有生成"))) << errorText().toStdString();
    EXPECT_TRUE(errors.list().front().contains(QString::fromUtf8(GetParam().reason))) << errorText().toStdString();
    EXPECT_EQ(refusals, 1) << "fields that cannot make WTDW are refused, not a failure";
    EXPECT_EQ(bytes(month()), monthBefore);
    EXPECT_EQ(bytes(templ()), templateBefore);
    EXPECT_EQ(dataFolderFiles(), filesBefore);
}

// Each case's name becomes its test name, so a failing layout is named in the output.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RefusedBuilds,
    ::testing::Values(
        RefusedBuild{"NoFieldRows", "UPDATE wt SET ZiDuanBiaoQian = '标签';", "没有“字段”类型的行"},
        RefusedBuild{"FieldWithoutName", "UPDATE wt SET Name = NULL WHERE ID = 5;", "第 5 号字段没有名称"},
        RefusedBuild{"BlankName", "UPDATE wt SET Name = '  ' WHERE ID = 7;", "第 7 号字段没有名称"},
        RefusedBuild{"SameNameTwice", "UPDATE wt SET Name = '年' WHERE ID = 23;", "“年”出现了不止一次"},
        RefusedBuild{"SameNameInAnotherCase",
                     "UPDATE wt SET Name = 'Memo' WHERE ID = 21; UPDATE wt SET Name = 'MEMO' WHERE ID = 22;",
                     "“MEMO”出现了不止一次"},
        RefusedBuild{"EnterpriseNumberField", "UPDATE wt SET Name = 'danweibianhao' WHERE ID = 0;", "由程序自己加上"}),
    [](const auto& info) { return std::string(info.param.name); });

// How a rebuild fails, and what it leaves, is the shared rebuild's (tested with it); the collection
// file's own is the reason passed on with its closing sentence, and that it is no refusal.
TEST_F(CollectionPrintFile, AFailedBuildSaysWhyAndThatTheStructureWasNotMade)
{
    makeMonthWithDocuments();
    // Without the blank database the rebuild cannot create its files. That is a failure rather
    // than a refusal, and its message names the missing file.
    QFile::remove(folder->data(QString::fromLatin1(dataFiles::blankDatabase)));
    EXPECT_FALSE(build());
    ASSERT_EQ(errors.list().size(), 1);
    EXPECT_TRUE(errors.list().front().contains(QString::fromLatin1(dataFiles::blankDatabase)));
    EXPECT_TRUE(errors.list().front().endsWith(QStringLiteral("委托单结构没有生成。"))) << errorText().toStdString();
    EXPECT_EQ(refusals, 0);
}

} // namespace
