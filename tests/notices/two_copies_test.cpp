// Two copies of the program on one program folder, each started together with the other at offsets
// drawn from a seeded generator (the seed is printed; QELV_KILL_SEED draws them again): the files end
// as one copy's work after the other's would leave them, and a copy whose work did not happen says why.
//   - Two generations of one month (invoices, notices): one run in the print file, never both.
//   - A renumbering beside a generation whose list is read as its window reads it: the enterprise is
//     in the run, under either number, or the run names it.
//   - A payment beside a notice run: both complete, one waiting for the other, instead of both giving
//     up, each holding a file the other needs next.
//   - The invoice print beside a generation of its month: the invoices recorded are those the print
//     file holds, never those of a run the other copy replaced in between.
//   - A run under another operator's account on a folder shared through a group: kept out by the run
//     another copy holds, or refused when it cannot write the run's lock file.
#include "tests/fixtures/db_peer.h"
#include "tests/fixtures/kill_points.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/charge_rule.h"
#include "tests/notices/generation_county.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>

namespace {

constexpr int trials = 16;
// Offsets of either copy's start, 0 to 50 ms.
constexpr int maxOffsetMs = 50;

using Kind = fixtures::GenerationKind;
using fixtures::invoiceRun;
using fixtures::noticeRun;

class TwoCopies : public fixtures::GenerationCounty {
protected:
    void SetUp() override
    {
        GenerationCounty::SetUp();
        // 1003's March invoice is unpaid, for a payment beside a run.
        billing->execute(QStringLiteral("update KPKZK set M3 = 1, M3P = '77', M3M = 500, M3DATE = '2003-03-01', "
                                        "M3MD = 0 where DanWeiBianHao = '1003'"));
        ledgers->execute(QStringLiteral("insert into ZNJ1003 values ('2003-03-01', '77', 500, 500, 0, NULL, 0, 0)"));
        letGo();
    }

    fixtures::ChildRun generation(const Kind& kind, const char* user, const QStringList& list = enterprises) const
    {
        return {QStringLiteral(GENERATION_CHILD), generationArguments(kind, user, list)};
    }
    static QString alone(const fixtures::ChildRun& run)
    {
        return QString::fromUtf8(fixtures::runToEnd(run).output.trimmed());
    }
    int offset() { return int(draws.draw(maxOffsetMs * 1000 + 1) - 1); }
    std::string trace(int trial, int a, int b) const
    {
        return QStringLiteral("trial %1, offsets %2 and %3 µs, seed %4")
            .arg(trial)
            .arg(a)
            .arg(b)
            .arg(draws.seed())
            .toStdString();
    }

    // What the print file, the ledgers and the billing rows hold, one line a table.
    QStringList everything(const Kind& kind) const
    {
        return content(kind) << QStringLiteral("KPKZK: ") +
                                    fixtures::probeRows(folder->data(dataFiles::billing(2003)),
                                                        QStringLiteral("select * from KPKZK order by DanWeiBianHao"))
                                        .join(QStringLiteral(" ; "));
    }
    // The enterprises with lines in the print file.
    QStringList inRun(const Kind& kind) const
    {
        return fixtures::probeRows(printFile(kind), QStringLiteral("select distinct DanWeiBianHao from MX order by 1"));
    }

