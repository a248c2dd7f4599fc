/*
 * Builds a synthetic county's data files for benchmarks. makeCounty refills the pollutant file
 * with pollutants and their formula tokens, and the enterprise file with enterprises and their
 * pollutant assignments. makeMonth then makes the month file from the blank database, with one
 * discharge table per assignment read back from the enterprise file, so it must run after
 * makeCounty. It then fills the year's billing control rows and each enterprise's late-fee ledger.
 * makeMonthWith runs both and sets the ledger file aside so restoreLedgers can return to it, and
 * startRun sets the session a billing run reads.
 */
#include "bench/synthetic_county.h"

#include "platform/convert/currency.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/assessment/formula.h"
#include "qelv/core/Module1.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QVariant>

namespace bench {

QString enterpriseNumber(int i)
{
    // Pads to five digits, so 7 gives "00007"; numbers above 99999 simply get more digits.
    return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
}

QString enterpriseName(int i)
{
    return QStringLiteral("企业%1").arg(i);
}

namespace {
QString pollutantNumber(int i)
{
    // Pads to two digits, so 3 gives "W03".
    return QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0'));
}

QVariant money(std::int64_t fen)
{
    // Every amount in this file passes through here; money(2500) hands fromUnits 250000.
    return QVariant::fromValue(convert::Currency::fromUnits(fen * 100));
}
} // namespace

void makeCounty(const County& county)
{
    {
        // The braces close the pollutant connection after its commit, before the enterprise file
        // is opened.
        db::Connection wrw(db::DataFile{QString::fromLatin1(dataFiles::pollutants)});
        wrw.beginTransaction();
        // Old rows go first, so a rerun with a smaller county leaves none of the larger one
        // behind.
        wrw.execute(QStringLiteral("delete from wrw"));
        wrw.execute(QStringLiteral("delete from wrwgs"));
        for (int p = 1; p <= county.pollutants; ++p) {
            const QString number = pollutantNumber(p);
            wrw.execute(QStringLiteral("insert into wrw values (?, ?, ?, ?)"),
                        {number, QStringLiteral("污染物%1").arg(p), 1 + p % 10, QStringLiteral("废水")});
            // Token ids restart at 1 for each pollutant, and each formula is a product of
            // variables times 0.7. With variablesPerFormula 2 the tokens are 变量1, *, 变量2, *, 0.7
            // with ids 1 to 5.
            int id = 1;
            for (int v = 1; v <= county.variablesPerFormula; ++v) {
                wrw.execute(QStringLiteral("insert into wrwgs values (?, ?, ?, ?)"),
                            {id++, QStringLiteral("变量%1").arg(v), TokenKind::Variable, number});
                wrw.execute(QStringLiteral("insert into wrwgs values (?, ?, ?, ?)"),
                            {id++, QStringLiteral("*"), TokenKind::Times, number});
            }
            wrw.execute(QStringLiteral("insert into wrwgs values (?, ?, ?, ?)"),
                        {id++, QStringLiteral("0.7"), TokenKind::Constant, number});
        }
        wrw.commit();
    }
    db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    dw.beginTransaction();
    dw.execute(QStringLiteral("delete from dwwrw"));
    dw.execute(QStringLiteral("delete from dw"));
    int next = 0;
    for (int e = 1; e <= county.enterprises; ++e) {
        const QString number = enterpriseNumber(e);
        dw.execute(QStringLiteral("insert into dw (DanWeiBianHao, DanWeiQuangCheng, LowLever) values (?, ?, ?)"),
                   {number, enterpriseName(e), money(e % 4 == 0 ? 1500000 : 0)});
        for (int a = 0; a < county.assignmentsPerEnterprise; ++a, ++next) {
            // next runs across all enterprises, so pollutants are dealt round-robin county-wide.
            // With 3 pollutants and 2 assignments each, enterprise 1 gets W01 and W02, and
            // enterprise 2 gets W03 and W01; outlets restart at 1 for each enterprise.
            const int p = 1 + next % county.pollutants;
            const int outlet = 1 + a % county.outlets;
            dw.execute(QStringLiteral("insert into dwwrw (DanWeiBianHao, WuRanWuBianHao, WuRanWuMingCheng, LeiXing, "
                                      "PaiWuKou, FenLei) values (?, ?, ?, ?, ?, ?)"),
                       {number, pollutantNumber(p), QStringLiteral("污染物%1").arg(p), 1 + p % 10, outlet,
                        QStringLiteral("废水")});
        }
    }
    dw.commit();
}

void makeMonth(const County& county, const QDate& month)
{
    const QString data = files::dataFile(dataFiles::monthData(month));
    // The month file is replaced by a fresh copy of the blank database, so every table below is
    // created anew.
    if (files::exists(data))
        files::remove(data);
    files::copy(files::dataFile(QString::fromLatin1(dataFiles::blankDatabase)), data);
    {
        db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        db::Connection file(db::DataFile{dataFiles::monthData(month)});
        // As the template's build does: each table made rewrites the schema, which outgrows the default
        // page cache at a county of thousands and would be read back from the file at every creation.
        file.execute(QStringLiteral("PRAGMA cache_size = -65536"));
        file.beginTransaction();
        // Reading in ID order ties i to insertion order, so every build derives the same figures
        // for the same assignment.
        auto rows =
            dw.openRecordset(QStringLiteral("select DanWeiBianHao, WuRanWuBianHao, PaiWuKou from dwwrw order by ID"),
                             {}, db::LockType::ReadOnly);
        int i = 0;
        for (; !rows->isEOF(); rows->moveNext(), ++i) {
            const discharge::Assignment a{rows->value(0).toString(), rows->value(1).toString(),
                                          QString::number(rows->value(2).toInt())};
            const QString table = discharge::tableName(a);
            QStringList variables;
            for (int v = 1; v <= county.variablesPerFormula; ++v)
                variables << QStringLiteral("变量%1").arg(v);
            discharge::createTable(file, table, variables);
            QString figures;
            QVariantList values;
            // With figures off, only the four amount columns are set, and the variable columns
            // stay as createTable made them.
            if (county.figures) {
                for (int v = 0; v < variables.size(); ++v) {
                    figures += db::quoteIdentifier(variables[v]) + QStringLiteral(" = ?, ");
                    // For i = 2 and v = 1 this gives 1 + (62 + 17) % 900 = 80.
                    values << money(1 + (i * 31 + v * 17) % 900);
                }
            }
            // Row 1 charges 1000 + 7919 = 8919. Every fifth row gets 2500 doubled, every eleventh
            // 1200 raised, and every seventh is listed on its own; row 0 gets all three.
            values << money(1000 + (i * 7919) % 500000) << money(i % 5 == 0 ? 2500 : 0) << money(i % 11 == 0 ? 1200 : 0)
                   << (i % 7 == 0);
            // Each entry of figures ends in ", ", so it sits directly before 收费金额, and values
            // holds the variable figures first in the same order.
            file.execute(
                QStringLiteral("update %1 set %2收费金额 = ?, 加倍收费 = ?, 提高收费 = ?, 是否单独列为收费项目 = ?")
                    .arg(db::quoteIdentifier(table), figures),
                values);
        }
        file.commit();
    }
    // The year file must exist before the connection below opens it.
    billingControl::ensureYearFile(programData(), month.year());
    db::Connection billing(db::DataFile{dataFiles::billing(month.year())});
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    billing.beginTransaction();
    ledgers.beginTransaction();
    billing.execute(QStringLiteral("delete from KPKZK"));
    const billingColumns::Month m(month.month());
    for (int e = 1; e <= county.enterprises; ++e) {
        const QString number = enterpriseNumber(e);
        billing.execute(QStringLiteral("insert into KPKZK (DanWeiBianHao, %1, %2) values (?, 1, 1)")
                            .arg(m.billed(), m.monthsCovered()),
                        {number});
        const QString table = db::quoteIdentifier(lateFeeLedger::tableName(number));
        // An existing ledger is emptied rather than recreated, and a missing one is made.
        if (lateFeeLedger::exists(ledgers, number))
            ledgers.execute(QStringLiteral("delete from %1").arg(table));
        else
            lateFeeLedger::ensure(ledgers, number);
        // Twelve invoices fall 19 days into each of the twelve months before; the latest three are
        // left unpaid with no paid date. For e = 1 and back = 12 the amount is 20335, the number
        // is 112, and payment comes 18 days after invoicing.
        for (int back = 12; back >= 1; --back) {
            const QDate invoiced = month.addMonths(-back).addDays(19);
            const bool paid = back > 3;
            const QDate paidOn = invoiced.addDays(5 + (e + back) % 40);
            const std::int64_t fen = 20000 + (e * 131 + back * 17) % 300000;
            ledgers.execute(QStringLiteral("insert into %1 values (?, ?, ?, ?, ?, ?, 0, 0)").arg(table),
                            {invoiced, QString::number(e * 100 + back), money(fen), money(fen), paid ? 1 : 0,
                             paid ? QVariant(paidOn) : QVariant()});
        }
    }
    ledgers.commit();
    billing.commit();
}

void makeMonthWith(const County& county, const QDate& month, const QString& templateName, const QString& fileName,
                   const QString& pristineLedgers)
{
    makeCounty(county);
    makeMonth(county, month);
    files::copy(files::dataFile(templateName), files::dataFile(fileName));
    // The ledgers are copied aside just after makeMonth filled them, so restoreLedgers can undo
    // what a run writes to them.
    setAside(QString::fromLatin1(dataFiles::lateFeeLedgers), pristineLedgers);
}

void restoreLedgers(const QString& pristineLedgers)
{
    putBack(pristineLedgers, QString::fromLatin1(dataFiles::lateFeeLedgers));
}

void setAside(const QString& name, const QString& copy)
{
    files::copy(files::dataFile(name), copy);
}

void putBack(const QString& copy, const QString& name)
{
    const QString file = files::dataFile(name);
    files::remove(file);
    files::copy(copy, file);
}

void startRun(const QDate& month, const QDate& invoiceDate, std::int16_t graceDays, float dailyRate)
{
    // Only these fields change; late fees are switched on with the given grace days and daily
    // rate.
    Module1::changeSession([&](Session& s) {
        s.workMonth = month;
        s.invoiceDate = invoiceDate;
        s.userName = QStringLiteral("张三");
        s.lateFee.on = true;
        s.lateFee.graceDays = graceDays;
        s.lateFee.dailyRate = dailyRate;
    });
}

} // namespace bench
