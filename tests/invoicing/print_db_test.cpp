/*
 * Tests how the invoice print tables are made. EnsureMonthFile copies the invoice template to the
 * month's file, but only when that file is missing. RebuildPrintTables reshapes KPDW (header) and
 * MX (lines) in both the month's file and the template from the fp rows of the print-layouts file.
 * The PrintTables fixture wraps both calls so that anything thrown lands in `errors`, with
 * platform::Refusal also counted in `refusals`. Every question the rebuild asks is recorded along
 * with the answer given. Files are compared byte for byte to show that nothing was written.
 */
#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "qelv/domain/data_files.h"
#include "qelv/invoicing/invoice_print_db.h"
#include "tests/fixtures/collected_errors.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using fixtures::bytes;

const QDate may2003(2003, 5, 1);

// "name type size" of each column of a table, in order.
QStringList columnsOf(const QString& path, const char* table)
{
    db::Connection conn;
    conn.openPath(path);
    QStringList out;
    // Each entry is the column name, the numeric ColumnType and the size, so a type mismatch shows
    // as a different number.
    for (const db::ColumnDef& c : conn.columns(QString::fromLatin1(table)))
        out << QStringLiteral("%1 %2 %3").arg(c.name).arg(int(c.type)).arg(c.size);
    return out;
}

// The expected entry for a Text column of `size`.
QString text(const char* name, int size)
{
    return QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(name)).arg(int(db::ColumnType::Text)).arg(size);
}

class PrintTables : public fixtures::ProgramFolderTest {
protected:
    QString month() const { return folder->data(dataFiles::monthInvoices(may2003)); }
    QString templ() const { return folder->data(QString::fromLatin1(dataFiles::invoiceTemplate)); }
    QString layoutFile() const { return folder->data(QString::fromLatin1(dataFiles::printLayouts)); }