    void twoGenerations(const Kind& kind)
    {
        const fixtures::FolderCopy atStart(folder->data());
        // One after the other, either way round.
        ASSERT_EQ(alone(generation(kind, "张三")), QStringLiteral("done 3"));
        ASSERT_EQ(alone(generation(kind, "王五")), QStringLiteral("done 3"));
        const QStringList afterWang = everything(kind);
        atStart.restore();
        ASSERT_EQ(alone(generation(kind, "王五")), QStringLiteral("done 3"));
        ASSERT_EQ(alone(generation(kind, "张三")), QStringLiteral("done 3"));
        const QStringList afterZhang = everything(kind);
        ASSERT_NE(afterWang, afterZhang);

        QMap<QString, int> outcomes;
        for (int trial = 0; trial < trials; ++trial) {
            atStart.restore();
            const int a = offset(), b = offset();
            SCOPED_TRACE(trace(trial, a, b));
            const auto [zhang, wang] = fixtures::runTogether(generation(kind, "张三"), a, generation(kind, "王五"), b);
            const QString zhangSaid = QString::fromUtf8(zhang.output.trimmed());
            const QString wangSaid = QString::fromUtf8(wang.output.trimmed());

            const QStringList now = everything(kind);
            EXPECT_TRUE(now == afterWang || now == afterZhang) << "not one run after the other:\n"
                                                               << now.join(QLatin1Char('\n')).toStdString();
            // Each copy generated or said why not: the other copy's run of the month, by name.
            for (const QString& said : {zhangSaid, wangSaid})
                EXPECT_TRUE(said == QStringLiteral("done 3") ||
                            (said.startsWith(QStringLiteral("error ")) &&
                             said.contains(QStringLiteral("另一个程序正在生成 2003年05月的"))))
                    << said.toStdString();
            if (zhangSaid != QStringLiteral("done 3")) {
                EXPECT_EQ(now, afterWang);
            }
            if (wangSaid != QStringLiteral("done 3")) {
                EXPECT_EQ(now, afterZhang);
            }
            ++outcomes[zhangSaid == QStringLiteral("done 3") && wangSaid == QStringLiteral("done 3")
                           ? QStringLiteral("both ran, one after the other")
                           : QStringLiteral("one ran, the other was refused")];
        }
        for (auto o = outcomes.cbegin(); o != outcomes.cend(); ++o)
            std::cout << o.value() << " of " << trials << " trials: " << o.key().toStdString() << std::endl;
    }

    void renumberingBesideGeneration(const Kind& kind)
    {
        const fixtures::FolderCopy atStart(folder->data());
        const fixtures::ChildRun renumbering{
            QStringLiteral(RENUMBERING_CHILD),
            {QStringLiteral("renumber"), QStringLiteral("1002"), QStringLiteral("2002")}};
        QMap<QString, int> outcomes;
        for (int trial = 0; trial < trials; ++trial) {
            atStart.restore();
            const int a = offset(), b = offset();
            SCOPED_TRACE(trace(trial, a, b));
            const auto [run, renumbered] =
                fixtures::runTogether(generation(kind, "张三", {QStringLiteral("listed")}), a, renumbering, b);
            const QString runSaid = QString::fromUtf8(run.output.trimmed());
            EXPECT_TRUE(renumbered.output.trimmed().endsWith("done")) << renumbered.output.toStdString();

            const QStringList taken = inRun(kind);
            const bool inTheRun = taken.contains(QStringLiteral("1002")) || taken.contains(QStringLiteral("2002"));
            const bool named = runSaid.contains(QStringLiteral("gone 1002")) ||
                (runSaid.startsWith(QStringLiteral("error ")) && !runSaid.contains(QStringLiteral("database")));
            EXPECT_TRUE(inTheRun || named)
                << "the renumbered enterprise is neither in the run nor named:\n"
                << runSaid.toStdString() << "\nin the run: " << taken.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(taken.contains(QStringLiteral("1001")) || runSaid.startsWith(QStringLiteral("error ")))
                << runSaid.toStdString();
            ++outcomes[inTheRun                                      ? QStringLiteral("in the run")
                           : runSaid.contains(QStringLiteral("gone 1002")) ? QStringLiteral("named as left out")
                                                                           : QStringLiteral("named in: ") + runSaid];
        }
        for (auto o = outcomes.cbegin(); o != outcomes.cend(); ++o)
            std::cout << o.value() << " of " << trials << " trials: the enterprise " << o.key().toStdString()
                      << std::endl;
    }

