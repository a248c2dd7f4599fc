// The payment writer: the billing row and the ledger row of one invoice change together or not at all.
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/billing_control.h"
#include "qelv/domain/invoice_payment.h"
#include "tests/domain/recorded_invoices.h"
#include "tests/fixtures/db_peer.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>
#include <sstream>
#include <tuple>

using domainTests::RecordedInvoices;
using invoicePayment::Change;
using invoicePayment::Invoice;
using invoicePayment::Writer;

namespace {
// The two invoice dates of the fixture. Each payment date the tests write (June, July) and the
// 2002 ledger row differ from both, so every assertion can tell which row was touched.
const QDate march(2003, 3, 20);
const QDate april(2003, 4, 20);
} // namespace

// Each test starts from a fresh program folder. SetUp gives enterprise 0001 March invoice 301 and
// April invoice 401, plus a 2002 ledger row also numbered 301. A writer that picked the ledger row
// by number alone would therefore change the wrong row.
class InvoicePaymentTest : public fixtures::FolderTest, public RecordedInvoices {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        // The 2003 yearly file must exist before any Writer for 2003 is made, since a Writer for a
        // year without its file throws (see AYearWithoutItsFileIsRefusedAndNoFileIsMade).
        billingControl::ensureYearFile(folder->dataFolder(), 2003);
        enterprise(QStringLiteral("0001"), QStringLiteral("甲厂"));
        invoice(QStringLiteral("0001"), 3, QStringLiteral("301"), march);
        invoice(QStringLiteral("0001"), 4, QStringLiteral("401"), april);
        // Last year's invoice of the same number, still in the ledger that keeps all years.
        exec(QStringLiteral("insert into ZNJ0001 (KaiPiaoRiQi, FaPiaoBianHao, DaoZhangQingKuang) "
                            "values ('2002-03-20', '301', 0)"));
    }
    // Runs raw SQL on the ledger file only; SQL for the billing file goes through
    // fixtures::exec(billingFile(), ...) directly.
    void exec(const QString& sql) { fixtures::exec(ledgerFile(), sql); }
    // Every value of the enterprise's billing row and of its ledger, to show that nothing changed.
    QString wholeFiles() const
    {
        // Builds a snapshot of five billing columns for months 3 and 4, then '/', then every
        // ledger row. Comparing two snapshots shows that nothing changed, including rows the
        // operation never aimed at.
        QString row;
        using billingColumns::Month;
        // (Month(m).*c)() calls a column accessor through a pointer to member, giving that
        // column's name for month m.
        for (int m : {3, 4})
            for (billingColumns::Column c :
                 {&Month::invoiceNumber, &Month::invoiceAmount, &Month::invoiceDate, &Month::paid, &Month::paymentDate})
                row += billing("0001", (Month(m).*c)()) + QLatin1Char(' ');
        // The subquery orders rows by invoice date and number, so group_concat yields the same
        // order in both snapshots. ifnull turns a NULL date into '-', because || with a NULL makes
        // the whole entry NULL and group_concat would then drop the row.
        return row + QLatin1Char('/') +
            fixtures::probe(
                ledgerFile(),
                QStringLiteral("select group_concat(ifnull(KaiPiaoRiQi, '-') || ' ' || FaPiaoBianHao || ' ' "
                               "|| DaoZhangQingKuang || ' ' || ifnull(DaoZhangRiQi, '-'), '; ') "
                               "from (select * from ZNJ0001 order by KaiPiaoRiQi, FaPiaoBianHao)"))
                .toString();
    }
    // The invoice as it was listed: enterprise 0001, month 3, number 301, dated 20 March. Tests
    // that edit the files afterwards keep this listing, which makes it stale.
    Invoice march301() const { return {QStringLiteral("0001"), 3, QStringLiteral("301"), march}; }
    // Everything the writer could touch, to show what a failure left.
    QString everything() const
    {
        // A narrower snapshot than wholeFiles: only the paid flag and payment date of both months,
        // plus the three ledger rows a payment could touch.
        return billing("0001", "M3MD") + billing("0001", "M3DDATE") + billing("0001", "M4MD") +
            billing("0001", "M4DDATE") + ledger("0001", "301", march) + ledger("0001", "401", april) +
            ledger("0001", "301", QDate(2002, 3, 20));
    }
};

