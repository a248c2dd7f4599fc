// The yearly billing file and its rows, and the late-fee ledgers: made once, left alone afterwards.
#include "platform/db/connection.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>

using BillingLedgerTest = fixtures::FolderTest;

// ensureYearFile returns true only when it copies the template into a missing year file. Any later
// call must return false and keep what the file already holds.
TEST_F(BillingLedgerTest, TheYearFileIsCopiedFromTheTemplateOnceAndThenLeftAlone)
{
    const QString file = folder->data(QStringLiteral("qelvkz2026.mdb"));
    ASSERT_FALSE(QFile::exists(file));
    EXPECT_TRUE(billingControl::ensureYearFile(folder->dataFolder(), 2026));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(fixtures::probe(file, QStringLiteral("select count(*) from KPKZK")).toInt(), 0);
    // A row put in by hand proves that the second call does not copy the template over the
    // existing file.
    fixtures::exec(file, QStringLiteral("insert into KPKZK (DanWeiBianHao) values ('0012')"));
    EXPECT_FALSE(billingControl::ensureYearFile(folder->dataFolder(), 2026));
    EXPECT_EQ(fixtures::probe(file, QStringLiteral("select count(*) from KPKZK")).toInt(), 1) << "not copied over";
    // Another spelling of the same file counts as the file.
    QFile::rename(file, folder->data(QStringLiteral("QELVKZ2026.MDB")));
    // After the rename, only the case of the name differs, and the file must still be found rather
    // than copied again.
    EXPECT_FALSE(billingControl::ensureYearFile(folder->dataFolder(), 2026));
}

// ensureRow returns true only when it inserts the row. Later calls return false and leave the
// row's month columns as they were written.
TEST_F(BillingLedgerTest, TheBillingRowIsInsertedOnceWithOnlyItsNumber)
{
    billingControl::ensureYearFile(folder->dataFolder(), 2026);
    db::Connection billing(db::DataFile{dataFiles::billing(2026)});
    EXPECT_TRUE(billingControl::ensureRow(billing, QStringLiteral("0012")));
    billing.execute(QStringLiteral("update KPKZK set M3 = 1, M3B = 'x'"));
    EXPECT_FALSE(billingControl::ensureRow(billing, QStringLiteral("0012")));
    EXPECT_FALSE(billingControl::ensureRow(billing, QStringLiteral("0012"))) << "still one row";
    const QString file = folder->data(dataFiles::billing(2026));
    // One query joins the row count, the number and three month columns into a single text, so one
    // comparison checks all of them. The number stays "0012", so it is kept as text, and M4, which
    // was never written, reads as 0.
    EXPECT_EQ(fixtures::probe(file,
                              QStringLiteral("select count(*) || '|' || max(DanWeiBianHao) || '|' || max(M3) || "
                                             "'|' || max(M3B) || '|' || max(M4) from KPKZK"))
                  .toString(),
              QStringLiteral("1|0012|1|x|0"))
        << "the leading zeros kept, the row left alone, the other months at their defaults";
}

// The ledger table is named ZNJ followed by the number exactly as it was given when the ledger was
// made. Both ensure and find match the number without regard to case, so "0A1" reaches ZNJ0a1 and
// the row inserted earlier survives.
TEST_F(BillingLedgerTest, TheLedgerIsMadeOnceWithItsEightFieldsInOrderAndFoundWithoutRegardToCase)
{
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    EXPECT_TRUE(lateFeeLedger::ensure(ledgers, QStringLiteral("0a1")));
    QStringList names;
    for (const db::ColumnDef& c : ledgers.columns(QStringLiteral("ZNJ0a1")))
        names << c.name;
    EXPECT_EQ(names,
              QStringList({"KaiPiaoRiQi", "FaPiaoBianHao", "FaPiaoJinE", "ShouFeiJinE", "DaoZhangQingKuang",
                           "DaoZhangRiQi", "PiaoJuLeiXing", "ZNJYiShou"}));
    const QList<db::ColumnDef> cols = ledgers.columns(QStringLiteral("ZNJ0a1"));
    // These checks hold the types and the text width of the columns that the late-fee code reads
    // and writes.
    EXPECT_EQ(cols[0].type, db::ColumnType::DateTime);
    EXPECT_EQ(cols[1].type, db::ColumnType::Text);
    EXPECT_EQ(cols[1].size, 50);
    EXPECT_EQ(cols[2].type, db::ColumnType::Currency);
    EXPECT_EQ(cols[4].type, db::ColumnType::Byte);
    ledgers.execute(QStringLiteral("insert into ZNJ0a1 (FaPiaoBianHao) values ('7')"));
    EXPECT_FALSE(lateFeeLedger::ensure(ledgers, QStringLiteral("0A1"))) << "the same ledger to the file";
    EXPECT_EQ(lateFeeLedger::find(ledgers, QStringLiteral("0A1")), QStringLiteral("ZNJ0a1"));
    EXPECT_EQ(ledgers.scalar(QStringLiteral("select count(*) from ZNJ0a1")).toInt(), 1);
    EXPECT_TRUE(lateFeeLedger::find(ledgers, QStringLiteral("0b1")).isEmpty());
}

// Names reads the ledger table names once and must give the same answer as find for every number
// asked. The numbers include one with a non-Latin character, and "012", which must not match
// "0012".
TEST_F(BillingLedgerTest, TheLedgerNamesReadOnceFindEachLedgerAsTheFileDoes)
{
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    for (const char* number : {"0a1", "0012", "区1"})
        lateFeeLedger::ensure(ledgers, QString::fromUtf8(number));
    const lateFeeLedger::Names names(ledgers);
    for (const char* asked : {"0A1", "0a1", "0012", "区1", "0b1", "012", "区2"})
        EXPECT_EQ(names.find(QString::fromUtf8(asked)), lateFeeLedger::find(ledgers, QString::fromUtf8(asked)))
            << asked;
    EXPECT_EQ(names.find(QStringLiteral("0A1")), QStringLiteral("ZNJ0a1"));
}
