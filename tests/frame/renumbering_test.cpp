// Renumbering and deleting an enterprise: every file that changes, every one that does not, the
// flag, the questions and the refusals; an earlier year's invoices afterwards; more years of billing
// files than one connection attaches; a change stopped part way, completed at the next start.
#include "platform/db/recordset.h"
#include "platform/settings/settings.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/Module1.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_payment.h"
#include "qelv/frame/enterprise_renumbering.h"
#include "qelv/frame/frmLogin.h"
#include "qelv/frame/frmXGDWWBH.h"
#include "qelv/startup.h"
#include "tests/fixtures/modal.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/sqlite_probe.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <sqlite3.h>

namespace {

// Fixture for the renumbering window: three registered enterprises (001, 002 and 0a1, whose letter
// lets the letter-case cases apply), billing files for 2025 and 2026, ledger tables ZNJ001 and
// ZNJ0a1, a month file whose table carries the number 001, and the flag ModifyDataDWWRW at "0".
// Helpers read each file back as text, so a whole state compares as one string.
class RenumberingTest : public fixtures::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The work month's year picks the current billing file:
        // TheYearFileIsMadeBeforeTheQuestionEvenWhenItIsCancelled moves it to January 2027 and
        // expects qelvkz2027.mdb to appear.
        Module1::setStartupDefaults();
        Module1::changeSession([&](Session& s) { s.workMonth = QDate(2026, 3, 1); });
        // 001 has two assignments, W3 at outlet 1 and N1 at outlet 2, so a renumbering must carry
        // more than one row; 002 is the enterprise without a ledger table.
        fixtures::exec(
            dw(),
            QStringLiteral(
                "insert into dw (DanWeiBianHao, DanWeiQuangCheng) values ('001', '甲'), ('002', '乙'), ('0a1', '丙');"
                "insert into dwwrw (DanWeiBianHao, WuRanWuBianHao, PaiWuKou) values ('001', 'W3', 1), "
                "('002', 'W3', 1), ('001', 'N1', 2), ('0a1', 'W3', 1);"));
        // Each year's file starts as a copy of the shipped template, then gets one row per
        // enterprise; 2025 is the earlier year that a renumbering must change as well as the
        // current one.
        for (int year : {2025, 2026}) {
            folder->copyShipped(QStringLiteral("QELVKZTMP.MDB"), QStringLiteral("qelvkz%1.mdb").arg(year));
            fixtures::exec(billing(year),
                           QStringLiteral("insert into KPKZK (DanWeiBianHao, M3) values ('001', 1), ('002', 0), "
                                          "('0a1', 1)"));
        }
        // Only 001 and 0a1 get ledgers; ZNJ001 holds invoice 17 of 120.5, so a moved ledger can be
        // checked row for row, and ZNJ0a1 holds invoice 9 with no amount.
        fixtures::exec(ledgers(),
                       ledgerSql(QStringLiteral("ZNJ001")) + ledgerSql(QStringLiteral("ZNJ0a1")) +
                           QStringLiteral("insert into ZNJ001 (FaPiaoBianHao, FaPiaoJinE) values ('17', 120.5);"
                                          "insert into ZNJ0a1 (FaPiaoBianHao) values ('9');"));
        // Month file of March 2026 with the table WRW001W31, built as WRW, number, pollutant and
        // outlet (001, W3, 1); RenumberingChangesEveryYearsBillingFileAndMovesTheLedger expects
        // its name to keep the old number.
        folder->copyShipped(QStringLiteral("qelvdwwrwtemp.mdb"), QStringLiteral("qelvdata2026_3.mdb"));
        fixtures::exec(folder->data(QStringLiteral("qelvdata2026_3.mdb")),
                       QStringLiteral("create table WRW001W31 (x CURRENCY)"));
        // The flag starts at "0" so each test sees whether the change it makes sets it to "1".
        settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0"));
    }

    // Same columns as a ledger table; the name is quoted, and
    // ANumberThatIsTakenOrEmptyOrRefusedChangesNothing uses this to create ZNJ888 with no register
    // row behind it.
    static QString ledgerSql(const QString& name)
    {
        return QStringLiteral(
                   "CREATE TABLE \"%1\" (KaiPiaoRiQi DATETIME, FaPiaoBianHao TEXT(50) COLLATE NOCASE, "
                   "FaPiaoJinE CURRENCY, ShouFeiJinE CURRENCY, DaoZhangQingKuang BYTE, DaoZhangRiQi DATETIME, "
                   "PiaoJuLeiXing BYTE, ZNJYiShou BYTE);")
            .arg(name);
    }
    QString dw() const { return folder->data(QStringLiteral("qelvdw.mdb")); }
    QString billing(int year) const { return folder->data(QStringLiteral("qelvkz%1.mdb").arg(year)); }
    QString ledgers() const { return folder->data(QStringLiteral("qelvdwznj.mdb")); }

    // Any query naming its column r is folded into one string joined by ';'; coalesce turns no
    // rows into "" instead of NULL. Example: the register after setup reads "001;002;0a1".
    static QString rows(const QString& file, const QString& query)
    {
        return fixtures::probe(file, QStringLiteral("select coalesce(group_concat(r, ';'), '') from (%1)").arg(query))
            .toString();
    }
    // Ordered by rowid, so after renumbering 001 to 101 the result "101;002;0a1" shows the row
    // kept its place rather than reappearing at the end.
    QString register_() const { return rows(dw(), QStringLiteral("select DanWeiBianHao as r from dw order by rowid")); }
    QString assignments() const
    {
        // Pairs number and pollutant in ID order; after setup it reads
        // "001/W3;002/W3;001/N1;0a1/W3".
        return rows(dw(), QStringLiteral("select DanWeiBianHao || '/' || WuRanWuBianHao as r from dwwrw order by ID"));
    }
    QString billingRows(int year) const
    {
        // Number and M3 per row, e.g. "001/1;002/0;0a1/1" for either year after setup.
        return rows(billing(year), QStringLiteral("select DanWeiBianHao || '/' || M3 as r from KPKZK order by rowid"));
    }
    QString ledgerTables() const
    {
        // LIKE in SQLite ignores ASCII letter case, and the names sort with '0' before '1', so a
        // moved ledger reads "ZNJ0a1;ZNJ101".
        return rows(ledgers(),
                    QStringLiteral("select name as r from sqlite_master where type = 'table' and name like 'ZNJ%' "
                                   "order by name"));
    }
    QString ledgerRows(const QString& table) const
    {
        // A NULL amount shows as nothing after the slash, so the row of ZNJ0a1 reads "9/".
        return rows(
            ledgers(),
            QStringLiteral("select FaPiaoBianHao || '/' || coalesce(FaPiaoJinE, '') as r from \"%1\"").arg(table));
    }
    // Everything the files hold that a renumbering or deletion could touch.
    QString everything() const
    {
        // Only ZNJ001's rows are included; the month file's table names are added, so a refused or
        // cancelled change must leave this whole string, joined by " # ", the same.
        return QStringList({register_(), assignments(), billingRows(2025), billingRows(2026), ledgerTables(),
                            ledgerRows(QStringLiteral("ZNJ001")),
                            rows(folder->data(QStringLiteral("qelvdata2026_3.mdb")),
                                 QStringLiteral("select name as r from sqlite_master where type = 'table'"))})
            .join(QStringLiteral(" # "));
    }
    // The default "absent" keeps a removed setting distinct from both "0" and "1".
    static QString flag() { return settings::get(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("absent")); }

    // The search starts again from the first record each call; a failed ASSERT here returns only
    // from this helper, so the calling test goes on.
    static void select(frmXGDWWBH& w, const QString& number)
    {
        w.recordset()->moveFirst();
        ASSERT_TRUE(w.recordset()->find(QStringLiteral("DanWeiBianHao"), number));
    }
    // The answer is queued before the click because the click shows the input box; an empty
    // QString stands for cancelling it, as
    // TheSameNumberChangesNothingButSetsTheFlagAndCancelChangesNothing uses.
    void renumber(frmXGDWWBH& w, const QString& from, const QString& to) const
    {
        select(w, from);
        ui::testing::answerInput(to);
        w.Command1_Click();
    }
    // Keeps only message boxes, dropping the input box, so a renumbering that goes through yields
    // an empty list although one dialog was shown.
    static QStringList messages()
    {
        QStringList out;
        for (const auto& s : ui::testing::shown())
            if (s.kind == ui::testing::Shown::Message)
                out << s.text;
        return out;
    }
};

} // namespace