// A single record call sets the flag and the date in both files. The checks on April, invoice 401
// and the 2002 row show that the writer chooses the billing month, and the ledger row by number
// and invoice date together.
TEST_F(InvoicePaymentTest, FlagAndDateGoToTheBillingRowAndTheInvoicesLedgerRowOnly)
{
    Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 6, 1)});
    EXPECT_EQ(billing("0001", "M3MD"), "1");
    EXPECT_EQ(billing("0001", "M3DDATE"), "2003-06-01");
    EXPECT_EQ(ledger("0001", "301", march), "1|2003-06-01");
    EXPECT_EQ(billing("0001", "M4MD") + billing("0001", "M4DDATE"), "0NULL") << "another month";
    EXPECT_EQ(ledger("0001", "401", april), "0|NULL") << "another invoice";
    EXPECT_EQ(ledger("0001", "301", QDate(2002, 3, 20)), "0|NULL") << "last year's invoice of the same number";

    // The flag alone leaves the date, and the date alone the flag.
    Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 0, .date = std::nullopt});
    // Expected "0" followed by "2003-06-01": the flag was written, and a nullopt date left the
    // earlier date in place. A flag of 0 with a date kept is allowed.
    EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE"), "02003-06-01");
    EXPECT_EQ(ledger("0001", "301", march), "0|2003-06-01");
    Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = std::nullopt, .date = QDate(2003, 7, 2)});
    EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE"), "02003-07-02");
    EXPECT_EQ(ledger("0001", "301", march), "0|2003-07-02");
}

// Dropping the ledger table makes the ledger half of the write fail. The unchanged snapshot shows
// the billing half did not survive the failure.
TEST_F(InvoicePaymentTest, AFailureOnEitherFileLeavesBothAndNamesTheInvoice)
{
    exec(QStringLiteral("drop table ZNJ0001"));
    const QString withoutLedger = everything();
    try {
        Writer(fixtures::dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 6, 1)});
        FAIL() << "no ledger table is a failure";
    } catch (const invoicePayment::Error& e) {
        // The description must name invoice 301, so the user can tell which invoice failed.
        EXPECT_TRUE(e.description().contains(QStringLiteral("301"))) << e.description().toStdString();
    }
    EXPECT_EQ(everything(), withoutLedger) << "the billing row kept its values";
    // Checks March's flag directly, in addition to comparing it with the snapshot.
    EXPECT_EQ(billing("0001", "M3MD"), "0");
}

// A second SQLite connection holding an exclusive transaction locks the ledger file. record must
// throw and leave the billing row, so the billing write cannot be kept once the ledger write
// fails.
TEST_F(InvoicePaymentTest, ALockedLedgerFileLeavesTheBillingRow)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ledgerFile().toUtf8().constData(), &other), SQLITE_OK);
    // The lock is held across the whole record call; it is rolled back and the connection closed
    // before the state checks read the files.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 6, 1)}),
                 invoicePayment::Error);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE"), "0NULL");
    EXPECT_EQ(ledger("0001", "301", march), "0|NULL");
}