    // Every file of the data folder but the lock files, with its bytes.
    QMap<QString, QByteArray> folderBytes() const
    {
        QMap<QString, QByteArray> out;
        for (QDirIterator it(folder->data(), QDir::Files | QDir::Hidden); it.hasNext();) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral(".lock")))
                out.insert(it.fileName(), fixtures::bytes(path));
        }
        return out;
    }

    // The other account's run beside this account's copy holding the month's run: the lock file that
    // copy made beside the print file is the group's, as the print file is; when the other account cannot
    // write it (another account's, left at 0644 by an earlier version), its run is refused, naming the
    // lock file, and nothing changes, where it used to generate the month beside the run that held it.
    // Once the lock file is the group's again and free, the other account's run takes it.
    void underAnotherAccount(const Kind& kind)
    {
        fixtures::shareWithOtherAccount(folder->path());
        const QFileInfo print(printFile(kind));
        const QString lock = print.absolutePath() + QStringLiteral("/.") + print.fileName().toLower() +
            QStringLiteral(".work.lock");
        fixtures::DbPeer holder;
        ASSERT_EQ(holder.call({QStringLiteral("work"), print.absoluteFilePath(),
                               QStringLiteral("生成 2003年05月的单据（操作员 张三）")}),
                  QStringLiteral("ok"));
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(st.st_gid, fixtures::otherGroup);

        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        fixtures::ChildRun run = generation(kind, "李四");
        run.account = fixtures::Account::Other;
        const QMap<QString, QByteArray> before = folderBytes();
        const QString said = alone(run);
        EXPECT_TRUE(said.startsWith(QStringLiteral("error 无法使用锁文件 ") + lock + QStringLiteral("（")))
            << said.toStdString();
        EXPECT_TRUE(folderBytes() == before) << "the refused run changed the data folder";

        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0660), 0);
        ASSERT_EQ(holder.call({QStringLiteral("endwork")}), QStringLiteral("ok"));
        EXPECT_EQ(alone(run), QStringLiteral("done 3"));
    }

    fixtures::KillDraws draws;
};

TEST_F(TwoCopies, TwoInvoiceGenerationsOfOneMonthLeaveOneRun)
{
    twoGenerations(invoiceRun);
}

TEST_F(TwoCopies, TwoNoticeGenerationsOfOneMonthLeaveOneRun)
{
    twoGenerations(noticeRun);
}

TEST_F(TwoCopies, AnEnterpriseRenumberedBesideAnInvoiceRunIsInTheRunOrNamed)
{
    renumberingBesideGeneration(invoiceRun);
}

TEST_F(TwoCopies, AnEnterpriseRenumberedBesideANoticeRunIsInTheRunOrNamed)
{
    renumberingBesideGeneration(noticeRun);
}

TEST_F(TwoCopies, APaymentBesideANoticeRunWaitsForItInsteadOfBothGivingUp)
{
    const fixtures::FolderCopy atStart(folder->data());
    const fixtures::ChildRun payment{QStringLiteral(COLLECTION_CHILD),
                                     {QStringLiteral("pay"), QStringLiteral("1003"), QStringLiteral("77"),
                                      QStringLiteral("2003-03-01"), QStringLiteral("2003-04-25")}};
    // One after the other, either way round.
    ASSERT_EQ(alone(payment), QStringLiteral("done"));
    ASSERT_EQ(alone(generation(noticeRun, "张三")), QStringLiteral("done 3"));
    const QStringList paidFirst = everything(noticeRun);
    atStart.restore();
    ASSERT_EQ(alone(generation(noticeRun, "张三")), QStringLiteral("done 3"));
    ASSERT_EQ(alone(payment), QStringLiteral("done"));
    const QStringList paidAfter = everything(noticeRun);
    ASSERT_NE(paidFirst, paidAfter);

    QMap<QString, int> outcomes;
    for (int trial = 0; trial < trials; ++trial) {
        atStart.restore();
        const int a = offset(), b = offset();
        SCOPED_TRACE(trace(trial, a, b));
        const auto [run, paid] = fixtures::runTogether(generation(noticeRun, "张三"), a, payment, b);
        EXPECT_EQ(run.output.trimmed(), QByteArray("done 3"));
        EXPECT_EQ(paid.output.trimmed(), QByteArray("done"));
        const QStringList now = everything(noticeRun);
        EXPECT_TRUE(now == paidFirst || now == paidAfter) << "not one after the other:\n"
                                                          << now.join(QLatin1Char('\n')).toStdString();
        ++outcomes[now == paidFirst ? QStringLiteral("paid first") : QStringLiteral("paid after the run")];
    }
    for (auto o = outcomes.cbegin(); o != outcomes.cend(); ++o)
        std::cout << o.value() << " of " << trials << " trials: " << o.key().toStdString() << std::endl;
}