// 001 becomes 101 in the register, the assignments and both years' billing files; its ledger table
// is renamed with its row, while the month file keeps WRW001W31.
TEST_F(RenumberingTest, RenumberingChangesEveryYearsBillingFileAndMovesTheLedger)
{
    frmXGDWWBH w;
    renumber(w, QStringLiteral("001"), QStringLiteral("101"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    // The single dialog is the input box, so the change went through without any question or
    // message.
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].text, QStringLiteral("输入单位编号"));
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("单位编号"));
    EXPECT_EQ(register_(), QStringLiteral("101;002;0a1"));
    EXPECT_EQ(assignments(), QStringLiteral("101/W3;002/W3;101/N1;0a1/W3"));
    EXPECT_EQ(billingRows(2026), QStringLiteral("101/1;002/0;0a1/1"));
    EXPECT_EQ(billingRows(2025), QStringLiteral("101/1;002/0;0a1/1")) << "another year's file changes too";
    EXPECT_EQ(ledgerTables(), QStringLiteral("ZNJ0a1;ZNJ101"));
    EXPECT_EQ(ledgerRows(QStringLiteral("ZNJ101")), QStringLiteral("17/120.5"));
    EXPECT_EQ(rows(folder->data(QStringLiteral("qelvdata2026_3.mdb")),
                   QStringLiteral("select name as r from sqlite_master where type = 'table'")),
              QStringLiteral("WRW001W31"))
        << "the month files keep the old number";
    EXPECT_EQ(flag(), QStringLiteral("1"));
    // The window's own record moves to the new number, so a following action on it acts on 101.
    EXPECT_EQ(w.recordset()->value(QStringLiteral("DanWeiBianHao")).toString(), QStringLiteral("101"));
}