// Another program (the sqlite3 tool) writing to the ledger file: the payment waits for it as for a
// file held in full, and names the ledger file, not the yearly file it opened first.
TEST_F(InvoicePaymentTest, ALedgerFileAnotherProgramWritesIsWaitedForAndNamed)
{
    // Inside the block the file is held for the whole attempt. waits() must list exactly the
    // ledger file, so the writer waited for that file and not for the yearly file it opened first.
    const QString before = everything();
    {
        fixtures::HeldFile held(ledgerFile());
        try {
            Writer(fixtures::dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 6, 1)});
            ADD_FAILURE() << "written while another program held the ledger file";
        } catch (const invoicePayment::Error& e) {
            // The description must hold the fixed prefix followed by the ledger file's full path
            // and a newline.
            EXPECT_TRUE(e.description().contains(QStringLiteral("文件正在使用：") + ledgerFile() + u'\n'))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("301"))) << e.description().toStdString();
        }
        EXPECT_EQ(held.waits(), QStringList{ledgerFile()});
    }
    // The held file is released when the block ends; the snapshot shows the timed-out attempt left
    // both files as they were.
    EXPECT_EQ(everything(), before);

    // Let go of while the payment waits: it is written to both files.
    fixtures::HeldFile held(ledgerFile());
    // The hold is let go as soon as the writer starts waiting, so this record succeeds after
    // exactly one wait on the ledger file.
    held.releaseWhenWaitedFor();
    Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 6, 1)});
    EXPECT_EQ(held.waits(), QStringList{ledgerFile()});
    EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE"), "12003-06-01");
    EXPECT_EQ(ledger("0001", "301", march), "1|2003-06-01");
}

TEST_F(InvoicePaymentTest, ALedgerWithoutTheInvoicesRowIsNoFailure)
{
    // Removes only the 2003 row of invoice 301; the 2002 row with the same number stays.
    exec(QStringLiteral("delete from ZNJ0001 where KaiPiaoRiQi = '2003-03-20'"));
    Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 6, 1)});
    EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE"), "12003-06-01");
    // With the invoice's own row missing, the billing row is still written, and the 2002 row is
    // not used in its place, because rows are matched by invoice date too.
    EXPECT_EQ(ledger("0001", "301", QDate(2002, 3, 20)), "0|NULL") << "last year's row is not taken instead";
}

TEST_F(InvoicePaymentTest, AYearWithoutItsFileIsRefusedAndNoFileIsMade)
{
    // The Writer constructor itself throws for a year without its file, and it must not create
    // that file.
    EXPECT_THROW(Writer(folder->dataFolder(), 2005), invoicePayment::Error);
    EXPECT_FALSE(QFile::exists(billingFile(2005)));
    QFile::remove(ledgerFile());
    EXPECT_THROW(Writer(folder->dataFolder(), 2003), invoicePayment::Error);
    // Opening a missing SQLite file creates an empty one, so this checks that the writer looked
    // for the ledger file before attaching it.
    EXPECT_FALSE(QFile::exists(ledgerFile())) << "attaching would have made an empty ledger file";
}

