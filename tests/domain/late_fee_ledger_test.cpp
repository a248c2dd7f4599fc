// The late-fee ledger's own part of the late fee: reading an enterprise's rows for the rule, marking
// the late payments the rule charges, and setting marks back with the documents that charged them.
#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_charges.h"
#include "qelv/domain/late_fee_ledger.h"
#include "tests/fixtures/program_folder.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The late-fee file of a fresh program folder with one enterprise's ledger.
class LateFeeLedgerFile : public fixtures::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        conn = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
        lateFeeLedger::ensure(*conn, QStringLiteral("1001"));
    }
    void TearDown() override
    {
        conn.reset();
        FolderTest::TearDown();
    }

    // The worked example: A and B unpaid, C paid late and not charged, E with a collection document.
    void workedExample()
    {
        add("2003-04-20", "1", "1000.00", 0, QVariant(), 0);
        add("2003-05-20", "2", "800.00", 0, QVariant(), 0);
        add("2003-03-20", "3", "500.00", 1, QDate(2003, 4, 25), 0);
        add("2003-02-20", "4", "700.00", 0, QVariant(), 1);
    }
    void add(const char* date, const char* number, const char* fee, int paid, const QVariant& paidOn, int document)
    {
        const QVariant amount = QVariant::fromValue(convert::Currency::fromText(QString::fromLatin1(fee)));
        conn->execute(QStringLiteral("INSERT INTO ZNJ1001 (KaiPiaoRiQi, FaPiaoBianHao, FaPiaoJinE, ShouFeiJinE, "
                                     "DaoZhangQingKuang, DaoZhangRiQi, PiaoJuLeiXing, ZNJYiShou) "
                                     "VALUES (?,?,?,?,?,?,?,0)"),
                      {QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QString::fromLatin1(number), amount,
                       amount, paid, paidOn, document});
    }

    // ZNJYiShou of every row, in the order added.
    std::vector<int> charged()
    {
        std::vector<int> out;
        auto rs = conn->openRecordset(QStringLiteral("select ZNJYiShou from ZNJ1001 order by rowid"));
        for (; !rs->isEOF(); rs->moveNext())
            out.push_back(rs->value(0).toInt());
        return out;
    }

    lateFeeCharges::Charged charge(bool on = true, const QString& enterprise = QStringLiteral("1001"))
    {
        return lateFeeCharges::charge(file(), {lateFeeCharges::Kind::Invoice, may, enterprise}, QDate(2003, 6, 20),
                                      {on, 10, 0.002f});
    }
    lateFeeLedger::File file() { return {*conn, QString()}; }

    const QDate may{2003, 5, 1};

    std::unique_ptr<db::Connection> conn;
};