// Cancelling leaves the flag at "0"; answering the same number also changes no file, yet sets the
// flag.
TEST_F(RenumberingTest, TheSameNumberChangesNothingButSetsTheFlagAndCancelChangesNothing)
{
    frmXGDWWBH w;
    const QString before = everything();
    renumber(w, QStringLiteral("001"), QString());
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(flag(), QStringLiteral("0"));
    renumber(w, QStringLiteral("001"), QStringLiteral("001"));
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(flag(), QStringLiteral("1"));
    EXPECT_TRUE(messages().isEmpty());
}

// The year file must be made whatever the answer: once for a cancelled renumbering, then again,
// after removal, for a deletion answered No, which leaves the register as it was.
TEST_F(RenumberingTest, TheYearFileIsMadeBeforeTheQuestionEvenWhenItIsCancelled)
{
    Module1::changeSession([&](Session& s) { s.workMonth = QDate(2027, 1, 1); });
    frmXGDWWBH w;
    ASSERT_FALSE(QFile::exists(billing(2027)));
    renumber(w, QStringLiteral("001"), QString());
    EXPECT_TRUE(QFile::exists(billing(2027)));
    QFile::remove(billing(2027));
    select(w, QStringLiteral("001"));
    ui::testing::answer(ui::Answer::No);
    w.Command3_Click();
    EXPECT_TRUE(QFile::exists(billing(2027)));
    EXPECT_EQ(register_(), QStringLiteral("001;002;0a1"));
}