namespace {

// The changes of one listed invoice, each made to March's invoice 301 as it was listed.
enum class Operation { Payment, BatchPayment, Voiding, Renumbering };

// The enum value indexes the array, so the names must stay in the enum's order. gtest prints
// parameters through this function.
void PrintTo(Operation op, std::ostream* os)
{
    const char* names[] = {"payment", "batch_payment", "voiding", "renumbering"};
    *os << names[int(op)];
}

// Runs one operation with a fresh Writer against the invoice as listed at setup. The parameterized
// suites call it after changing the files, so every operation meets the same stale or broken
// state.
void run(Operation op)
{
    const Invoice listed{QStringLiteral("0001"), 3, QStringLiteral("301"), march};
    switch (op) {
    case Operation::Payment:
        Writer(fixtures::dataFolder(), 2003).record(listed, Change{.paid = 1, .date = QDate(2003, 6, 1)});
        break;
    case Operation::BatchPayment:
        // A batch payment is a payment with onlyUnpaid set; it passes over an invoice that is
        // already paid (see AnOnlyUnpaidRegistration...).
        Writer(fixtures::dataFolder(), 2003)
            .record(listed, Change{.paid = 1, .date = QDate(2003, 6, 1), .onlyUnpaid = true});
        break;
    case Operation::Voiding:
        Writer(fixtures::dataFolder(), 2003).voidInvoice(listed);
        break;
    case Operation::Renumbering:
        // renumber takes the enterprise, the month, the old number 301 and the new number 309, but
        // no invoice date. This is why the PrintedAgain suite leaves it out.
        Writer(fixtures::dataFolder(), 2003)
            .renumber(QStringLiteral("0001"), 3, QStringLiteral("301"), QStringLiteral("309"));
        break;
    }
}

const auto allOperations =
    ::testing::Values(Operation::Payment, Operation::BatchPayment, Operation::Voiding, Operation::Renumbering);

// What another window did to the invoice since it was listed, on each file.
struct Since {
    // Used as the case's part of the test name, so it holds only letters and underscores.
    const char* what;
    // SQL run on the billing file before the operation. In HeldTwice an empty string means this
    // file is left alone.
    const char* billing;
    // SQL run on the ledger file before the operation. In HeldTwice an empty string means this
    // file is left alone.
    const char* ledger;
};

void PrintTo(const Since& s, std::ostream* os)
{
    *os << s.what;
}

// Builds names such as "voiding_renumbered" from the operation name and the case's what.
std::string sinceCaseName(const ::testing::TestParamInfo<std::tuple<Operation, Since>>& info)
{
    std::ostringstream name;
    PrintTo(std::get<0>(info.param), &name);
    name << '_' << std::get<1>(info.param).what;
    return name.str();
}

} // namespace

// Another window has changed the invoice since it was listed. The operation must throw Stale
// naming both the invoice and the enterprise, and must leave both files.
class ChangedSinceListed : public InvoicePaymentTest,
                           public ::testing::WithParamInterface<std::tuple<Operation, Since>> { };

TEST_P(ChangedSinceListed, IsRefusedNamingTheInvoiceAndNothingChanges)
{
    const auto& [op, since] = GetParam();
    // Both files are changed the same way before the snapshot, so the refusal comes from the stale
    // listing and not from the two files disagreeing.
    fixtures::exec(billingFile(), QString::fromUtf8(since.billing));
    exec(QString::fromUtf8(since.ledger));
    const QString before = wholeFiles();
    try {
        run(op);
        ADD_FAILURE() << "not refused";
    } catch (const invoicePayment::Stale& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("301")) && e.description().contains(QStringLiteral("0001")))
            << e.description().toStdString();
    }
    // The five-column snapshot also covers the number and invoice date through which the staleness
    // is seen.
    EXPECT_EQ(wholeFiles(), before);
}

// All four operations combined with "renumbered" (number 388 in both files) and "voided" (billing
// month cleared, ledger row deleted): eight tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedSinceListed,
    ::testing::Combine(allOperations,
                       ::testing::Values(Since{"renumbered",
                                               "update KPKZK set M3P = '388' where DanWeiBianHao = '0001'",
                                               "update ZNJ0001 set FaPiaoBianHao = '388' where "
                                               "KaiPiaoRiQi = '2003-03-20'"},
                                         Since{"voided",
                                               "update KPKZK set M3P = '', M3M = 0, M3DATE = NULL "
                                               "where DanWeiBianHao = '0001'",
                                               "delete from ZNJ0001 where KaiPiaoRiQi = '2003-03-20'"})),
    sinceCaseName);

// Payments and voiding address the invoice by its number and its date; 修改发票 lists the number only, and
// an invoice printed again under the same number is still the one it lists.
INSTANTIATE_TEST_SUITE_P(
    PrintedAgain, ChangedSinceListed,
    ::testing::Combine(::testing::Values(Operation::Payment, Operation::BatchPayment, Operation::Voiding),
                       ::testing::Values(Since{"printed_again_on_another_day",
                                               "update KPKZK set M3DATE = '2003-03-25' where DanWeiBianHao = '0001'",
                                               "update ZNJ0001 set KaiPiaoRiQi = '2003-03-25' "
                                               "where KaiPiaoRiQi = '2003-03-20'"})),
    sinceCaseName);

