// Data files that know their layout: a file of every earlier layout the program shipped is brought up to
// today's when the program opens it, and is then the layout the build ships today; opened again it is
// not touched; a file of a newer layout is refused, naming it, and left byte for byte as it was, whether
// it is opened, attached or compacted, copied, replaced, renamed or removed.
#include "platform/db/compact.h"
#include "platform/db/connection.h"
#include "platform/db/layouts.h"
#include "platform/db/transaction.h"
#include "platform/files/files.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/data_layouts.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using dataFiles::Kind;

QString earlierStatements(const char* name)
{
    QFile f(QStringLiteral(QELV_EARLIER_LAYOUTS_DIR "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a file's layout is, as SQLite tells it: each table's columns (name, declared type, required,
// default, key) and each index's columns, in name order. CHECK clauses are left out: the shipped
// scripts spell them, the layer's tables leave them to the write guard.
QStringList layoutOf(const QString& file)
{
    QStringList out;
    for (const QString& table : fixtures::probeRows(
             file, QStringLiteral("select name from sqlite_master where type = 'table' order by name"))) {
        out << QStringLiteral("table ") + table;
        out << fixtures::probeRows(file,
                                   QStringLiteral("select name, type, \"notnull\", dflt_value, pk "
                                                  "from pragma_table_info('%1') order by cid")
                                       .arg(table));
        for (const QString& index : fixtures::probeRows(
                 file, QStringLiteral("select name from pragma_index_list('%1') order by name").arg(table)))
            out << QStringLiteral("index %1 on %2: ").arg(index, table) +
                    fixtures::probeRows(
                        file, QStringLiteral("select name from pragma_index_info('%1') order by seqno").arg(index))
                        .join(QLatin1Char(','));
    }
    return out;
}

// Every row of every table, so that a step that lost one shows.
QStringList rowsOf(const QString& file)
{
    QStringList out;
    for (const QString& table :
         fixtures::probeRows(file, QStringLiteral("select name from sqlite_master where type = 'table' order by name")))
        out << table + QLatin1Char(':') +
                fixtures::probeRows(file, QStringLiteral("select * from \"%1\" order by rowid").arg(table))
                    .join(QLatin1Char(';'));
    return out;
}

int versionOf(const QString& file)
{
    return fixtures::probe(file, QStringLiteral("PRAGMA user_version")).toInt();
}

// A file made from statements as the build of that time made it: the statements, then the version.
void makeFile(const QString& path, const QString& statements, int version)
{
    QFile::remove(path);
    fixtures::exec(path,
                   QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN;\n%1\nCOMMIT; PRAGMA user_version = %2")
                       .arg(statements)
                       .arg(version));
}

struct Earlier {
    const char* statements; // under earlier_layouts/
    const char* file; // the name it is opened under
    int version; // what it states
    const char* shippedToday; // the file of the build whose layout it must have once brought up
};

void PrintTo(const Earlier& e, std::ostream* os)
{
    *os << e.statements << " as " << e.file << " of version " << e.version;
}

class EarlierLayouts : public fixtures::FolderTest, public ::testing::WithParamInterface<Earlier> { };

TEST_P(EarlierLayouts, AreBroughtUpToTodaysWhenOpenedAndLeftAsTheyAreAfter)
{
    const Earlier& e = GetParam();
    const QString name = QString::fromLatin1(e.file);
    const QString path = folder->data(name);
    makeFile(path, earlierStatements(e.statements), e.version);
    const QStringList rowsBefore = rowsOf(path);
    ASSERT_FALSE(rowsBefore.isEmpty()) << e.statements;
    const Kind kind = *dataFiles::kindOf(name);

    {
        db::Connection c(db::DataFile{name});
        EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), dataLayouts::current(kind));
    }
    EXPECT_EQ(versionOf(path), dataLayouts::current(kind));
    const QString shipped = fixtures::shippedDir() + QStringLiteral("/Data/") + QString::fromLatin1(e.shippedToday);
    EXPECT_EQ(versionOf(shipped), dataLayouts::current(kind));
    EXPECT_EQ(layoutOf(path), layoutOf(shipped));
    // Every row it had is there, each table it had with them.
    const QStringList rowsAfter = rowsOf(path);
    for (const QString& table : rowsBefore)
        EXPECT_TRUE(rowsAfter.contains(table)) << table.toStdString();
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // Up to date, it is read and written as it is, and opening it writes nothing.
    const QByteArray upToDate = fixtures::bytes(path);
    {
        db::Connection c(db::DataFile{name});
        EXPECT_GT(c.scalar(QStringLiteral("select count(*) from sqlite_master")).toInt(), 0);
    }
    EXPECT_EQ(fixtures::bytes(path), upToDate);
}

INSTANTIATE_TEST_SUITE_P(
    AsShipped, EarlierLayouts,
    ::testing::Values(
        // Plain passwords in a column of 50 characters.
        Earlier{"qelvSetUp-1.sql", "qelvSetUp.mdb", 1, "qelvSetUp.mdb"},
        // No index of the assignments, no record of a renumbering.
        Earlier{"qelvdw-1.sql", "qelvdw.mdb", 1, "qelvdw.mdb"},
        // KPKZK alone, in the template and in a year's file copied from it.
        Earlier{"QELVKZTMP-1.sql", "QELVKZTMP.MDB", 1, "QELVKZTMP.MDB"},
        Earlier{"QELVKZTMP-1.sql", "qelvkz2003.mdb", 1, "QELVKZTMP.MDB"},
        // With the statistics tables, without indexes.
        Earlier{"QELVKZTMP-1-statistics.sql", "qelvkz2004.mdb", 1, "QELVKZTMP.MDB"},
        Earlier{"qelvDataPrint-1.sql", "qelvdataPrint2003_5.mdb", 1, "qelvDataPrint.mdb"},
        // Without indexes, and with them but without the list of charged late payments.
        Earlier{"qelvfpPrint-1.sql", "qelvfpPrint.mdb", 1, "qelvfpPrint.mdb"},
        Earlier{"qelvfpPrint-1-indexed.sql", "qelvfpPrint2003_12.mdb", 1, "qelvfpPrint.mdb"},
        Earlier{"qelvtztmp-1.sql", "qelvtzPrint2003_5.mdb", 1, "qelvtztmp.mdb"},
        Earlier{"qelvtztmp-1-indexed.sql", "qelvtztmp.mdb", 1, "qelvtztmp.mdb"},
        // The documents without the invoices they were made from.
        Earlier{"qelvwtPrint-1.sql", "qelvwtPrint2003_5.mdb", 1, "qelvwtPrint.mdb"},
        // A file that states no version at all (made by another tool) is taken for the first layout.
        Earlier{"qelvdw-1.sql", "qelvdw.mdb", 0, "qelvdw.mdb"},
        Earlier{"qelvwrw-1.sql", "qelvwrw.mdb", 0, "qelvwrw.mdb"}),
    [](const ::testing::TestParamInfo<Earlier>& info) {
        return QString::fromLatin1(info.param.file).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString() + "_" +
            std::to_string(info.param.version) + "_" + std::to_string(info.index);
    });

class EarlierLayout : public fixtures::FolderTest { };

TEST_F(EarlierLayout, APasswordColumnWidenedKeepsThePlainPasswordsOnlyInTheirRows)
{
    const QString name = QString::fromLatin1(dataFiles::setUp);
    const QString path = folder->data(name);
    makeFile(path, earlierStatements("qelvSetUp-1.sql"), 1);
    fixtures::exec(path, QStringLiteral("INSERT INTO \"User\" VALUES ('clerk', 'sEcret-plain-7')"));
    ASSERT_EQ(fixtures::bytes(path).count("sEcret-plain-7"), 1);
    {
        db::Connection c(db::DataFile{name});
        EXPECT_EQ(c.scalar(QStringLiteral("select PassWord from [User] where UserName = 'clerk'")).toString(),
                  QStringLiteral("sEcret-plain-7"));
        // A hash fits now.
        EXPECT_NO_THROW(c.execute(QStringLiteral("update [User] set PassWord = ? where UserName = 'admin'"),
                                  {QString(200, QLatin1Char('h'))}));
    }
    // The row itself, and no copy in the pages the narrow table left.
    EXPECT_EQ(fixtures::bytes(path).count("sEcret-plain-7"), 1);
}

TEST_F(EarlierLayout, AStepThatFailsLeavesTheFileAsItWasAndTheMessageNamesIt)
{
    const QString name = QString::fromLatin1(dataFiles::enterprises);
    const QString path = folder->data(name);
    // The index comes first, then the record of a renumbering, whose name a view of the file holds.
    makeFile(path, earlierStatements("qelvdw-1.sql") + QStringLiteral("\nCREATE VIEW XGDWWBH AS SELECT 1;"), 1);
    const QByteArray before = fixtures::bytes(path);
    try {
        db::Connection c(db::DataFile{name});
        FAIL() << "an earlier file that cannot be brought up was opened";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
    }
    EXPECT_EQ(fixtures::bytes(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

TEST_F(EarlierLayout, AnAttachedFileIsBroughtUpAsAnOpenedOne)
{
    const QString name = QString::fromLatin1(dataFiles::setUp);
    makeFile(folder->data(name), earlierStatements("qelvSetUp-1.sql"), 1);
    db::Connection c(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
    c.attach(db::DataFile{name}, QStringLiteral("s"));
    EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA s.user_version")).toInt(), dataLayouts::current(Kind::SetUp));
    EXPECT_EQ(versionOf(folder->data(name)), dataLayouts::current(Kind::SetUp));
}

// A file of each kind, under a name of that kind.
struct OfKind {
    Kind kind;
    const char* shipped; // the shipped file it is a copy of
    const char* file; // the name it is opened under
};

const OfKind kEveryKind[] = {
    {Kind::SetUp, dataFiles::setUp, dataFiles::setUp},
    {Kind::Enterprises, dataFiles::enterprises, dataFiles::enterprises},
    {Kind::Pollutants, dataFiles::pollutants, dataFiles::pollutants},
    {Kind::SpecialEquivalents, dataFiles::specialEquivalents, dataFiles::specialEquivalents},
    {Kind::LateFeeLedgers, dataFiles::lateFeeLedgers, dataFiles::lateFeeLedgers},
    {Kind::Blank, dataFiles::blankDatabase, dataFiles::blankDatabase},
    {Kind::Billing, dataFiles::billingTemplate, "qelvkz2003.mdb"},
    {Kind::FeeList, dataFiles::feeListTemplate, "qelvdataPrint2003_5.mdb"},
    {Kind::PrintLayouts, dataFiles::printLayouts, dataFiles::printLayouts},
    {Kind::InvoicePrint, dataFiles::invoiceTemplate, "qelvfpPrint2003_5.mdb"},
    {Kind::NoticePrint, dataFiles::noticeTemplate, dataFiles::noticeTemplate},
    {Kind::CollectionPrint, dataFiles::collectionTemplate, "qelvwtPrint2003_5.mdb"},
    {Kind::DischargeData, dataFiles::blankDatabase, "qelvdata2003_5.mdb"},
};

void PrintTo(const OfKind& k, std::ostream* os)
{
    *os << k.file;
}

class NewerLayouts : public fixtures::FolderTest, public ::testing::WithParamInterface<OfKind> {
protected:
    // The shipped file under the name, stating the version after today's, with free pages to give back;
    // `wal` keeps it in the journal mode a later program might choose.
    QString newer(bool wal = false)
    {
        const OfKind& k = GetParam();
        const QString path = folder->data(QString::fromLatin1(k.file));
        QFile::remove(path);
        EXPECT_TRUE(
            QFile::copy(fixtures::shippedDir() + QStringLiteral("/Data/") + QString::fromLatin1(k.shipped), path));
        fixtures::exec(path,
                       QStringLiteral("CREATE TABLE later (x); INSERT INTO later VALUES (randomblob(20000)); "
                                      "DROP TABLE later; PRAGMA user_version = %1")
                           .arg(dataLayouts::current(k.kind) + 1));
        if (wal)
            fixtures::exec(path, QStringLiteral("PRAGMA journal_mode = WAL"));
        EXPECT_GT(fixtures::freePages(path), 0);
        return path;
    }
    void expectRefusedNaming(const std::function<void()>& open, const QString& path)
    {
        try {
            open();
            ADD_FAILURE() << "a newer file was taken: " << path.toStdString();
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
        }
    }
};

TEST_P(NewerLayouts, AreRefusedNamingTheFileAndLeftByteForByte)
{
    const QString name = QString::fromLatin1(GetParam().file);
    const QString path = newer();
    const QByteArray before = fixtures::bytes(path);
    expectRefusedNaming([&] { db::Connection c(db::DataFile{name}); }, path);
    EXPECT_EQ(fixtures::bytes(path), before);
    const char* other = GetParam().kind == Kind::Pollutants ? dataFiles::specialEquivalents : dataFiles::pollutants;
    db::Connection c(db::DataFile{QString::fromLatin1(other)});
    expectRefusedNaming([&] { c.attach(db::DataFile{name}, QStringLiteral("later")); }, path);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from pragma_database_list")).toInt(), 1);
    EXPECT_EQ(fixtures::bytes(path), before);
    expectRefusedNaming([&] { db::compact(path, QString::fromLatin1(dataFiles::compactionTransient)); }, path);
    EXPECT_EQ(fixtures::bytes(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

TEST_P(NewerLayouts, KeepTheirJournalModeToo)
{
    const QString name = QString::fromLatin1(GetParam().file);
    const QString path = newer(true);
    const QByteArray before = fixtures::bytes(path);
    expectRefusedNaming([&] { db::Connection c(db::DataFile{name}); }, path);
    EXPECT_EQ(fixtures::bytes(path), before);
    EXPECT_EQ(fixtures::probe(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

// What the runs say of a file of a newer layout.
QString newerMessage(const QString& path, int version, int today)
{
    try {
        db::refuseNewer(path, version, today);
    } catch (const db::Error& e) {
        return e.description();
    }
    return QString();
}

// The data folder's files and folders, the marks of files in use apart.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Nor is it changed as a file: each change the files layer makes that would copy it, put another file
// in its place or take it away is refused with the runs' message before anything is touched.
TEST_P(NewerLayouts, AreNeitherCopiedNorReplacedNorTakenAway)
{
    const QString path = newer();
    const int today = dataLayouts::current(GetParam().kind);
    // A file of no kind, as the transient files are.
    const QString other = folder->data(QString::fromLatin1(dataFiles::printTablesTransient));
    ASSERT_TRUE(QFile::copy(fixtures::shippedDir() + QStringLiteral("/Data/") +
                                QString::fromLatin1(dataFiles::blankDatabase),
                            other));
    const QByteArray before = fixtures::bytes(path);
    const QByteArray otherBefore = fixtures::bytes(other);
    const QStringList entries = entriesOf(folder->data());
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"copied", [&] { files::copy(path, folder->data(QStringLiteral("copy.mdb"))); }},
        {"copied into a new name", [&] { files::copyNew(path, folder->data(QStringLiteral("sub/copy.mdb"))); }},
        {"copied over", [&] { files::copy(other, path); }},
        {"replaced", [&] { files::replace(other, path); }},
        {"put in another's place", [&] { files::replace(path, other); }},
        {"renamed", [&] { files::rename(path, folder->data(QStringLiteral("renamed.mdb"))); }},
        {"removed", [&] { files::remove(path); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        try {
            c.make();
            ADD_FAILURE() << "a newer file was " << c.what;
        } catch (const files::Error& e) {
            EXPECT_EQ(e.description(), newerMessage(path, today + 1, today));
        }
        EXPECT_EQ(fixtures::bytes(path), before);
        EXPECT_EQ(fixtures::bytes(other), otherBefore);
        EXPECT_EQ(entriesOf(folder->data()), entries);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, NewerLayouts, ::testing::ValuesIn(kEveryKind), [](const ::testing::TestParamInfo<OfKind>& info) {
        return QString::fromLatin1(info.param.file).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });

// A file of no kind (a transient one, a copy kept aside) is copied and taken away whatever version it
// states, and so is one of a kind stating today's.
using ChangedAsFiles = fixtures::FolderTest;

TEST_F(ChangedAsFiles, FilesOfNoKindOrOfTodaysLayoutAreCopiedReplacedAndRemovedAsBefore)
{
    const QString shippedBlank =
        fixtures::shippedDir() + QStringLiteral("/Data/") + QString::fromLatin1(dataFiles::blankDatabase);
    const QString transient = folder->data(QString::fromLatin1(dataFiles::printTablesTransient));
    ASSERT_TRUE(QFile::copy(shippedBlank, transient));
    fixtures::exec(transient, QStringLiteral("PRAGMA user_version = 999"));
    const QString month = folder->data(dataFiles::monthInvoices(QDate(2003, 5, 1)));
    files::copy(transient, folder->data(QString::fromLatin1(dataFiles::printFileKept)));
    EXPECT_EQ(versionOf(folder->data(QString::fromLatin1(dataFiles::printFileKept))), 999);
    files::copy(folder->data(QString::fromLatin1(dataFiles::invoiceTemplate)), month);
    EXPECT_EQ(versionOf(month), dataLayouts::current(Kind::InvoicePrint));
    files::replace(folder->data(QString::fromLatin1(dataFiles::printFileKept)), transient);
    files::remove(transient);
    files::remove(month);
    EXPECT_FALSE(QFile::exists(transient));
    EXPECT_FALSE(QFile::exists(month));
}

TEST(DataLayouts, EveryShippedFileStatesItsKindsVersionOfToday)
{
    for (const QString& name : dataFiles::shipped()) {
        const std::optional<Kind> kind = dataFiles::kindOf(name);
        ASSERT_TRUE(kind) << name.toStdString();
        EXPECT_EQ(versionOf(fixtures::shippedDir() + QStringLiteral("/Data/") + name), dataLayouts::current(*kind))
            << name.toStdString();
    }
}

} // namespace
