// Two copies of the program on one program folder, each started together with the other at offsets
// drawn from a seeded generator (the seed is printed; QELV_KILL_SEED draws them again): the files end
// as one copy's work after the other's would leave them, and a copy whose work did not happen says why.
//   - Two collection runs: every document carries the password of its own request (the PM22 stand-in
//     derives it from the request), and the print file holds one run's documents whole.
//   - 修改发票 beside a payment of the same invoice: the payment or the new number, never both without
//     a word.
#include "tests/collection/collection_fixture.h"
#include "tests/fixtures/kill_points.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QMap>
#include <QSet>
#include <iostream>

using namespace collectionTests;

namespace {

constexpr int trials = 16;
// Offsets of either copy's start, 0 to 50 ms.
constexpr int maxOffsetMs = 50;

class TwoCopies : public CollectionMonth {
protected:
    void SetUp() override
    {
        CollectionMonth::SetUp();
        for (int i = 1; i <= 4; ++i) {
            const QString number = QStringLiteral("00%1").arg(i);
            enterprise(number, QStringLiteral("厂") + number, QStringLiteral("62284800%1").arg(i),
                       QStringLiteral("XY0%1").arg(i));
            const QString amount = QStringLiteral("%1.5").arg(1230 + i);
            invoice(number, QStringLiteral("12%1").arg(i), amount.toLatin1().constData());
            listed << QStringLiteral("%1|厂%1|12%2|%3").arg(number).arg(i).arg(amount);
        }
        QFile::copy(folder->data(QStringLiteral("qelvwtPrint.mdb")), printFile());
    }

    fixtures::ChildRun child(const QStringList& arguments) const
    {
        return {QStringLiteral(COLLECTION_CHILD), arguments};
    }
    fixtures::ChildRun collection(const char* invoiceDate) const
    {
        return child(QStringList{QString::fromLatin1(invoiceDate)} + listed);
    }
    int offset() { return int(draws.draw(maxOffsetMs * 1000 + 1) - 1); }

    // The documents and the invoices they are made from, one line a row.
    QStringList content() const
    {
        return fixtures::probeRows(printFile(), QStringLiteral("select * from WTDW order by rowid")) +
            fixtures::probeRows(printFile(), QStringLiteral("select * from WTFP order by rowid"));
    }

    // Each document's enterprise and password.
    QMap<QString, QString> passwords() const
    {
        QMap<QString, QString> out;
        for (const auto& d : documents())
            out.insert(d.at(QStringLiteral("DanWeiBianHao")), d.at(QStringLiteral("委托密码")));
        return out;
    }
    // Documents whose password is not the one PM22 gives for their own request, which a copy alone gave
    // (the stand-in makes it up from the request's invoice number and amount).
    QStringList mixedUp() const
    {
        QStringList out;
        const QMap<QString, QString> now = passwords();
        for (auto p = now.cbegin(); p != now.cend(); ++p)
            if (p.value() != own.value(p.key()))
                out << QStringLiteral("%1: %2, its own request's %3").arg(p.key(), p.value(), own.value(p.key()));
        return out;
    }