// Drops one billing column. The operation must throw an Error whose description quotes that
// column's name in “ ” marks, and must leave the other columns and the ledger unchanged.
class WithoutAColumn : public InvoicePaymentTest,
                       public ::testing::WithParamInterface<std::tuple<Operation, const char*>> { };

TEST_P(WithoutAColumn, TheChangeNamesItAndNothingChanges)
{
    const auto& [op, missing] = GetParam();
    const QString column = QString::fromLatin1(missing);
    fixtures::exec(billingFile(), QStringLiteral("alter table KPKZK drop column %1").arg(column));
    // The ledger snapshot joins each row's number and flag.
    const QString ledgerBefore = fixtures::probe(ledgerFile(),
                                                 QStringLiteral("select group_concat(FaPiaoBianHao || "
                                                                "DaoZhangQingKuang) from ZNJ0001"))
                                     .toString();
    QStringList billingBefore;
    // The negative lookahead keeps every name except the dropped one; dropping M3DATE, for
    // example, keeps M3P, M3MD and M3DDATE. Reading the dropped column would fail. The names are
    // plain letters and digits, so they go into the pattern unescaped.
    const QStringList kept =
        QStringList{"M3P", "M3DATE", "M3MD", "M3DDATE"}.filter(QRegularExpression("^(?!" + column + "$)"));
    for (const QString& c : kept)
        billingBefore << billing("0001", c);
    try {
        run(op);
        ADD_FAILURE() << "not refused";
    } catch (const invoicePayment::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("“%1”").arg(column))) << e.description().toStdString();
    }
    QStringList billingAfter;
    for (const QString& c : kept)
        billingAfter << billing("0001", c);
    EXPECT_EQ(billingAfter, billingBefore);
    EXPECT_EQ(fixtures::probe(ledgerFile(),
                              QStringLiteral("select group_concat(FaPiaoBianHao || DaoZhangQingKuang) from ZNJ0001"))
                  .toString(),
              ledgerBefore);
}

// Builds names such as "payment_without_M3MD".
std::string columnCaseName(const ::testing::TestParamInfo<std::tuple<Operation, const char*>>& info)
{
    std::ostringstream name;
    PrintTo(std::get<0>(info.param), &name);
    name << "_without_" << std::get<1>(info.param);
    return name.str();
}

// Each change without each column it reads or writes; 修改发票 needs the number and the invoice date.
INSTANTIATE_TEST_SUITE_P(PaymentsAndVoiding, WithoutAColumn,
                         ::testing::Combine(::testing::Values(Operation::Payment, Operation::BatchPayment,
                                                              Operation::Voiding),
                                            ::testing::Values("M3P", "M3DATE", "M3MD", "M3DDATE")),
                         columnCaseName);
// Renumbering only reads the number and the invoice date, so only those two columns are dropped
// for it.
INSTANTIATE_TEST_SUITE_P(Renumbering, WithoutAColumn,
                         ::testing::Combine(::testing::Values(Operation::Renumbering),
                                            ::testing::Values("M3P", "M3DATE")),
                         columnCaseName);

// A second billing row for enterprise 0001, or a second 2003-03-20 ledger row numbered 301, leaves
// the invoice with two candidates. Every operation must throw and change nothing.
class HeldTwice : public InvoicePaymentTest, public ::testing::WithParamInterface<std::tuple<Operation, Since>> { };