// The month's invoices, generated on May 31, printed by one copy while the other generates them again
// dated June 10 (other late fees, other totals): every invoice the billing rows and the ledgers record
// carries the amount and the late fee of the invoice the print file holds, and each copy printed,
// generated or said why not.
TEST_F(TwoCopies, TheInvoicePrintBesideAGenerationRecordsTheInvoicesThePrintFileHolds)
{
    ASSERT_EQ(alone(generation(invoiceRun, "张三")), QStringLiteral("done 3"));
    const fixtures::FolderCopy atStart(folder->data());
    const fixtures::ChildRun printing{QStringLiteral(GENERATION_CHILD),
                                      generationArguments(invoiceRun, "张三", {QStringLiteral("100")})
                                          .replaceInStrings(QStringLiteral("invoices"), QStringLiteral("print"))};
    QStringList later = generationArguments(invoiceRun, "王五");
    later[2] = QStringLiteral("2003-06-10");
    const fixtures::ChildRun generating{QStringLiteral(GENERATION_CHILD), later};

    const QString billingFile = folder->data(dataFiles::billing(2003));
    const QString ledgerFile = folder->data(QString::fromLatin1(dataFiles::lateFeeLedgers));
    QMap<QString, int> outcomes;
    for (int trial = 0; trial < trials; ++trial) {
        atStart.restore();
        const int a = offset(), b = offset();
        SCOPED_TRACE(trace(trial, a, b));
        const auto [printed, generated] = fixtures::runTogether(printing, a, generating, b);
        const QString printSaid = QString::fromUtf8(printed.output.trimmed());
        const QString generateSaid = QString::fromUtf8(generated.output.trimmed());
        EXPECT_TRUE(printSaid == QStringLiteral("done 3") || printSaid.contains(QStringLiteral("另一个程序正在")))
            << printSaid.toStdString();
        EXPECT_TRUE(generateSaid == QStringLiteral("done 3") || generateSaid.startsWith(QStringLiteral("error ")))
            << generateSaid.toStdString();

        for (const QString& n : enterprises) {
            const QStringList recorded = fixtures::probeRows(
                billingFile, QStringLiteral("select M5P || '|' || M5M || '|' || M5MBZJ from KPKZK where "
                                            "DanWeiBianHao = '%1' and ifnull(M5P, '') <> ''")
                                 .arg(n));
            if (recorded.isEmpty())
                continue;
            const QStringList held = fixtures::probeRows(
                printFile(invoiceRun),
                QStringLiteral("select 小写合计 || '|' || znj from KPDW where DanWeiBianHao = '%1'").arg(n));
            const QStringList parts = recorded.first().split(QLatin1Char('|'));
            ASSERT_EQ(held.size(), 1) << n.toStdString();
            const QStringList paper = held.first().split(QLatin1Char('|'));
            EXPECT_EQ(convert::Currency::fromText(parts[1]), convert::Currency::fromText(paper[0]))
                << "enterprise " << n.toStdString() << " recorded " << recorded.first().toStdString()
                << ", the print file holds " << held.first().toStdString();
            EXPECT_EQ(convert::Currency::fromText(parts[2]), convert::Currency::fromText(paper[1]));
            EXPECT_EQ(fixtures::probeRows(ledgerFile, QStringLiteral("select FaPiaoJinE from ZNJ%1 where "
                                                                     "FaPiaoBianHao = '%2'")
                                                          .arg(n, parts[0]))
                          .size(),
                      1);
            EXPECT_EQ(convert::Currency::fromText(
                          fixtures::probe(ledgerFile, QStringLiteral("select FaPiaoJinE from ZNJ%1 where "
                                                                     "FaPiaoBianHao = '%2'")
                                                          .arg(n, parts[0]))
                              .toString()),
                      convert::Currency::fromText(paper[0]));
        }
        const QStringList broken = fixtures::chargeRuleBroken(dataFiles::Folder(folder->data()));
        EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
        ++outcomes[QStringLiteral("print: %1; generation: %2")
                       .arg(printSaid.left(6), generateSaid.left(generateSaid.startsWith(QStringLiteral("error")) ? 5 : 6))];
    }
    for (auto o = outcomes.cbegin(); o != outcomes.cend(); ++o)
        std::cout << o.value() << " of " << trials << " trials: " << o.key().toStdString() << std::endl;
}

TEST_F(TwoCopies, AnInvoiceRunUnderAnotherAccountThatCannotWriteTheRunsLockFileIsRefused)
{
    if (!fixtures::canStartAsOtherAccount())
        GTEST_SKIP() << "a process of another account is started by root only";
    underAnotherAccount(invoiceRun);
}

TEST_F(TwoCopies, ANoticeRunUnderAnotherAccountThatCannotWriteTheRunsLockFileIsRefused)
{
    if (!fixtures::canStartAsOtherAccount())
        GTEST_SKIP() << "a process of another account is started by root only";
    underAnotherAccount(noticeRun);
}

} // namespace