// Each refused number must give exactly one message containing the expected words, leave every
// file as before and keep the flag at "0". 777 is only in the 2026 billing file, 555 only in the
// 2025 one, and 888 only a ledger table.
TEST_F(RenumberingTest, ANumberThatIsTakenOrEmptyOrRefusedChangesNothing)
{
    fixtures::exec(billing(2026), QStringLiteral("insert into KPKZK (DanWeiBianHao) values ('777')"));
    fixtures::exec(billing(2025), QStringLiteral("insert into KPKZK (DanWeiBianHao) values ('555')"));
    fixtures::exec(ledgers(), ledgerSql(QStringLiteral("ZNJ888")));
    // 002's pollutant xN1 at outlet 2 has the table WRW002xN12, which 001's N1 at outlet 2 would have
    // under the number 002x.
    fixtures::exec(dw(), QStringLiteral("insert into dwwrw (DanWeiBianHao, WuRanWuBianHao, PaiWuKou) "
                                        "values ('002', 'xN1', 2)"));
    // Each case pairs a number typed in with a piece of the one message it must show.
    const struct {
        const char* number;
        const char* says;
    } cases[] = {
        {"002", "已被其他单位使用"},
        {"0A1", "已被其他单位使用"}, // another enterprise's number in other letters
        {"777", "收费记录"},
        {"555", "qelvkz2025.mdb 中已有单位编号 555 的收费记录"}, // only an earlier year's file has it
        {"888", "滞纳金表"},
        {"002x", "单位 002x 污染物 N1 排污口 2（表 WRW002xN12）与单位 002 污染物 xN1 排污口 2（表 WRW002xN12）的数据表同名"},
        {"002X", "（表 WRW002xN12）的数据表同名"}, // table names match without letter case
        {"   ", "不能为空"},
        {"123456789012345678901", "没有修改任何文件"}, // longer than the register takes
        {"101 ", "单位编号“101 ”的前后有空格"},
        {" 101", "单位编号“ 101”的前后有空格"},
    };
    frmXGDWWBH w;
    const QString before = everything();
    // The shown list is cleared per case, so messages() holds this case's message alone, and
    // comparing with the same `before` each time shows no refusal left a partial write for the
    // next case.
    for (const auto& c : cases) {
        ui::testing::clearShown();
        renumber(w, QStringLiteral("001"), QString::fromUtf8(c.number));
        ASSERT_EQ(messages().size(), 1) << c.number;
        EXPECT_TRUE(messages()[0].contains(QString::fromUtf8(c.says)))
            << c.number << ": " << messages()[0].toStdString();
        EXPECT_EQ(everything(), before) << c.number;
        EXPECT_EQ(flag(), QStringLiteral("0")) << c.number;
    }
}