TEST_P(HeldTwice, IsRefusedAndNothingChanges)
{
    const auto& [op, twice] = GetParam();
    // Tests the first character to skip empty SQL; each case changes only one of the two files.
    if (twice.billing[0])
        fixtures::exec(billingFile(), QString::fromUtf8(twice.billing));
    if (twice.ledger[0])
        exec(QString::fromUtf8(twice.ledger));
    const QString before = wholeFiles();
    EXPECT_THROW(run(op), invoicePayment::Error);
    EXPECT_EQ(wholeFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldTwice,
    ::testing::Combine(allOperations,
                       ::testing::Values(Since{"two_billing_rows",
                                               "insert into KPKZK (DanWeiBianHao, M3, M3P, M3M, M3DATE, M3MD) "
                                               "values ('0001', 1, '301', 100, '2003-03-20', 0)",
                                               ""},
                                         Since{"two_ledger_rows", "",
                                               "insert into ZNJ0001 (KaiPiaoRiQi, FaPiaoBianHao, DaoZhangQingKuang) "
                                               "values ('2003-03-20', '301', 0)"})),
    sinceCaseName);

TEST_F(InvoicePaymentTest, AnOnlyUnpaidRegistrationPassesOverAPaidInvoiceAndSaysWhatItKeeps)
{
    // The first payment, dated 2 April, makes March's invoice paid before the batch registration
    // runs.
    Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 4, 2)});
    const invoicePayment::Recorded kept =
        Writer(fixtures::dataFolder(), 2003)
            .record(march301(), Change{.paid = 1, .date = QDate(2003, 6, 1), .onlyUnpaid = true});
    // Passed over: nothing written, and the returned flag and date are the ones already kept, not
    // the 1 June asked for.
    EXPECT_FALSE(kept.written);
    EXPECT_EQ(kept.paid.toInt(), 1);
    EXPECT_EQ(kept.paidOn.toDate(), QDate(2003, 4, 2));
    // Expected string: billing flag, billing date, then ledger flag|date.
    EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE") + ledger("0001", "301", march),
              "12003-04-021|2003-04-02");

    const invoicePayment::Recorded written =
        Writer(fixtures::dataFolder(), 2003)
            .record(Invoice{QStringLiteral("0001"), 4, QStringLiteral("401"), april},
                    Change{.paid = 1, .date = QDate(2003, 6, 1), .onlyUnpaid = true});
    // Invoice 401 is unpaid, so the same batch registration writes it and reports written.
    EXPECT_TRUE(written.written);
    EXPECT_EQ(billing("0001", "M4MD") + billing("0001", "M4DDATE") + ledger("0001", "401", april),
              "12003-06-011|2003-06-01");
}