    // Runs the rebuild, answering the question with `yes` and counting how often it was asked. What it
    // throws goes to `errors`, as the window shows it; `refusals` counts the refusals among them.
    bool rebuild(bool yes = true)
    {
        db::Connection layout(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
        try {
            // The callback records each question and answers with `yes`. The result of a rebuild
            // that does not throw is returned as it stands.
            return invoicing::RebuildPrintTables(layout, may2003, [this, yes](const QString& q) {
                questions << q;
                return yes;
            });
        } catch (const platform::Refusal& e) {
            ++refusals;
            errors.sink()(e.description());
        } catch (const std::exception& e) {
            errors.sink()(platform::describe(e));
        }
        // Reached only after an exception, so a rebuild that throws reports false.
        return false;
    }

    // Makes the month's file as the invoice window does; what it throws goes to `errors`.
    bool ensureMonthFile()
    {
        try {
            invoicing::EnsureMonthFile(may2003);
            return true;
        } catch (const std::exception& e) {
            errors.sink()(platform::describe(e));
            return false;
        }
    }

    // A month's file with one generated invoice in it.
    void makeMonthWithInvoices()
    {
        // One KPDW header and one MX line for enterprise 1001, which counts as a generated
        // invoice.
        ASSERT_TRUE(ensureMonthFile());
        fixtures::exec(month(),
                       QStringLiteral("INSERT INTO KPDW (DanWeiBianHao, 缴款单位) VALUES ('1001', '化工厂');"
                                      "INSERT INTO MX (ID, DanWeiBianHao) VALUES (1, '1001');"));
    }

    int rowsOf(const char* table) const
    {
        // Counts the rows of `table` in the month's file.
        return fixtures::probe(month(), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    }

    // The files of the data folder (the hidden marks of files in use apart).
    QStringList dataFolderFiles() const { return QDir(folder->data()).entryList(QDir::Files, QDir::Name); }

    fixtures::CollectedErrors errors;
    int refusals = 0;
    QStringList questions;
};

// The first call copies the template byte for byte. After a row is added, the second call leaves
// the file exactly as it was.
TEST_F(PrintTables, TheMonthsFileIsMadeFromTheTemplateOnlyWhenMissing)
{
    ASSERT_FALSE(QFile::exists(month()));
    EXPECT_TRUE(ensureMonthFile());
    EXPECT_EQ(bytes(month()), bytes(templ()));
    fixtures::exec(month(), QStringLiteral("INSERT INTO KPDW (DanWeiBianHao) VALUES ('1001');"));
    const QByteArray kept = bytes(month());
    EXPECT_TRUE(ensureMonthFile());
    EXPECT_EQ(bytes(month()), kept);
    EXPECT_TRUE(errors.empty());
}

// The failure is reported once, and no partial month file is left behind.
TEST_F(PrintTables, WithoutTemplateTheMonthsFileCannotBeMade)
{
    QFile::remove(templ());
    EXPECT_FALSE(ensureMonthFile());
    EXPECT_FALSE(QFile::exists(month()));
    ASSERT_EQ(errors.list().size(), 1);
}

// The fp rows are inserted out of ID order. KPDW gets DanWeiBianHao(50) and then the kind 1 and
// kind 3 names by ID: 0, 3, 5, 7, 9. MX gets a Short ID, DanWeiBianHao and then the kind 2 names
// by ID: 1, 2, 4. 备注 can appear in both tables, and both files end up with the same columns.
TEST_F(PrintTables, ColumnsFollowTheLayoutInIdOrderGroupsOneAndThreeMixed)
{
    fixtures::exec(
        layoutFile(),
        QStringLiteral(
            "DELETE FROM fp;"
            "INSERT INTO fp (ID, Name, LeiXing) VALUES (7, '经办人', 3), (0, '缴款单位', 1), (3, '大写合计', 3),"
            " (5, '年', 1), (2, '序号', 2), (9, '备注', 1), (1, '项目', 2), (4, '备注', 2);"));
    ASSERT_TRUE(rebuild()) << errors.list().join(QLatin1Char('\n')).toStdString();
    const QStringList header{text("DanWeiBianHao", 50), text("缴款单位", 100), text("大写合计", 100),
                             text("年", 100),           text("经办人", 100),   text("备注", 100)};
    const QStringList lines{QStringLiteral("ID %1 0").arg(int(db::ColumnType::Short)), text("DanWeiBianHao", 50),
                            text("项目", 100), text("序号", 100), text("备注", 100)};
    EXPECT_EQ(columnsOf(month(), "KPDW"), header);
    EXPECT_EQ(columnsOf(month(), "MX"), lines);
    EXPECT_EQ(columnsOf(templ(), "KPDW"), header);
    EXPECT_EQ(columnsOf(templ(), "MX"), lines);
}

// An invoice's header in KPDW or its lines in MX: either is a generated invoice, thrown away only
// after the invoice question.
TEST_F(PrintTables, GeneratedInvoicesInEitherTableAreThrownAwayOnlyAfterTheInvoiceQuestion)
{
    // A single row in either table is enough to trigger the question. Declining keeps the row and
    // returns false; accepting empties both tables, and `questions` then holds two entries.
    for (const char* table : {"KPDW", "MX"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(ensureMonthFile());
        fixtures::exec(month(), QStringLiteral("DELETE FROM KPDW; DELETE FROM MX;"
                                               "INSERT INTO %1 (DanWeiBianHao) VALUES ('1001');")
                                    .arg(QLatin1String(table)));
        questions.clear();
        EXPECT_FALSE(rebuild(false));
        EXPECT_EQ(questions, QStringList{QString::fromUtf8(invoicing::replaceGeneratedQuestion)});
        EXPECT_EQ(rowsOf(table), 1);

        EXPECT_TRUE(rebuild(true));
        EXPECT_EQ(questions.size(), 2);
        EXPECT_EQ(rowsOf("KPDW"), 0);
        EXPECT_EQ(rowsOf("MX"), 0);
        EXPECT_TRUE(errors.empty()) << errors.list().join(QLatin1Char('\n')).toStdString();
    }
}

struct RefusedRebuild {
    const char* name;
    // Run on the print-layouts file before the rebuild.
    const char* sql; // spoils the shipped layout
};
void PrintTo(const RefusedRebuild& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the PrintTables fixture with the parameter list.
class RefusedRebuilds : public PrintTables, public ::testing::WithParamInterface<RefusedRebuild> { };

// Each spoiled layout is refused before any question is asked. It produces one error carrying
// 发票结构没有生成, counted as a refusal, and leaves both files and the data folder's file list unchanged.
TEST_P(RefusedRebuilds, LeaveTheMonthsFileAndTheTemplateByteForByte)
{
    makeMonthWithInvoices();
    fixtures::exec(layoutFile(), QString::fromUtf8(GetParam().sql));
    const QStringList filesBefore = dataFolderFiles();
    const QByteArray monthBefore = bytes(month()), templateBefore = bytes(templ());
    EXPECT_FALSE(rebuild());
    EXPECT_TRUE(questions.isEmpty()) << "the layout is checked before anything is asked";
    ASSERT_EQ(errors.list().size(), 1);
    EXPECT_TRUE(errors.list().front().contains(QStringLiteral("发票结构没有生成")));
    EXPECT_EQ(refusals, 1) << "a layout that cannot make the tables is refused, not a failure";
    EXPECT_EQ(bytes(month()), monthBefore);
    EXPECT_EQ(bytes(templ()), templateBefore);
    EXPECT_EQ(dataFolderFiles(), filesBefore);
}

// The cases cover layouts with no line fields, with no header or footer fields, with a nameless
// field, with a name used twice in KPDW, and with a name that clashes with the DanWeiBianHao or ID
// column. The IDs 0, 4, 5 and 19 are rows of the layout file as the fixture provides it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RefusedRebuilds,
    ::testing::Values(RefusedRebuild{"NoLineFields", "DELETE FROM fp WHERE LeiXing = 2;"},
                      RefusedRebuild{"NoHeaderOrFooterFields", "DELETE FROM fp WHERE LeiXing IN (1, 3);"},
                      RefusedRebuild{"FieldWithoutName", "UPDATE fp SET Name = NULL WHERE ID = 5;"},
                      RefusedRebuild{"SameNameTwiceInKPDW", "UPDATE fp SET Name = '缴款单位' WHERE ID = 19;"},
                      RefusedRebuild{"EnterpriseNumberField", "UPDATE fp SET Name = 'DanWeiBianHao' WHERE ID = 0;"},
                      RefusedRebuild{"LineIdField", "UPDATE fp SET Name = 'ID' WHERE ID = 4;"}),
    [](const auto& info) { return std::string(info.param.name); });

// How a rebuild fails, and what it leaves, is the shared rebuild's (tested with it); the invoice file's
// own is the reason passed on with its closing sentence, and that it is no refusal.
TEST_F(PrintTables, AFailedRebuildSaysWhyAndThatTheStructureWasNotMade)
{
    // Removing the blank database makes the rebuild fail. The message names that file and ends
    // with the not-generated sentence, and `refusals` stays 0.
    makeMonthWithInvoices();
    QFile::remove(folder->data(QString::fromLatin1(dataFiles::blankDatabase)));
    EXPECT_FALSE(rebuild());
    ASSERT_EQ(errors.list().size(), 1);
    EXPECT_TRUE(errors.list().front().contains(QString::fromLatin1(dataFiles::blankDatabase)));
    EXPECT_TRUE(errors.list().front().endsWith(QStringLiteral("发票结构没有生成。")));
    EXPECT_EQ(refusals, 0);
}

// A fresh rebuild of the shipped layout must give the shipped template's KPDW and MX columns. The
// shipped template must hold no rows in either table.
TEST_F(PrintTables, TheShippedTemplateIsARebuildOfTheShippedLayout)
{
    const QString shipped =
        fixtures::shippedDir() + QStringLiteral("/Data/") + QString::fromLatin1(dataFiles::invoiceTemplate);
    ASSERT_TRUE(rebuild());
    for (const char* table : {"KPDW", "MX"}) {
        EXPECT_EQ(columnsOf(shipped, table), columnsOf(templ(), table)) << table;
        EXPECT_EQ(fixtures::probe(shipped, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(),
                  0);
    }
    // The rest of its layout is the rebuild's too: the same tables, stating the same version.
    for (const char* sql : {"SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                            "ORDER BY name)",
                            "PRAGMA user_version"})
        EXPECT_EQ(fixtures::probe(shipped, QString::fromLatin1(sql)),
                  fixtures::probe(templ(), QString::fromLatin1(sql)))
            << sql;
}

} // namespace