TEST_F(LateFeeLedgerFile, TheWorkedExampleMarksOnlyThePaidLateAndASecondRunChargesItNoMore)
{
    workedExample();
    const lateFeeCharges::Charged first = charge();
    EXPECT_EQ(first.fee.toPlainString(), QStringLiteral("101.6"));
    ASSERT_EQ(first.rows.size(), 1);
    EXPECT_EQ(first.rows.at(0).number, QStringLiteral("3"));
    EXPECT_EQ(first.rows.at(0).date, QDate(2003, 3, 20));
    EXPECT_EQ(charged(), (std::vector<int>{0, 0, 1, 0}));

    const lateFeeCharges::Charged second = charge();
    EXPECT_EQ(second.fee.toPlainString(), QStringLiteral("75.6"));
    EXPECT_TRUE(second.rows.isEmpty());
    EXPECT_EQ(charged(), (std::vector<int>{0, 0, 1, 0}));

    // Thrown away with the month's invoices, the late payment is charged again by the next run.
    EXPECT_EQ(lateFeeCharges::throwAway(file(), lateFeeCharges::Kind::Invoice, may), 1);
    EXPECT_EQ(lateFeeCharges::throwAway(file(), lateFeeCharges::Kind::Invoice, may), 0) << "nothing left to set back";
    EXPECT_EQ(charged(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(charge().fee.toPlainString(), QStringLiteral("101.6"));
}

// The ledger's fields are taken by their names, whatever their order in the table and the case of
// their names, and each reads back as the rule takes it.
TEST_F(LateFeeLedgerFile, RowsReadByNameWhateverTheirOrder)
{
    conn->execute(QStringLiteral("DROP TABLE ZNJ1001"));
    conn->execute(QStringLiteral(
        "CREATE TABLE \"ZNJ1001\" (\"znjyishou\" BYTE, \"PiaoJuLeiXing\" BYTE, \"DAOZHANGRIQI\" DATETIME,"
        " \"DaoZhangQingKuang\" BYTE, \"ShouFeiJinE\" CURRENCY, \"FaPiaoJinE\" CURRENCY,"
        " \"FaPiaoBianHao\" TEXT(50) COLLATE NOCASE, \"kaipiaoriqi\" DATETIME)"));
    conn->execute(QStringLiteral("INSERT INTO ZNJ1001 (kaipiaoriqi, FaPiaoBianHao, ShouFeiJinE, DaoZhangQingKuang, "
                                 "DAOZHANGRIQI, PiaoJuLeiXing, znjyishou) VALUES (?,?,?,?,?,?,?)"),
                  {QDate(2003, 3, 20), QStringLiteral("7"),
                   QVariant::fromValue(convert::Currency::fromText(QStringLiteral("500.5"))), 1,
                   QDateTime(QDate(2003, 4, 25), QTime(9, 30)), 0, 1});
    conn->execute(QStringLiteral("INSERT INTO ZNJ1001 (kaipiaoriqi, FaPiaoBianHao) VALUES (?, ?)"),
                  {QDate(2003, 4, 20), QStringLiteral("8")});
    const QList<lateFee::LedgerRow> rows = lateFeeLedger::rows(*conn, QStringLiteral("ZNJ1001"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0],
              (lateFee::LedgerRow{QStringLiteral("7"), QDate(2003, 3, 20),
                                  convert::Currency::fromText(QStringLiteral("500.5")), 1,
                                  QDateTime(QDate(2003, 4, 25), QTime(9, 30)), 0, 1}));
    EXPECT_EQ(rows[1],
              (lateFee::LedgerRow{QStringLiteral("8"), QDate(2003, 4, 20), std::nullopt, std::nullopt,
                                  lateFee::LedgerDate(), std::nullopt, std::nullopt}));
}

TEST_F(LateFeeLedgerFile, SwitchedOffTheLedgerIsNotEvenRead)
{
    workedExample();
    EXPECT_EQ(charge(false).fee.units(), 0);
    EXPECT_EQ(charged(), (std::vector<int>{0, 0, 0, 0}));
    // An enterprise without a ledger: switched off nothing asks for it; switched on its absence is an error.
    EXPECT_EQ(charge(false, QStringLiteral("9999")).fee.units(), 0);
    EXPECT_THROW(charge(true, QStringLiteral("9999")), db::Error);
}

// A rule that fails marks nothing: the late payment stays to be charged by a run that succeeds.
TEST_F(LateFeeLedgerFile, AFailedChargeMarksNothing)
{
    workedExample();
    conn->execute(QStringLiteral("INSERT INTO ZNJ1001 (KaiPiaoRiQi, DaoZhangQingKuang, PiaoJuLeiXing, ZNJYiShou) "
                                 "VALUES (?,0,0,0)"),
                  {QDate(2003, 4, 21)});
    EXPECT_THROW(charge(), convert::Error);
    EXPECT_EQ(charged(), (std::vector<int>{0, 0, 0, 0, 0}));
}

// Marked rows are those the rule named, by their place: a row of the same number and date that the
// rule did not charge (an unpaid one) stays unmarked.
TEST_F(LateFeeLedgerFile, MarksOnlyTheRowsTheRuleCharged)
{
    workedExample();
    add("2003-03-20", "3", "900.00", 0, QVariant(), 1); // same number and date, with a collection document
    charge();
    EXPECT_EQ(charged(), (std::vector<int>{0, 0, 1, 0, 0}));
}

} // namespace

// The collection print marks an invoice's own ledger row; a row of the same number on another day is
// another invoice, and an enterprise without a ledger has no document.
TEST_F(LateFeeLedgerFile, AnInvoiceIsOnACollectionDocumentByItsOwnRow)
{
    workedExample();
    add("2004-02-20", "4", "700.00", 0, QVariant(), 0);
    conn->execute(QStringLiteral("update ZNJ1001 set PiaoJuLeiXing = NULL where FaPiaoBianHao = '2'"));
    struct Case {
        const char* enterprise;
        const char* number;
        QDate invoiced;
        bool onDocument;
    };
    const Case cases[] = {
        {"1001", "4", QDate(2003, 2, 20), true},
        {"1001", "4", QDate(2004, 2, 20), false}, // the number again, another invoice
        {"1001", "1", QDate(2003, 4, 20), false},
        {"1001", "2", QDate(2003, 5, 20), false}, // Null
        {"1001", "9", QDate(2003, 2, 20), false}, // no row
        {"1002", "4", QDate(2003, 2, 20), false}, // no ledger
    };
    for (const Case& c : cases)
        EXPECT_EQ(lateFeeLedger::onCollectionDocument(*conn, QString::fromLatin1(c.enterprise),
                                                      QString::fromLatin1(c.number), c.invoiced),
                  c.onDocument)
            << c.enterprise << " " << c.number << " " << c.invoiced.toString(Qt::ISODate).toStdString();
}
