// A change the program reported done is still there after a power cut right after it: the files are
// taken as the power cut leaves them, only what was on disk (see tests/fixtures/power_cut_vfs.h), and
// opened again as the program's next start would open them.
#include "tests/collection/payment_fixture.h"
#include "tests/fixtures/kill_points.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QDir>

using namespace collectionTests;

namespace {

const QDate march(2003, 3, 20);

class PowerCutTest : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        enterprise(QStringLiteral("0001"), QStringLiteral("甲厂"));
        invoice(QStringLiteral("0001"), 3, QStringLiteral("301"), march);
    }

    // Runs the change in the child, whose power is cut once it has said that the change is done, and
    // puts the folder the power cut left in the place of the data folder.
    void cutPowerAfter(QStringList arguments)
    {
        const QString cut = folder->path() + QStringLiteral("/cut");
        const fixtures::ChildEnd end = fixtures::runToEnd(QStringLiteral(POWER_CUT_CHILD), arguments << cut,
                                                          QProcessEnvironment::systemEnvironment());
        ASSERT_FALSE(end.killed);
        ASSERT_EQ(end.output.trimmed(), QByteArray("done"));
        ASSERT_TRUE(QDir().rename(folder->data(), folder->path() + QStringLiteral("/before the cut")));
        ASSERT_TRUE(QDir().rename(cut, folder->data()));
    }

    void expectSoundFiles() const
    {
        for (const QString& f : QDir(folder->data()).entryList({QStringLiteral("*.mdb")}, QDir::Files))
            EXPECT_EQ(fixtures::probe(folder->data(f), QStringLiteral("pragma integrity_check")).toString(),
                      QStringLiteral("ok"))
                << f.toStdString();
    }
};

// The payment changes the billing file and the late-fee file in one commit over both.
TEST_F(PowerCutTest, APaymentReportedDoneIsThereInBothFiles)
{
    ASSERT_EQ(billing("0001", "M3MD"), "0");
    cutPowerAfter({QStringLiteral("payment"), QStringLiteral("0001"), QStringLiteral("3"), QStringLiteral("301"),
                   march.toString(Qt::ISODate), QStringLiteral("2003-06-01")});
    EXPECT_EQ(billing("0001", "M3MD") + QLatin1Char('|') + billing("0001", "M3DDATE"), "1|2003-06-01");
    EXPECT_EQ(ledger("0001", "301", march), "1|2003-06-01");
    expectSoundFiles();
}

// A figure typed into the workbench's billing row changes that one file.
TEST_F(PowerCutTest, AFigureWrittenToOneFileIsThere)
{
    ASSERT_EQ(billing("0001", "M5N"), "0");
    cutPowerAfter({QStringLiteral("figure"), QStringLiteral("2003"), QStringLiteral("0001"), QStringLiteral("5"),
                   QStringLiteral("3")});
    EXPECT_EQ(billing("0001", "M5N"), "3");
    expectSoundFiles();
}

// A change to the late-fee file alone, through a connection it is attached to, is that file's commit.
TEST_F(PowerCutTest, AChangeToAnAttachedFileAloneIsThere)
{
    const QString mark = QStringLiteral("select PiaoJuLeiXing from ZNJ0001 where FaPiaoBianHao = '301'");
    ASSERT_EQ(fixtures::probe(ledgerFile(), mark).toString(), "0");
    const QByteArray billingBefore = fixtures::bytes(billingFile());
    cutPowerAfter({QStringLiteral("mark"), QStringLiteral("2003"), QStringLiteral("0001"), QStringLiteral("301")});
    EXPECT_EQ(fixtures::probe(ledgerFile(), mark).toString(), "1");
    EXPECT_EQ(fixtures::bytes(billingFile()), billingBefore) << "the billing file was left alone";
    expectSoundFiles();
}

} // namespace