    QStringList listed;
    QMap<QString, QString> own; // the passwords of a copy alone
    fixtures::KillDraws draws;
};

TEST_F(TwoCopies, TwoCollectionRunsGiveEveryDocumentThePasswordOfItsOwnRequest)
{
    // Each copy alone, dated a day apart, so that the two runs' documents differ in every row.
    const fixtures::FolderCopy atStart(folder->data());
    ASSERT_EQ(fixtures::runToEnd(QStringLiteral(COLLECTION_CHILD), collection("2003-03-05").arguments,
                                 QProcessEnvironment::systemEnvironment())
                  .output.trimmed(),
              QByteArray("done 4"));
    const QStringList first = content();
    own = passwords();
    ASSERT_EQ(own.size(), 4);
    ASSERT_EQ(QSet<QString>(own.cbegin(), own.cend()).size(), 4) << "the stand-in gave two requests one password";
    atStart.restore();
    ASSERT_EQ(fixtures::runToEnd(QStringLiteral(COLLECTION_CHILD), collection("2003-03-06").arguments,
                                 QProcessEnvironment::systemEnvironment())
                  .output.trimmed(),
              QByteArray("done 4"));
    const QStringList second = content();
    ASSERT_NE(first, second);

    QMap<QString, int> outcomes;
    for (int trial = 0; trial < trials; ++trial) {
        atStart.restore();
        const int a = offset(), b = offset();
        SCOPED_TRACE(QStringLiteral("trial %1, offsets %2 and %3 µs, seed %4")
                         .arg(trial)
                         .arg(a)
                         .arg(b)
                         .arg(draws.seed())
                         .toStdString());
        const auto [one, other] = fixtures::runTogether(collection("2003-03-05"), a, collection("2003-03-06"), b);
        const QString oneSaid = QString::fromUtf8(one.output.trimmed());
        const QString otherSaid = QString::fromUtf8(other.output.trimmed());

        EXPECT_TRUE(mixedUp().isEmpty()) << mixedUp().join(QLatin1Char('\n')).toStdString();
        const QStringList now = content();
        EXPECT_TRUE(now == first || now == second) << "neither run's documents whole:\n"
                                                   << now.join(QLatin1Char('\n')).toStdString();
        // Each copy made its documents or said why not; one refused names the other's work.
        for (const QString& said : {oneSaid, otherSaid})
            EXPECT_TRUE(said == QStringLiteral("done 4") ||
                        (said.startsWith(QStringLiteral("error ")) && said.contains(QStringLiteral("另一个程序正在"))))
                << said.toStdString();
        // A copy that says its documents were made finds them: the other one's run did not replace them
        // unseen, unless it came after, as one after the other.
        if (oneSaid == QStringLiteral("done 4") && otherSaid != QStringLiteral("done 4")) {
            EXPECT_EQ(now, first);
        }
        if (otherSaid == QStringLiteral("done 4") && oneSaid != QStringLiteral("done 4")) {
            EXPECT_EQ(now, second);
        }
        ++outcomes[oneSaid == QStringLiteral("done 4") && otherSaid == QStringLiteral("done 4")
                       ? QStringLiteral("both ran, one after the other")
                       : QStringLiteral("one ran, the other was refused")];
    }
    for (auto o = outcomes.cbegin(); o != outcomes.cend(); ++o)
        std::cout << o.value() << " of " << trials << " trials: " << o.key().toStdString() << std::endl;
}

TEST_F(TwoCopies, ChangingTheNumberOfAnInvoiceBeingPaidLeavesThePaymentOrTheNewNumber)
{
    const fixtures::FolderCopy atStart(folder->data());
    const QString date = session.invoiceDate.toString(Qt::ISODate);
    QMap<QString, int> outcomes;
    for (int trial = 0; trial < trials; ++trial) {
        atStart.restore();
        const int a = offset(), b = offset();
        SCOPED_TRACE(QStringLiteral("trial %1, offsets %2 and %3 µs, seed %4")
                         .arg(trial)
                         .arg(a)
                         .arg(b)
                         .arg(draws.seed())
                         .toStdString());
        const auto [renumbering, payment] = fixtures::runTogether(
            child({QStringLiteral("number"), QStringLiteral("002"), QStringLiteral("122"), QStringLiteral("900")}), a,
            child({QStringLiteral("pay"), QStringLiteral("002"), QStringLiteral("122"), date,
                   QStringLiteral("2003-03-20")}),
            b);
        const QString renumberingSaid = QString::fromUtf8(renumbering.output.trimmed());
        const QString paymentSaid = QString::fromUtf8(payment.output.trimmed());
        const bool renumbered = renumberingSaid == QStringLiteral("done");
        const bool paid = paymentSaid == QStringLiteral("done");

        EXPECT_NE(renumbered, paid) << "修改发票: " << renumberingSaid.toStdString()
                                    << "\n到账: " << paymentSaid.toStdString();
        EXPECT_EQ(billing(QStringLiteral("002"), QStringLiteral("M3P")),
                  renumbered ? QStringLiteral("900") : QStringLiteral("122"));
        EXPECT_EQ(billing(QStringLiteral("002"), QStringLiteral("M3MD")),
                  paid ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(ledgerNumbers(QStringLiteral("002")),
                  QStringList{renumbered ? QStringLiteral("900") : QStringLiteral("122")});
        // The copy whose change did not happen said so.
        const QString refused = renumbered ? paymentSaid : renumberingSaid;
        EXPECT_TRUE(refused.startsWith(QStringLiteral("error ")) && refused.contains(QStringLiteral("002")))
            << refused.toStdString();
        ++outcomes[renumbered ? QStringLiteral("the new number") : QStringLiteral("the payment")];
    }
    for (auto o = outcomes.cbegin(); o != outcomes.cend(); ++o)
        std::cout << o.value() << " of " << trials << " trials left " << o.key().toStdString() << std::endl;
}

} // namespace
