// The rebuild of a month's print file and its template that the invoice and the collection print files
// share: the new tables are made aside, replace the month's file only once complete and are copied over
// the template; documents are thrown away only after Yes; a failure anywhere leaves both files as they
// were and nothing transient behind. What each print file makes of its layout is tested with it.
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/error/error.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/data_layouts.h"
#include "qelv/domain/print_file_rebuild.h"
#include "tests/fixtures/db_peer.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using fixtures::bytes;

// "name size" of each column of a table, in order; empty when the file has no such table.
QStringList columnsOf(const QString& path, const QString& table)
{
    db::Connection conn;
    conn.openPath(path);
    QStringList out;
    if (conn.tableExists(table))
        for (const db::ColumnDef& c : conn.columns(table))
            out << QStringLiteral("%1 %2").arg(c.name).arg(c.size);
    return out;
}

int rowsOf(const QString& path, const QString& table)
{
    return fixtures::probe(path, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

class PrintFileRebuild : public fixtures::FolderTest {
protected:
    QString month() const { return folder->data(QStringLiteral("month.mdb")); }
    QString templ() const { return folder->data(QStringLiteral("template.mdb")); }
    QString transient() const { return folder->data(QStringLiteral("transient.mdb")); }
    QString kept() const { return folder->data(QStringLiteral("kept.mdb")); }

    // Two document tables: Doc with the enterprise number and `field`, and Line with an ID.
    printFiles::Rebuild request()
    {
        printFiles::Rebuild r;
        r.blank = folder->data(QString::fromLatin1(dataFiles::blankDatabase));
        r.month = month();
        r.templ = templ();
        r.transient = transient();
        r.kept = kept();
        r.documentTables = {QStringLiteral("Doc"), QStringLiteral("Line")};
        r.replaceQuestion = QStringLiteral("本月的文件中有已生成的单据。是否继续？");
        r.makeTables = [this](db::Connection& conn) {
            ++made;
            conn.createTable(QStringLiteral("Doc"), {printFiles::textColumn(QStringLiteral("DanWeiBianHao"), 50),
                                                     printFiles::textColumn(field, 100)});
            conn.createTable(QStringLiteral("Line"), {printFiles::textColumn(QStringLiteral("ID"), 10)});
        };
        return r;
    }

    // Runs the rebuild, answering with `yes` and keeping each question asked.
    bool rebuild(const printFiles::Rebuild& r, bool yes = true)
    {
        return printFiles::rebuild(r, [this, yes](const QString& q) {
            questions << q;
            return yes;
        });
    }
    bool rebuild(bool yes = true) { return rebuild(request(), yes); }

    // The month's file and the template as a first rebuild makes them, with a document in `table` of
    // the month's file.
    void makeMonthWithDocumentIn(const QString& table)
    {
        QFile::remove(month());
        QFile::remove(templ());
        ASSERT_TRUE(rebuild());
        fixtures::exec(month(), QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES;").arg(table));
        ASSERT_EQ(rowsOf(month(), table), 1);
        questions.clear();
        made = 0;
    }

    QStringList dataFolderFiles() const { return QDir(folder->data()).entryList(QDir::Files, QDir::Name); }
    bool nothingTransientLeft() const { return !QFile::exists(transient()) && !QFile::exists(kept()); }

    QString field = QStringLiteral("内容");
    QStringList questions;
    int made = 0;
};

TEST_F(PrintFileRebuild, WithoutAMonthsFileItIsMadeAndCopiedOverTheTemplateWithoutAsking)
{
    ASSERT_TRUE(rebuild());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(columnsOf(month(), QStringLiteral("Doc")), (QStringList{"DanWeiBianHao 50", "内容 100"}));
    EXPECT_EQ(columnsOf(month(), QStringLiteral("Line")), QStringList{"ID 10"});
    EXPECT_EQ(rowsOf(month(), QStringLiteral("Doc")), 0);
    EXPECT_EQ(bytes(month()), bytes(templ()));
    EXPECT_TRUE(nothingTransientLeft());
}

TEST_F(PrintFileRebuild, TheNewFileOfAKnownKindCarriesTodaysLayoutAndItsLookupIndex)
{
    printFiles::Rebuild r = request();
    r.month = folder->data(dataFiles::monthInvoices(QDate(2003, 5, 1)));
    r.makeTables = [](db::Connection& conn) {
        conn.createTable(QStringLiteral("KPDW"), {printFiles::textColumn(QStringLiteral("DanWeiBianHao"), 50)});
    };
    ASSERT_TRUE(rebuild(r));
    for (const QString& file : {r.month, templ()}) {
        EXPECT_EQ(fixtures::probe(file, QStringLiteral("PRAGMA user_version")).toInt(),
                  dataLayouts::current(dataFiles::Kind::InvoicePrint))
            << file.toStdString();
        EXPECT_EQ(fixtures::probe(file, QStringLiteral("SELECT count(*) FROM pragma_index_list('KPDW')")).toInt(), 1)
            << file.toStdString();
    }
}

// A month's file that holds no document is replaced without a question, whatever else it holds.
struct WithoutDocuments {
    const char* name;
    const char* sql; // run on a first rebuild's month file; null: the empty database instead
};
void PrintTo(const WithoutDocuments& c, std::ostream* os)
{
    *os << c.name;
}

class MonthsFilesWithoutDocuments : public PrintFileRebuild, public ::testing::WithParamInterface<WithoutDocuments> { };

TEST_P(MonthsFilesWithoutDocuments, AreReplacedWithoutAsking)
{
    if (GetParam().sql) {
        ASSERT_TRUE(rebuild());
        fixtures::exec(month(), QString::fromUtf8(GetParam().sql));
    } else {
        ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::blankDatabase)), month()));
    }
    field = QStringLiteral("备注");
    ASSERT_TRUE(rebuild());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(columnsOf(month(), QStringLiteral("Doc")), (QStringList{"DanWeiBianHao 50", "备注 100"}));
    EXPECT_EQ(columnsOf(month(), QStringLiteral("Line")), QStringList{"ID 10"});
    EXPECT_EQ(bytes(month()), bytes(templ()));
    EXPECT_TRUE(nothingTransientLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Files, MonthsFilesWithoutDocuments,
    ::testing::Values(WithoutDocuments{"TheEmptyDatabase", nullptr}, // as a failed build of the original left it
                      WithoutDocuments{"EmptyTables", ""},
                      WithoutDocuments{"OneDocumentTableMissing", "DROP TABLE Line;"},
                      WithoutDocuments{"RowsInAnotherTable",
                                       "CREATE TABLE Other (x TEXT); INSERT INTO Other VALUES ('1');"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintFileRebuild, ADocumentInAnyDocumentTableIsThrownAwayOnlyAfterYes)
{
    for (const QString& table : {QStringLiteral("Doc"), QStringLiteral("Line")}) {
        SCOPED_TRACE(table.toStdString());
        makeMonthWithDocumentIn(table);
        const QStringList filesBefore = dataFolderFiles();
        const QByteArray monthBefore = bytes(month()), templateBefore = bytes(templ());
        field = QStringLiteral("备注");

        EXPECT_FALSE(rebuild(false));
        EXPECT_EQ(questions, QStringList{request().replaceQuestion});
        EXPECT_EQ(made, 0) << "nothing is made before the answer";
        EXPECT_EQ(bytes(month()), monthBefore);
        EXPECT_EQ(bytes(templ()), templateBefore);
        EXPECT_EQ(dataFolderFiles(), filesBefore);

        EXPECT_TRUE(rebuild(true));
        EXPECT_EQ(questions.size(), 2);
        EXPECT_EQ(rowsOf(month(), QStringLiteral("Doc")) + rowsOf(month(), QStringLiteral("Line")), 0);
        EXPECT_EQ(columnsOf(month(), QStringLiteral("Doc")), (QStringList{"DanWeiBianHao 50", "备注 100"}));
        EXPECT_EQ(bytes(month()), bytes(templ()));
        EXPECT_TRUE(nothingTransientLeft());
    }
}

TEST_F(PrintFileRebuild, AMonthsFileThatCannotBeReadIsReplacedOnlyAfterYes)
{
    ASSERT_TRUE(rebuild());
    {
        QFile f(month());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray monthBefore = bytes(month()), templateBefore = bytes(templ());
    EXPECT_FALSE(rebuild(false));
    EXPECT_EQ(questions.size(), 1) << "a file that cannot be read may hold anything";
    EXPECT_EQ(bytes(month()), monthBefore);
    EXPECT_EQ(bytes(templ()), templateBefore);
    EXPECT_TRUE(rebuild(true));
    EXPECT_EQ(columnsOf(month(), QStringLiteral("Doc")).size(), 2);
}

TEST_F(PrintFileRebuild, ATransientFileLeftBehindIsTakenAway)
{
    {
        QFile f(transient());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a rebuild that was cut short");
    }
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(columnsOf(month(), QStringLiteral("Doc")).size(), 2);
    EXPECT_TRUE(nothingTransientLeft());
}

// Each way a rebuild fails, after a month's file with a document and its template were made: the
// failure is thrown, both files stay byte for byte and the folder holds the files it held.
struct Failure {
    const char* name;
    std::function<void(const fixtures::ProgramFolder&, printFiles::Rebuild&)> spoil;
    const char* reason; // in the description; empty: any
    int questions; // asked before it failed
};
void PrintTo(const Failure& c, std::ostream* os)
{
    *os << c.name;
}

class FailedRebuilds : public PrintFileRebuild, public ::testing::WithParamInterface<Failure> { };

TEST_P(FailedRebuilds, LeaveTheMonthsFileAndTheTemplateByteForByte)
{
    makeMonthWithDocumentIn(QStringLiteral("Doc"));
    printFiles::Rebuild r = request();
    GetParam().spoil(*folder, r);
    const QStringList filesBefore = dataFolderFiles();
    const QByteArray monthBefore = bytes(month()), templateBefore = bytes(templ());
    try {
        rebuild(r);
        ADD_FAILURE() << "the rebuild did not fail";
    } catch (const std::exception& e) {
        EXPECT_TRUE(platform::describe(e).contains(QString::fromUtf8(GetParam().reason)))
            << platform::describe(e).toStdString();
    }
    EXPECT_EQ(questions.size(), GetParam().questions);
    EXPECT_EQ(bytes(month()), monthBefore);
    EXPECT_EQ(bytes(templ()), templateBefore);
    EXPECT_TRUE(nothingTransientLeft());
    EXPECT_EQ(dataFolderFiles(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FailedRebuilds,
    ::testing::Values(
        Failure{"WithoutTheEmptyDatabase",
                [](const fixtures::ProgramFolder& f, printFiles::Rebuild&) {
                    QFile::remove(f.data(QString::fromLatin1(dataFiles::blankDatabase)));
                },
                dataFiles::blankDatabase, 0},
        Failure{"ATableRefused",
                [](const fixtures::ProgramFolder&, printFiles::Rebuild& r) {
                    r.makeTables = [](db::Connection& conn) {
                        conn.createTable(QStringLiteral("Doc"), {printFiles::textColumn(QStringLiteral("A"), 10)});
                        throw platform::Error(QStringLiteral("第二张表无法建立"));
                    };
                },
                "第二张表无法建立", 1},
        // A folder where the template should be: nothing can be copied over it.
        Failure{"ATemplateThatCannotBeReplaced",
                [](const fixtures::ProgramFolder&, printFiles::Rebuild& r) {
                    QFile::remove(r.templ);
                    QDir().mkpath(r.templ);
                },
                "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintFileRebuild, ATemplateThatCannotBeReplacedTakesAwayAMonthsFileThatWasNotThere)
{
    QDir().mkpath(templ());
    try {
        rebuild();
        ADD_FAILURE() << "the rebuild did not fail";
    } catch (const std::exception& e) {
        EXPECT_TRUE(platform::describe(e).contains(templ())) << "the failure is the template's";
    }
    EXPECT_FALSE(QFile::exists(month()));
    EXPECT_TRUE(nothingTransientLeft());
}

TEST_F(PrintFileRebuild, AFileAnotherCopyOfTheProgramHoldsKeepsBothFilesAsTheyWere)
{
    makeMonthWithDocumentIn(QStringLiteral("Doc"));
    const QByteArray monthBefore = bytes(month()), templateBefore = bytes(templ());
    for (const QString& held : {templ(), month()}) {
        SCOPED_TRACE(held.toStdString());
        fixtures::DbPeer peer;
        ASSERT_TRUE(peer.call({QStringLiteral("open"), held}).startsWith(QStringLiteral("ok")));
        try {
            rebuild();
            ADD_FAILURE() << "the rebuild did not fail";
        } catch (const std::exception& e) {
            EXPECT_TRUE(platform::describe(e).contains(QStringLiteral("文件正在使用")))
                << platform::describe(e).toStdString();
        }
        EXPECT_EQ(bytes(month()), monthBefore);
        EXPECT_EQ(bytes(templ()), templateBefore);
        EXPECT_TRUE(nothingTransientLeft());
        peer.call({QStringLiteral("close")});
    }
}

} // namespace
