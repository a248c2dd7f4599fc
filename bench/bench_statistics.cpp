// The yearly statistics of the 1,500-enterprise county with twelve months of billing columns: the
// statistics build of the statistics window, and the opening of the monthly payment report (which
// rebuilds the table with the months billed), each beside a bare SQLite loop making the same copy and
// the same per-enterprise updates in one transaction; then each at 4,000 enterprises beside its time at
// 1,500 (..._growth).
#include "bench/bare_sqlite.h"
#include "bench/synthetic_county.h"
#include "bench_support.h"
#include "platform/convert/currency.h"
#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/ui/application.h"
#include "qelv/core/Module1.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/data_files.h"
#include "qelv/notices/frmYDZQKBB.h"
#include "qelv/notices/statistics_tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Left mutable on purpose: main raises it to bench::largerCounty before rebuilding, and makeYear
// and every case read it again at call time.
int enterprises = bench::countySize;
constexpr const char* target = "1.5";
// December, so month.year() names the one billing year file that every build here works on; main
// also sets it as the session's work month.
const QDate month(2003, 12, 1);

QString dataPath(const QString& name)
{
    return files::dataFile(name);
}

// Every enterprise with a billing row of the year whose twelve months are filled as invoicing and
// payment registration leave them; most have an industry type and a squad, every fiftieth lacks one.
void makeYear()
{
    db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    // The industry type cycles through rowid % 7, and the squad is NULL when rowid % 50 is 0. For
    // example, rowid 100 gets no squad and rowid 101 gets '中队1'. bareLoop skips the rows these
    // NULLs leave, so they shape the digest.
    dw.execute(QStringLiteral("update dw set HangYeLeiXing = '行业' || (rowid % 7), "
                              "DanWeiFenQu = case when rowid % 50 = 0 then NULL else '中队' || (rowid % 5) end"));
    billingControl::ensureYearFile(programData(), month.year());
    db::Connection billing(db::DataFile{dataFiles::billing(month.year())});
    billing.beginTransaction();
    // Cleared inside the transaction, so the 4,000-enterprise rebuild keeps none of the 1,500 rows
    // before it.
    billing.execute(QStringLiteral("delete from KPKZK"));
    const QStringList columns = statistics::kpkzkColumns();
    QStringList marks;
    // One placeholder per statistics column. Each row below must follow that order and count: the
    // enterprise number, then ten values for each month in the order they are pushed.
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("insert into KPKZK (%1) values (%2)").arg(columns.join(u','), marks.join(u','));
    for (int e = 1; e <= enterprises; ++e) {
        QVariantList row{bench::enterpriseNumber(e)};
        for (int m = 1; m <= 12; ++m) {
            // Worked cases: e=1, m=2 gives 3 % 3 == 0, so the month is not billed. e=1, m=1 gives
            // 2, so it is billed and paid. e=1, m=3 gives 4, so it is billed, but 4 % 4 == 0
            // leaves it unpaid.
            const bool billed = (e + m) % 3 != 0;
            const bool paid = billed && (e + m) % 4 != 0;
            const QDate invoiced(month.year(), m, 20);
            // For e=1, m=1: 1 + e % 3 gives 2 months covered, and the amount is (1000 + 7920) *
            // 100 = 892,000 units. A period remark appears only when m % 6 == 0, giving "4至6月" and
            // "10至12月". The 5,000-unit late fee applies only to billed months of every ninth
            // enterprise.
            row << (billed ? 1 : 0) << (billed ? 1 + e % 3 : 0)
                << (m % 6 == 0 ? QVariant(QStringLiteral("%1至%2月").arg(m - 2).arg(m)) : QVariant())
                << (billed ? QVariant(QString::number(e * 100 + m)) : QVariant())
                << QVariant::fromValue(
                       convert::Currency::fromUnits(billed ? (1000 + (e * 7919 + m) % 500000) * 100 : 0))
                << (billed ? QVariant(QStringLiteral("壹佰元整")) : QVariant())
                << (billed ? QVariant(invoiced) : QVariant())
                << QVariant::fromValue(convert::Currency::fromUnits(billed && e % 9 == 0 ? 5000 : 0)) << (paid ? 1 : 0)
                << (paid ? QVariant(invoiced.addDays(10)) : QVariant());
        }
        billing.execute(insert, row);
    }
    billing.commit();
}

QString monthSum(billingColumns::Column column)
{
    // Builds an SQL sum of one column over months 1 to 12, which it picks through the pointer to
    // member. If any term is NULL the whole sum is NULL, and the update's coalesce then keeps the
    // copied value.
    QStringList terms;
    for (int m = 1; m <= 12; ++m)
        terms << (billingColumns::Month(m).*column)();
    return terms.join(QStringLiteral(" + "));
}