// No change leaves an invoice paid without its payment date, which would keep its paid-late fee from
// ever being charged: a flag set without a date, or a date cleared under the flag, is refused in both
// files. An invoice left so by an earlier version takes its date, or loses its flag.
TEST_F(InvoicePaymentTest, NoChangeLeavesAnInvoicePaidWithoutItsDate)
{
    // The state both files get before the change, the change itself, and the expected concatenated
    // result.
    struct Case {
        const char* what;
        QVariant paid, paidOn; // March's invoice before the change, in both files
        Change change;
        const char* after; // "" when refused
    };
    const QDate june(2003, 6, 1);
    // Every case keeps the rule that a flag of 1 needs a date. "flag again over a date" keeps the
    // date already stored; the last two repair an undated paid invoice in either direction.
    const QList<Case> cases = {
        {"flag without a date", 0, QVariant(), Change{.paid = 1, .date = std::nullopt}, ""},
        {"flag and date", 0, QVariant(), Change{.paid = 1, .date = june}, "12003-06-011|2003-06-01"},
        {"date cleared under the flag", 1, june, Change{.paid = std::nullopt, .date = QDate()}, ""},
        {"flag and date cleared", 1, june, Change{.paid = 0, .date = QDate()}, "0NULL0|NULL"},
        {"flag again over a date", 1, june, Change{.paid = 1, .date = std::nullopt}, "12003-06-011|2003-06-01"},
        {"undated paid one dated", 1, QVariant(), Change{.paid = std::nullopt, .date = june},
         "12003-06-011|2003-06-01"},
        {"undated paid one unpaid", 1, QVariant(), Change{.paid = 0, .date = std::nullopt}, "0NULL0|NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are reset each time round, because the cases share one fixture and the
        // previous case's writes remain. A null paid becomes 0 through toInt, and a null date
        // becomes SQL NULL; any other date becomes a quoted ISO date.
        fixtures::exec(
            billingFile(),
            QStringLiteral("update KPKZK set M3MD = %1, M3DDATE = %2 where DanWeiBianHao = '0001'")
                .arg(c.paid.toInt())
                .arg(c.paidOn.isNull() ? QStringLiteral("NULL") : "'" + c.paidOn.toDate().toString(Qt::ISODate) + "'"));
        exec(
            QStringLiteral("update ZNJ0001 set DaoZhangQingKuang = %1, DaoZhangRiQi = %2 "
                           "where FaPiaoBianHao = '301' and KaiPiaoRiQi = '2003-03-20'")
                .arg(c.paid.toInt())
                .arg(c.paidOn.isNull() ? QStringLiteral("NULL") : "'" + c.paidOn.toDate().toString(Qt::ISODate) + "'"));
        const QString before = everything();
        // A non-empty expected string means the change must succeed.
        if (c.after[0]) {
            Writer(fixtures::dataFolder(), 2003).record(march301(), c.change);
            EXPECT_EQ(billing("0001", "M3MD") + billing("0001", "M3DDATE") + ledger("0001", "301", march),
                      QString::fromUtf8(c.after));
        } else {
            try {
                Writer(fixtures::dataFolder(), 2003).record(march301(), c.change);
                ADD_FAILURE() << "not refused";
            } catch (const invoicePayment::Error& e) {
                // The refusal must name the invoice number and the payment-date wording.
                EXPECT_TRUE(e.description().contains(QStringLiteral("301")) &&
                            e.description().contains(QStringLiteral("到账日期")))
                    << e.description().toStdString();
            }
            EXPECT_EQ(everything(), before);
        }
    }
}

// A payment dated before its invoice is refused in both files, the refusal naming both dates; the
// invoice's own day is a payment like any other. A batch registration passing over an invoice paid
// already keeps it as it was, whatever date it was asked to write.
TEST_F(InvoicePaymentTest, APaymentDatedBeforeItsInvoiceIsRefusedAndNothingWritten)
{
    const QString before = wholeFiles();
    // The refusal also holds in batch mode, because the invoice is still unpaid and nothing passes
    // it over.
    for (const bool onlyUnpaid : {false, true}) {
        try {
            Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 3, 19), .onlyUnpaid = onlyUnpaid});
            ADD_FAILURE() << "a payment before its invoice was written";
        } catch (const invoicePayment::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("2003-03-19")) &&
                        e.description().contains(QStringLiteral("2003-03-20")))
                << e.description().toStdString();
        }
        EXPECT_EQ(wholeFiles(), before);
    }
    // An empty string means the date is accepted: the invoice's own day, a cleared date, or an
    // invoice without a date.
    EXPECT_EQ(invoicePayment::paymentDateRefusal(march301(), QDate(2003, 3, 20)), QString());
    EXPECT_EQ(invoicePayment::paymentDateRefusal(march301(), QDate()), QString()) << "a date cleared";
    EXPECT_EQ(invoicePayment::paymentDateRefusal(Invoice{QStringLiteral("0001"), 3, QStringLiteral("301"), {}},
                                                 QDate(1999, 1, 1)),
              QString())
        << "an invoice without a date";

    // Pays on the invoice's own day. The batch call that follows, dated 1 January, is not refused,
    // because the paid invoice is passed over and keeps 20 March.
    Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 3, 20)});
    const invoicePayment::Recorded kept =
        Writer(folder->dataFolder(), 2003).record(march301(), Change{.paid = 1, .date = QDate(2003, 1, 1), .onlyUnpaid = true});
    EXPECT_FALSE(kept.written);
    EXPECT_EQ(kept.paidOn.toDate(), QDate(2003, 3, 20));
    EXPECT_EQ(ledger("0001", "301", march), "1|2003-03-20");
}
