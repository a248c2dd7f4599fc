/*
 * Sets up invoices in the test's program folder the way invoice printing records them, then reads
 * the stored values back as text. enterprise() must come first for a number and year: it makes the
 * year's billing file if missing, adds the register row, the billing row and the ledger. invoice()
 * then updates that billing row and adds a row to the ledger's table. Each connection sits in its
 * own block so it closes before the next file opens.
 */
#include "tests/domain/recorded_invoices.h"

#include "platform/db/connection.h"
#include "platform/files/files.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>

namespace domainTests {

QString RecordedInvoices::billingFile(int year) const
{
    return files::dataFile(dataFiles::billing(year));
}

QString RecordedInvoices::ledgerFile() const
{
    return files::dataFile(QString::fromLatin1(dataFiles::lateFeeLedgers));
}

void RecordedInvoices::enterprise(const QString& number, const QString& name, int year)
{
    // The year file is made only when missing, so later enterprises of the same year share it.
    if (!QFile::exists(billingFile(year)))
        billingControl::ensureYearFile(fixtures::dataFolder(), year);
    {
        db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        // Inserts only when the number is absent, so a repeat call adds no duplicate and leaves
        // the first name in place.
        if (enterprises.scalar(QStringLiteral("select 1 from dw where DanWeiBianHao = ?"), {number}).isNull())
            enterprises.execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng) values (?, ?)"),
                                {number, name});
    }
    {
        db::Connection billing(db::DataFile{dataFiles::billing(year)});
        billingControl::ensureRow(billing, number);
    }
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    lateFeeLedger::ensure(ledgers, number);
}

void RecordedInvoices::invoice(const QString& enterprise, int month, const QString& number, const QDate& date, int year,
                               bool ledgerRow)
{
    {
        db::Connection billing(db::DataFile{dataFiles::billing(year)});
        // Month gives the column names of the month's group in KPKZK.
        const billingColumns::Month c(month);
        // Marks the month billed with amount 100, unpaid and with no payment date; only the row
        // with the enterprise's number changes, and nothing changes if enterprise() was not called
        // for it.
        billing.execute(
            QStringLiteral("update KPKZK set %1 = 1, %2 = ?, %3 = 100, %4 = ?, %5 = 0, "
                           "%6 = NULL where DanWeiBianHao = ?")
                .arg(c.billed(), c.invoiceNumber(), c.invoiceAmount(), c.invoiceDate(), c.paid(), c.paymentDate()),
            {number, date, enterprise});
    }
    // false stands for invoices printed while the late-fee system was off: billing changes, the
    // ledger does not.
    if (!ledgerRow)
        return;
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    // The ledger row repeats the invoice's date, number and amount 100, marked unpaid with no
    // payment date. The table name comes from the enterprise number, so it is quoted.
    ledgers.execute(QStringLiteral("insert into %1 (KaiPiaoRiQi, FaPiaoBianHao, FaPiaoJinE, ShouFeiJinE, "
                                   "DaoZhangQingKuang, DaoZhangRiQi, PiaoJuLeiXing, ZNJYiShou) "
                                   "values (?, ?, 100, 100, 0, NULL, 0, 0)")
                        .arg(db::quoteIdentifier(lateFeeLedger::tableName(enterprise))),
                    {date, number});
}

namespace {
// Null becomes the word NULL, so an assertion can tell it apart from an empty value.
QString text(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}
} // namespace

QString RecordedInvoices::billing(const QString& enterprise, const QString& column, int year) const
{
    return text(fixtures::probe(
        billingFile(year), QStringLiteral("select %1 from KPKZK where DanWeiBianHao = '%2'").arg(column, enterprise)));
}

QString RecordedInvoices::ledger(const QString& enterprise, const QString& number, const QDate& invoiceDate) const
{
    // The date is compared through date() so any time part stored with it is ignored; a row fresh
    // from invoice() reads back as "0|NULL".
    const QString where = QStringLiteral("from ZNJ%1 where FaPiaoBianHao = '%2' and date(KaiPiaoRiQi) = '%3'")
                              .arg(enterprise, number, invoiceDate.toString(Qt::ISODate));
    return text(fixtures::probe(ledgerFile(), QStringLiteral("select DaoZhangQingKuang ") + where)) + QLatin1Char('|') +
        text(fixtures::probe(ledgerFile(), QStringLiteral("select DaoZhangRiQi ") + where));
}

} // namespace domainTests