// The same build on the bare library, the files opened as the layer opens them: the copy, then per
// enterprise of the register one update.
double bareLoop(bool monthsBilled)
{
    QElapsedTimer t;
    t.start();
    bare::Connection yearFile(dataPath(dataFiles::billing(month.year())));
    bare::Connection register_(dataPath(QString::fromLatin1(dataFiles::enterprises)));
    sqlite3* year = yearFile.handle();
    sqlite3* dw = register_.handle();
    const QString columns = statistics::kpkzkColumns().join(u',');
    // One string holding several statements. Its BEGIN opens the transaction that the COMMIT at
    // the end closes, so the copy and every update form a single transaction.
    const QString copy =
        QStringLiteral("BEGIN; delete from tjktmp; Insert Into tjktmp (%1) select %1 from kpkzk;").arg(columns);
    char* error = nullptr;
    // A failed copy is reported and its message freed, but the loop still goes on.
    if (sqlite3_exec(year, copy.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bare loop: %s\n", error);
        sqlite3_free(error);
    }
    sqlite3_stmt* registerRows = nullptr;
    sqlite3_prepare_v2(dw,
                       "Select DanWeiBianHao,DanWeiQuangCheng,HangYeLeiXing,DanWeiFenQu from dw order by "
                       "DanWeiBianHao ASC",
                       -1, &registerRows, nullptr);
    // monthsBilled chooses the column that SumMonth adds up: the billed flag for the payment
    // report, the months-covered count for the statistics build.
    const QByteArray update =
        QStringLiteral("Update tjktmp Set DanWeiQuangCheng=?,HangYeLeiXing=?,DanWeiFenQu=?,"
                       "JinE=coalesce(round(%1, 4), JinE),SumMonth=coalesce(%2, SumMonth) where DanWeiBianHao=?")
            .arg(monthSum(&billingColumns::Month::invoiceAmount),
                 monthSum(monthsBilled ? &billingColumns::Month::billed : &billingColumns::Month::monthsCovered))
            .toUtf8();
    sqlite3_stmt* complete = nullptr;
    if (sqlite3_prepare_v2(year, update.constData(), -1, &complete, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bare loop: %s\n", sqlite3_errmsg(year));
    while (sqlite3_step(registerRows) == SQLITE_ROW) {
        // Skips enterprises with no industry type or squad; makeYear leaves every fiftieth without
        // a squad. Their tjktmp rows keep what the copy gave them.
        if (sqlite3_column_type(registerRows, 2) == SQLITE_NULL || sqlite3_column_type(registerRows, 3) == SQLITE_NULL)
            continue;
        sqlite3_reset(complete);
        // Register columns 1 to 3 (name, industry, squad) go to parameters 1 to 3 at the same
        // index. Parameter 4, the where clause, takes the number in column 0.
        for (int c : {1, 2, 3})
            sqlite3_bind_value(complete, c, sqlite3_column_value(registerRows, c));
        // A NULL name is replaced by an empty string, overriding the bind made just above.
        if (sqlite3_column_type(registerRows, 1) == SQLITE_NULL)
            sqlite3_bind_text(complete, 1, "", 0, SQLITE_STATIC);
        sqlite3_bind_value(complete, 4, sqlite3_column_value(registerRows, 0));
        sqlite3_step(complete);
    }
    sqlite3_finalize(complete);
    sqlite3_finalize(registerRows);
    // Closes the transaction that the copy string opened.
    sqlite3_exec(year, "COMMIT", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

// What a build left: rows, completed rows, the sum of the amounts and of the month counts.
QString digest()
{
    sqlite3* year = nullptr;
    // Opens a fresh handle of its own, so it sees only what the finished build committed.
    sqlite3_open(dataPath(dataFiles::billing(month.year())).toUtf8().constData(), &year);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(year,
                       "select count(*) || '/' || count(DanWeiFenQu) || '/' || total(JinE) || '/' || total(SumMonth) "
                       "from tjktmp",
                       -1, &st, nullptr);
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(year);
    return out;
}

double ourBuild()
{
    return bench::timedMs([] {
        // Failures are printed and swallowed, so the case keeps running and its time includes the
        // failed attempt.
        try {
            statistics::BuildStatisticsTable(month.year(), statistics::MonthCount::Covered);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", platform::describe(e).toUtf8().constData());
        }
    });
}

double ourOpening()
{
    // Only constructing and then destroying the window is timed; this is where the opening
    // rebuilds the table with the months billed.
    return bench::timedMs([] { frmYDZQKBB window; });
}

} // namespace

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    const bench::ProgramFolder dir;
    if (!dir.ready())
        return 1;
    Module1::changeSession([&](Session& s) { s.workMonth = month; });
    try {
        bench::makeCounty(bench::County{.enterprises = enterprises});
        makeYear();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", platform::describe(e).toUtf8().constData());
        return 1;
    }

    struct Case {
        const char* name;
        bool monthsBilled;
        // The program's timed run for the case. monthsBilled is passed to the bare loop so that
        // both fill SumMonth from the same column.
        double (*ours)();
    };
    const Case cases[] = {{"statistics_build", false, ourBuild}, {"payment_report_open", true, ourOpening}};
    std::vector<double> at1500;
    for (const Case& c : cases) {
        std::vector<double> mine, base;
        QString bareLeft, ourLeft;
        // The bare loop and the program take turns in each repetition on the same year file. Only
        // the digests of the last repetition are compared.
        for (int i = 0; i < bench::repetitions(5); ++i) {
            base.push_back(bareLoop(c.monthsBilled));
            bareLeft = digest();
            mine.push_back(c.ours());
            ourLeft = digest();
        }
        if (ourLeft != bareLeft)
            std::fprintf(stderr, "%s: the builds differ: ours %s, bare loop %s\n", c.name, ourLeft.toUtf8().constData(),
                         bareLeft.toUtf8().constData());
        bench::printRatio(c.name, bench::median(mine), bench::median(base), target);
        // Kept in cases order, so the growth loop below matches them by index k.
        at1500.push_back(bench::median(mine));
    }
    // The same year of a county of 4,000.
    try {
        enterprises = bench::largerCounty;
        // Only the program is timed at 4,000 enterprises, and each case is set against its own
        // median at 1,500.
        bench::makeCounty(bench::County{.enterprises = enterprises});
        makeYear();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", platform::describe(e).toUtf8().constData());
        return 1;
    }
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        std::vector<double> larger;
        for (int i = 0; i < bench::repetitions(5); ++i)
            larger.push_back(cases[k].ours());
        bench::printGrowth(cases[k].name, bench::median(larger), at1500[k]);
    }
    return 0;
}
