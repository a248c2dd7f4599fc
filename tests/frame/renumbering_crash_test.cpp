// A renumbering, and a deletion of an enterprise's data, killed at points drawn over their writes, as
// kill -9 or a power cut would stop them, then the program started again (the completion it runs at
// its start, itself killed at a drawn point where it has anything to write, and run again): the
// register, the billing files of three years, and the ledger file with the charges of its late payments
// are together wholly before or wholly after, every file is sound, nothing is left unfinished, and a
// change found not made is made when repeated.
#include "tests/fixtures/kill_points.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

namespace {

constexpr int assignments = 200;
constexpr int ledgerRows = 20000;
constexpr int trials = 24;
const int years[] = {2024, 2025, 2026};
// The late payments of 001 that its printed invoice charges (and one of 002, which stays).
constexpr int charges = 5;

class RenumberingCrashTest : public fixtures::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        fixtures::exec(
            dw(),
            QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng) values ('001', '甲'), ('002', '乙');"
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into dwwrw (DanWeiBianHao, WuRanWuBianHao, PaiWuKou) "
                           "select '001', 'W' || i, 1 from n;")
                .arg(assignments));
        for (int year : years) {
            folder->copyShipped(QStringLiteral("QELVKZTMP.MDB"), QStringLiteral("qelvkz%1.mdb").arg(year));
            fixtures::exec(billing(year),
                           QStringLiteral("insert into KPKZK (DanWeiBianHao, M3) values ('001', 1), ('002', 0)"));
        }
        fixtures::exec(ledgers(),
                       QStringLiteral("CREATE TABLE \"ZNJ001\" (KaiPiaoRiQi DATETIME, FaPiaoBianHao TEXT(50) COLLATE "
                                      "NOCASE, FaPiaoJinE CURRENCY, ShouFeiJinE CURRENCY, DaoZhangQingKuang BYTE, "
                                      "DaoZhangRiQi DATETIME, PiaoJuLeiXing BYTE, ZNJYiShou BYTE);"
                                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into ZNJ001 (KaiPiaoRiQi, FaPiaoBianHao, FaPiaoJinE) "
                                      "select '2025-01-01', i, i from n;")
                           .arg(ledgerRows));
        fixtures::exec(ledgers(),
                       QStringLiteral("insert into ZhiNaJinJiShou (DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, WenShu, "
                                      "YueFen, ShengCheng, JiShou) values ('002', '5', '2025-01-01', 1, '2026-03-01', 1, 1);"
                                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into ZhiNaJinJiShou (DanWeiBianHao, FaPiaoBianHao, KaiPiaoRiQi, WenShu, "
                                      "YueFen, ShengCheng, DaYinBianHao, DaYinRiQi, JiShou) "
                                      "select '001', i, '2025-01-01', 1, '2026-02-01', 1, '7', '2026-03-01', 1 from n;")
                           .arg(charges));
    }

    QString dw() const { return folder->data(QStringLiteral("qelvdw.mdb")); }
    QString billing(int year) const { return folder->data(QStringLiteral("qelvkz%1.mdb").arg(year)); }
    QString ledgers() const { return folder->data(QStringLiteral("qelvdwznj.mdb")); }

    static int count(const QString& file, const QString& sql) { return fixtures::probe(file, sql).toInt(); }

    // What the files hold of a number: register rows, assignments, billing rows of each year, ledger
    // rows ("-" without a ledger), charges of its late payments.
    QString holds(const QString& n) const
    {
        QStringList found{
            QString::number(count(dw(), QStringLiteral("select count(*) from dw where DanWeiBianHao = '%1'").arg(n))),
            QString::number(
                count(dw(), QStringLiteral("select count(*) from dwwrw where DanWeiBianHao = '%1'").arg(n)))};
        for (int year : years)
            found << QString::number(
                count(billing(year), QStringLiteral("select count(*) from KPKZK where DanWeiBianHao = '%1'").arg(n)));
        const QString ledger = QStringLiteral("ZNJ") + n;
        const bool hasLedger =
            count(ledgers(), QStringLiteral("select count(*) from sqlite_master where name = '%1'").arg(ledger)) == 1;
        found << (hasLedger
                      ? QString::number(count(ledgers(), QStringLiteral("select count(*) from \"%1\"").arg(ledger)))
                      : QStringLiteral("-"));
        found << QString::number(
            count(ledgers(), QStringLiteral("select count(*) from ZhiNaJinJiShou where DanWeiBianHao = '%1'").arg(n)));
        return found.join(QLatin1Char(','));
    }
    // The enterprise's data under its old number 001 and its new one 101.
    QString state() const
    {
        return QStringLiteral("001: %1; 101: %2").arg(holds(QStringLiteral("001")), holds(QStringLiteral("101")));
    }
    // Changes recorded as unfinished in the register.
    int unfinished() const
    {
        if (count(dw(), QStringLiteral("select count(*) from sqlite_master where name = 'XGDWWBH'")) == 0)
            return 0;
        return count(dw(), QStringLiteral("select count(*) from XGDWWBH"));
    }

    void expectSoundFiles() const
    {
        QStringList files{dw(), ledgers()};
        for (int year : years)
            files << billing(year);
        for (const QString& f : files)
            EXPECT_EQ(fixtures::probe(f, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"))
                << f.toStdString();
    }

    static fixtures::ChildEnd child(const QStringList& arguments,
                                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        return fixtures::runToEnd(QStringLiteral(RENUMBERING_CHILD), arguments, environment);
    }

    // The operation killed at drawn points, each time followed by the completion the program runs as it
    // starts (killed at a drawn point of its own where it has anything to write, then run again to its
    // end); the files then hold the state before the operation or the state `after`, never a mix.
    void killTrials(const QStringList& operation, const QString& after)
    {
        const QString before = state();
        ASSERT_NE(before, after);
        const fixtures::FolderCopy atStart(folder->data());
        fixtures::PointListing points;
        fixtures::KillDraws draws;
        ASSERT_EQ(child(operation, points.counting()).output.trimmed(), QByteArray("start\ndone"));
        ASSERT_EQ(state(), after);
        ASSERT_EQ(unfinished(), 0);
        const QStringList listed = points.points();
        ASSERT_GT(listed.size(), 10) << "the child's writes were not seen";

        // The operation's first commit, the first point that deletes a file (a journal or super-journal),
        // is its deciding one: the billing files' transactions are held open until it is made. A kill from
        // there on leaves the completion work to do, so half the trials are drawn from those points.
        const long long count = listed.size();
        long long deciding = 1;
        while (deciding <= count && !listed[deciding - 1].contains(QStringLiteral(" delete ")))
            ++deciding;
        ASSERT_LE(deciding, count) << "no commit among the child's points";

        int wholeBefore = 0, wholeAfter = 0, completionsKilled = 0;
        for (int trial = 0; trial < trials; ++trial) {
            atStart.restore();
            const long long at = trial % 2 == 0 ? draws.draw(count) : deciding - 1 + draws.draw(count - deciding + 1);
            SCOPED_TRACE(draws.describe(trial, at, listed));
            ASSERT_TRUE(child(operation, fixtures::killingAt(at)).killed);

            // The program starts again.
            const fixtures::FolderCopy killed(folder->data());
            fixtures::PointListing completing;
            ASSERT_EQ(child({QStringLiteral("complete")}, completing.counting()).output.trimmed(),
                      QByteArray("start\ndone"));
            const QString completed = state();
            const QStringList completion = completing.points();
            if (!completion.isEmpty()) {
                // And is killed while it completes, and starts once more.
                killed.restore();
                const long long again = draws.draw(completion.size());
                SCOPED_TRACE(draws.describe(trial, again, completion));
                ASSERT_TRUE(child({QStringLiteral("complete")}, fixtures::killingAt(again)).killed);
                ASSERT_EQ(child({QStringLiteral("complete")}).output.trimmed(), QByteArray("start\ndone"));
                EXPECT_EQ(state(), completed);
                ++completionsKilled;
            }
            expectSoundFiles();
            EXPECT_EQ(unfinished(), 0);
            ASSERT_TRUE(completed == before || completed == after) << completed.toStdString();
            if (completed == before) {
                ++wholeBefore;
                // Repeated, the change completes.
                EXPECT_EQ(child(operation).output.trimmed(), QByteArray("start\ndone"));
                EXPECT_EQ(state(), after);
            } else {
                ++wholeAfter;
            }
        }
        RecordProperty("killed_before_deciding", wholeBefore);
        RecordProperty("killed_after_deciding", wholeAfter);
        RecordProperty("completions_killed", completionsKilled);
    }
};

TEST_F(RenumberingCrashTest, AKilledRenumberingLeavesEveryYearWhollyBeforeOrAfter)
{
    ASSERT_EQ(state(), QStringLiteral("001: 1,%1,1,1,1,%2,5; 101: 0,0,0,0,0,-,0").arg(assignments).arg(ledgerRows));
    killTrials({QStringLiteral("renumber"), QStringLiteral("001"), QStringLiteral("101")},
               QStringLiteral("001: 0,0,0,0,0,-,0; 101: 1,%1,1,1,1,%2,5").arg(assignments).arg(ledgerRows));
}

// The register row stays: the register window removes enterprises.
TEST_F(RenumberingCrashTest, AKilledDeletionLeavesEveryYearWhollyBeforeOrAfter)
{
    killTrials({QStringLiteral("delete"), QStringLiteral("001")},
               QStringLiteral("001: 1,0,0,0,0,-,0; 101: 0,0,0,0,0,-,0"));
}

} // namespace
