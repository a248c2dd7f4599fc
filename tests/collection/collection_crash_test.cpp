// The month's collection documents generated again, the run killed at points drawn over its writes, as
// kill -9 or a power cut would stop it: the print file holds the earlier documents whole, with the
// invoices they were made from, or the new ones whole, never a part of either; every file is sound, and
// the run completes when started again.
#include "tests/collection/collection_fixture.h"
#include "tests/fixtures/kill_points.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>
#include <QMap>
#include <iostream>

using namespace collectionTests;

namespace {

constexpr int trials = 20;

class CollectionCrash : public CollectionMonth {
protected:
    void SetUp() override
    {
        CollectionMonth::SetUp();
        for (int i = 1; i <= 5; ++i) {
            const QString number = QStringLiteral("00%1").arg(i);
            enterprise(number, QStringLiteral("厂") + number, QStringLiteral("62284800%1").arg(i),
                       QStringLiteral("XY0%1").arg(i));
            invoice(number, QStringLiteral("12%1").arg(i), i == 3 ? "0.07" : "1234.5");
            listed << QStringLiteral("%1|厂%1|12%2|%3").arg(number).arg(i).arg(i == 3 ? "0.07" : "1234.5");
        }
        QFile::copy(folder->data(QStringLiteral("qelvwtPrint.mdb")), printFile());
    }

    // Runs the child's generation over `list`, dated `invoiceDate`.
    fixtures::ChildEnd generate(const char* invoiceDate, const QStringList& list,
                                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        return fixtures::runToEnd(QStringLiteral(COLLECTION_CHILD),
                                  QStringList{QString::fromLatin1(invoiceDate)} + list, environment);
    }

    // The documents and the invoices they are made from, one line a row.
    QStringList content() const
    {
        return fixtures::probeRows(printFile(), QStringLiteral("select * from WTDW order by rowid")) +
            fixtures::probeRows(printFile(), QStringLiteral("select * from WTFP order by rowid"));
    }

    void expectSoundFiles() const
    {
        for (const QString& name : QDir(folder->data()).entryList({QStringLiteral("*.mdb")}, QDir::Files))
            EXPECT_EQ(fixtures::probe(folder->data(name), QStringLiteral("pragma integrity_check")).toString(),
                      QStringLiteral("ok"))
                << name.toStdString();
    }

    QStringList listed;
};

TEST_F(CollectionCrash, AKilledRunLeavesTheEarlierDocumentsOrTheNewOnesWhole)
{
    ASSERT_EQ(generate("2003-03-05", listed).output.trimmed(), QByteArray("done 5"));
    const QStringList earlier = content();
    ASSERT_EQ(earlier.size(), 10);
    const fixtures::FolderCopy atStart(folder->data());

    // The new run leaves 001 out and dates its documents a day later: every document differs.
    const QStringList again = listed.mid(1);
    fixtures::PointListing points;
    fixtures::KillDraws draws;
    ASSERT_EQ(generate("2003-03-06", again, points.counting()).output.trimmed(), QByteArray("done 4"));
    const QStringList whole = content();
    const QStringList writes = points.points();
    const long long count = writes.size();
    ASSERT_GT(count, 2) << "the child's writes were not seen";
    ASSERT_EQ(whole.size(), 8);

    QMap<QString, int> outcomes;
    for (int trial = 0; trial < trials; ++trial) {
        atStart.restore();
        const long long at = draws.draw(count);
        SCOPED_TRACE(draws.describe(trial, at, writes));
        const fixtures::ChildEnd end = generate("2003-03-06", again, fixtures::killingAt(at));
        ASSERT_TRUE(end.killed) << end.output.toStdString();

        expectSoundFiles();
        const QStringList now = content();
        const QString held = now == earlier ? QStringLiteral("the earlier documents")
            : now == whole                  ? QStringLiteral("the new documents")
                                            : QString();
        EXPECT_FALSE(held.isEmpty()) << "the print file holds neither set whole:\n"
                                     << now.join(QLatin1Char('\n')).toStdString();
        ++outcomes[held.isEmpty() ? QStringLiteral("a mix") : held];

        // Started again, the run completes.
        EXPECT_EQ(generate("2003-03-06", again).output.trimmed(), QByteArray("done 4"));
        EXPECT_EQ(content(), whole);
    }
    for (auto o = outcomes.cbegin(); o != outcomes.cend(); ++o)
        std::cout << o.value() << " of " << trials << " kills left " << o.key().toStdString() << std::endl;
}

} // namespace