// A change of letter case only is allowed: the register, billing rows and assignments take 0A1,
// while the ledger table keeps the name ZNJ0a1 and its row, matching the case-blind table names.
TEST_F(RenumberingTest, AChangeOfLetterCaseKeepsTheRowsAndTheLedger)
{
    frmXGDWWBH w;
    renumber(w, QStringLiteral("0a1"), QStringLiteral("0A1"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_EQ(register_(), QStringLiteral("001;002;0A1"));
    EXPECT_EQ(billingRows(2026), QStringLiteral("001/1;002/0;0A1/1"));
    EXPECT_EQ(billingRows(2025), QStringLiteral("001/1;002/0;0A1/1"));
    EXPECT_EQ(assignments(), QStringLiteral("001/W3;002/W3;001/N1;0A1/W3"));
    EXPECT_EQ(ledgerTables(), QStringLiteral("ZNJ001;ZNJ0a1"));
    EXPECT_EQ(ledgerRows(QStringLiteral("ZNJ0a1")), QStringLiteral("9/"));
    EXPECT_EQ(flag(), QStringLiteral("1"));
}

// 002 has no ledger, and neither a renumbering to 202 nor a deletion of 202 creates one; the only
// message is the deletion question.
TEST_F(RenumberingTest, AnEnterpriseWithoutALedgerIsRenumberedAndDeletedWithoutOne)
{
    frmXGDWWBH w;
    renumber(w, QStringLiteral("002"), QStringLiteral("202"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_EQ(billingRows(2026), QStringLiteral("001/1;202/0;0a1/1"));
    EXPECT_EQ(ledgerTables(), QStringLiteral("ZNJ001;ZNJ0a1"));
    select(w, QStringLiteral("202"));
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    EXPECT_EQ(messages(), QStringList({"删除单位编号为 202 记录"}));
    EXPECT_EQ(billingRows(2026), QStringLiteral("001/1;0a1/1"));
    EXPECT_EQ(assignments(), QStringLiteral("001/W3;001/N1;0a1/W3"));
}

TEST_F(RenumberingTest, DeletingAsksWithTheNumberAndRemovesEveryYearsDataButNotTheRegisterRow)
{
    // Resets the flag to show that a deletion, unlike a renumbering, does not set it.
    settings::save(QStringLiteral("ModifyDataDWWRW"), QStringLiteral("0"));
    frmXGDWWBH w;
    const QString before = everything();
    select(w, QStringLiteral("001"));
    ui::testing::answer(ui::Answer::No);
    w.Command3_Click();
    ASSERT_EQ(ui::testing::shown().size(), 1u);
    EXPECT_EQ(ui::testing::shown()[0].text, QStringLiteral("删除单位编号为 001 记录"));
    EXPECT_EQ(ui::testing::shown()[0].title, QStringLiteral("删除记录"));
    EXPECT_EQ(ui::testing::shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(everything(), before);

    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    // Two messages because the list is not cleared: the question answered No and the same question
    // answered Yes, so the deletion itself adds none.
    EXPECT_EQ(messages().size(), 2);
    // The register row of 001 stays, while its assignments, billing rows in both years and ledger
    // go.
    EXPECT_EQ(register_(), QStringLiteral("001;002;0a1"));
    EXPECT_EQ(assignments(), QStringLiteral("002/W3;0a1/W3"));
    EXPECT_EQ(billingRows(2026), QStringLiteral("002/0;0a1/1"));
    EXPECT_EQ(billingRows(2025), QStringLiteral("002/0;0a1/1")) << "no billing row stays whose ledger went";
    EXPECT_EQ(ledgerTables(), QStringLiteral("ZNJ0a1"));
    EXPECT_EQ(flag(), QStringLiteral("0"));
}

// The first window lives in its own block, so it is destroyed before the second is opened; No
// shows only the question, Yes adds the reminder to rebuild the databases.
TEST_F(RenumberingTest, ClosingAlwaysAsksAndYesAddsTheReminder)
{
    {
        frmXGDWWBH w;
        ui::testing::answer(ui::Answer::No);
        w.Command2_Click();
        EXPECT_EQ(messages(), QStringList({"是否已经修改了单位编号？"}));
    }
    ui::testing::clearShown();
    frmXGDWWBH w;
    ui::testing::answer(ui::Answer::Yes);
    w.Command2_Click();
    EXPECT_EQ(messages(),
              QStringList({"是否已经修改了单位编号？", "请调用系统管理中的单位污染物管理菜单，重新创建数据库！"}));
}

// With three register rows, End reaches record 3, Down there beeps once and stays, and Ctrl+Up
// returns to record 1; Form_KeyDown returns false for Esc.
TEST_F(RenumberingTest, KeysMoveThroughTheRegisterAndBeepAtItsEnds)
{
    frmXGDWWBH w;
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 1"));
    w.Form_KeyDown(Qt::Key_End, Qt::NoModifier);
    w.Form_KeyDown(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(ui::testing::beeps(), 1);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 3"));
    w.Form_KeyDown(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Record: 1"));
    EXPECT_FALSE(w.Form_KeyDown(Qt::Key_Escape, Qt::NoModifier)) << "Esc does nothing here";
}

// With no register row and the 2026 file removed, a deletion click shows one message, with no
// question before it, and the year file is made again before that failure.
TEST_F(RenumberingTest, AnEmptyRegisterFailsAtReadingTheNumberAfterTheYearFile)
{
    fixtures::exec(dw(), QStringLiteral("delete from dw"));
    QFile::remove(billing(2026));
    frmXGDWWBH w;
    w.Command3_Click();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(QFile::exists(billing(2026)));
}

// The fault this mends: the ledger, which keeps every year, moved to the new number while the billing
// rows of earlier years kept the old one, so that an earlier year's invoice could be neither paid nor
// voided, and its ledger row stayed unpaid and was charged late fees for ever.
TEST_F(RenumberingTest, AnEarlierYearsInvoiceIsPaidAndVoidedInBothFilesAfterTheRenumbering)
{
    // A 2024 file with May and June invoices of 001 and matching ZNJ001 rows; only 001 and 002 are
    // in it, so the 2024 rows read "101;002" without 0a1.
    folder->copyShipped(QStringLiteral("QELVKZTMP.MDB"), QStringLiteral("qelvkz2024.mdb"));
    fixtures::exec(billing(2024),
                   QStringLiteral("insert into KPKZK (DanWeiBianHao, M5P, M5M, M5DATE, M6P, M6M, M6DATE) values "
                                  "('001', '240501', 100, '2024-05-20', '240601', 200, '2024-06-20'), "
                                  "('002', '240502', 50, '2024-05-20', NULL, 0, NULL)"));
    fixtures::exec(ledgers(),
                   QStringLiteral("insert into ZNJ001 (KaiPiaoRiQi, FaPiaoBianHao, FaPiaoJinE, ShouFeiJinE, "
                                  "DaoZhangQingKuang, PiaoJuLeiXing, ZNJYiShou) values "
                                  "('2024-05-20', '240501', 100, 100, 0, 0, 0), "
                                  "('2024-06-20', '240601', 200, 200, 0, 0, 0)"));
    frmXGDWWBH w;
    renumber(w, QStringLiteral("001"), QStringLiteral("101"));
    ASSERT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    for (int year : {2024, 2025, 2026})
        EXPECT_EQ(rows(billing(year), QStringLiteral("select DanWeiBianHao as r from KPKZK order by rowid")),
                  QStringLiteral("101;002") + (year == 2024 ? QString() : QStringLiteral(";0a1")))
            << year;

    // 到账 of May's invoice and 作废 of June's, through the writer the payment and voiding windows use.
    invoicePayment::Writer(programData(), 2024)
        .record({QStringLiteral("101"), 5, QStringLiteral("240501"), QDate(2024, 5, 20)},
                invoicePayment::Change{.paid = 1, .date = QDate(2024, 7, 1)});
    // Both writers are made for 2024 and address the invoice by the new number 101, month, invoice
    // number and date.
    invoicePayment::Writer(programData(), 2024)
        .voidInvoice({QStringLiteral("101"), 6, QStringLiteral("240601"), QDate(2024, 6, 20)});
    // Expected "101:1 2024-07-01  0 -": May paid on 1 July; June's invoice number emptied (a NULL
    // would make the whole row NULL and the result empty), its amount 0 and its date NULL.
    EXPECT_EQ(rows(billing(2024),
                   QStringLiteral("select DanWeiBianHao || ':' || M5MD || ' ' || M5DDATE || ' ' || M6P || ' ' || M6M "
                                  "|| ' ' || ifnull(M6DATE, '-') as r from KPKZK where DanWeiBianHao = '101'")),
              QStringLiteral("101:1 2024-07-01  0 -"));
    // The ledger keeps invoice 17 untouched and May's invoice paid on 1 July; June's row is gone
    // with the voided invoice.
    EXPECT_EQ(rows(ledgers(),
                   QStringLiteral("select FaPiaoBianHao || ' ' || ifnull(DaoZhangQingKuang, '-') || ' ' || "
                                  "ifnull(DaoZhangRiQi, '-') as r from ZNJ101 order by rowid")),
              QStringLiteral("17 - -;240501 1 2024-07-01"));
}

// SQLite attaches at most ten files to one connection; a county keeps a billing file a year.
TEST_F(RenumberingTest, TwentyYearsOfBillingFilesAreRenumberedAndDeletedTogether)
{
    // 2025 and 2026 come from the fixture and 2007 to 2024 are made here, twenty files in all,
    // twice the number one connection attaches.
    QList<int> years;
    for (int year = 2007; year <= 2026; ++year)
        years << year;
    // One spelled as an older copy of the program may have spelled it.
    const auto file = [&](int year) {
        return folder->data(year == 2010 ? QStringLiteral("QELVKZ2010.MDB") : QStringLiteral("qelvkz%1.mdb").arg(year));
    };
    // The 2010 file gets an upper-case name, so billing files must be recognised without regard to
    // letter case.
    for (int year = 2007; year <= 2024; ++year) {
        folder->copyShipped(QStringLiteral("QELVKZTMP.MDB"), QFileInfo(file(year)).fileName());
        fixtures::exec(file(year),
                       QStringLiteral("insert into KPKZK (DanWeiBianHao, M3) values ('001', 1), ('002', 0)"));
    }
    // Not a year's billing file: left alone.
    folder->copyShipped(QStringLiteral("QELVKZTMP.MDB"), QStringLiteral("qelvkz02025.mdb"));
    fixtures::exec(folder->data(QStringLiteral("qelvkz02025.mdb")),
                   QStringLiteral("insert into KPKZK (DanWeiBianHao) values ('001')"));
    // Drops 0a1, which only 2025 and 2026 hold, so all twenty files read "001;002";
    // removeDuplicates folds equal years into one entry, so a single file left behind shows as a
    // second entry after a '|'.
    const auto numbers = [&] {
        QStringList each;
        for (int year : years)
            each << rows(file(year),
                         QStringLiteral("select DanWeiBianHao as r from KPKZK where DanWeiBianHao <> '0a1' "
                                        "order by rowid"));
        each.removeDuplicates();
        return each.join(QLatin1Char('|'));
    };
    ASSERT_EQ(numbers(), QStringLiteral("001;002"));

    frmXGDWWBH w;
    renumber(w, QStringLiteral("001"), QStringLiteral("101"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('/').toStdString();
    EXPECT_EQ(numbers(), QStringLiteral("101;002"));
    EXPECT_EQ(register_(), QStringLiteral("101;002;0a1"));
    EXPECT_EQ(ledgerTables(), QStringLiteral("ZNJ0a1;ZNJ101"));
    EXPECT_EQ(
        rows(folder->data(QStringLiteral("qelvkz02025.mdb")), QStringLiteral("select DanWeiBianHao as r from KPKZK")),
        QStringLiteral("001"));
    // XGDWWBH holds the changes recorded as unfinished; zero means every file was done in this
    // run.
    EXPECT_EQ(rows(dw(), QStringLiteral("select count(*) as r from XGDWWBH")), QStringLiteral("0"))
        << "nothing left unfinished";

    select(w, QStringLiteral("101"));
    ui::testing::answer(ui::Answer::Yes);
    w.Command3_Click();
    EXPECT_EQ(messages(), QStringList({"删除单位编号为 101 记录"}));
    EXPECT_EQ(numbers(), QStringLiteral("002"));
    EXPECT_EQ(ledgerTables(), QStringLiteral("ZNJ0a1"));
    EXPECT_EQ(assignments(), QStringLiteral("002/W3;0a1/W3"));
}

// No 2019 file exists in this fixture, so opening it for writing makes one whose 4096 bytes are
// not a database; its name still makes it a year's billing file. The block closes it before the
// window opens.
TEST_F(RenumberingTest, ABillingFileThatCannotBeChangedRefusesTheChangeAndNamesIt)
{
    {
        QFile damaged(billing(2019));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
    }
    frmXGDWWBH w;
    const QString before = everything();
    // The renumbering runs first and the deletion second; since deletion first asks its question,
    // the failure is looked for in the last message.
    for (bool deleting : {false, true}) {
        ui::testing::clearShown();
        if (deleting) {
            select(w, QStringLiteral("001"));
            ui::testing::answer(ui::Answer::Yes);
            w.Command3_Click();
        } else {
            renumber(w, QStringLiteral("001"), QStringLiteral("101"));
        }
        const QStringList shown = messages();
        ASSERT_FALSE(shown.isEmpty());
        // The refusal must both say that no file was changed and name qelvkz2019.mdb.
        EXPECT_TRUE(shown.last().contains(QStringLiteral("没有修改任何文件")) &&
                    shown.last().contains(QStringLiteral("qelvkz2019.mdb")))
            << shown.last().toStdString();
        EXPECT_EQ(everything(), before) << deleting;
    }
}

namespace {

// Leaves the renumbering of 001 to 101 decided and unfinished, as a program stopped after its deciding
// commit leaves it: another program reads the 2025 billing file throughout (as the sqlite3 tool left
// in a read would), so that neither the commit of that file nor the attempt to complete it at once can
// be made. Gives the message shown.
QString leaveUnfinished(const QString& file2025, const std::function<void()>& renumber)
{
    // The open transaction's read holds a lock on the 2025 file until COMMIT, which comes only
    // after the change has returned, so that file's commit and the attempt to finish it at once
    // are both blocked.
    sqlite3* reader = nullptr;
    EXPECT_EQ(sqlite3_open(file2025.toUtf8().constData(), &reader), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM KPKZK;", nullptr, nullptr, nullptr), SQLITE_OK);
    ui::testing::clearShown();
    renumber();
    // Releasing the lock lets a later window or start finish the 2025 file.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    const auto shown = ui::testing::shownTexts();
    // Empty if nothing was shown, so the caller's contains checks fail rather than index an empty
    // list.
    return shown.isEmpty() ? QString() : shown.last();
}

} // namespace

// The window is held in a unique_ptr so it can be destroyed part way, before a new window is
// opened on the same files.
TEST_F(RenumberingTest, AChangeStoppedAfterItWasDecidedIsCompletedWhenTheWindowOpensAgain)
{
    std::unique_ptr<frmXGDWWBH> w = std::make_unique<frmXGDWWBH>();
    const QString said =
        leaveUnfinished(billing(2025), [&] { renumber(*w, QStringLiteral("001"), QStringLiteral("101")); });
    // The message names the change, the file that could not be changed and that it will be
    // finished at the next start.
    EXPECT_TRUE(said.contains(QStringLiteral("修改单位编号（001 改为 101）")) &&
                said.contains(QStringLiteral("qelvkz2025.mdb")) && said.contains(QStringLiteral("下次启动程序")))
        << said.toStdString();
    // The register already says 101 while the 2025 file still says 001: the change is decided but
    // not finished, and the flag and the window's record follow the register.
    EXPECT_EQ(register_(), QStringLiteral("101;002;0a1"));
    EXPECT_EQ(billingRows(2025), QStringLiteral("001/1;002/0;0a1/1")) << "the file read throughout is not yet changed";
    EXPECT_EQ(w->recordset()->value(QStringLiteral("DanWeiBianHao")).toString(), QStringLiteral("101"));
    EXPECT_EQ(flag(), QStringLiteral("1"));
    ui::testing::answer(ui::Answer::No);
    w.reset();

    // Opening a new window is enough to finish it: both years show 101, the ledger is moved and
    // nothing is left recorded as unfinished.
    frmXGDWWBH again;
    EXPECT_EQ(billingRows(2025), QStringLiteral("101/1;002/0;0a1/1"));
    EXPECT_EQ(billingRows(2026), QStringLiteral("101/1;002/0;0a1/1"));
    EXPECT_EQ(ledgerTables(), QStringLiteral("ZNJ0a1;ZNJ101"));
    EXPECT_EQ(rows(dw(), QStringLiteral("select count(*) as r from XGDWWBH")), QStringLiteral("0"));
}

TEST_F(RenumberingTest, AChangeStoppedAfterItWasDecidedIsCompletedAtTheStartBeforeTheLogin)
{
    // The change is run without the window, through a Connection on the register file, its error
    // shown as the window would show it, so only the program's start can finish it.
    const QString said = leaveUnfinished(billing(2025), [&] {
        db::Connection enterprises(db::DataFile{QStringLiteral("qelvdw.mdb")});
        try {
            enterpriseRenumbering::renumber(enterprises, QStringLiteral("001"), QStringLiteral("101"));
        } catch (const std::exception& e) {
            ui::inform(platform::describe(e));
        }
    });
    ASSERT_TRUE(said.contains(QStringLiteral("下次启动程序"))) << said.toStdString();
    ASSERT_EQ(billingRows(2025), QStringLiteral("001/1;002/0;0a1/1"));
    QString atLogin;
    // Reads both years' billing files at the moment the login window appears, then cancels the
    // login.
    fixtures::whenShown<frmLogin>(QStringLiteral("frmLogin"), [&](frmLogin* login) {
        atLogin = billingRows(2025) + QLatin1Char('#') + billingRows(2026);
        login->cmdCancel->click();
    });
    // Main returns false once the login is cancelled; both years already reading 101 at the login
    // shows the completion ran before it.
    EXPECT_FALSE(Module1::Main());
    EXPECT_EQ(atLogin, QStringLiteral("101/1;002/0;0a1/1#101/1;002/0;0a1/1"));
}
