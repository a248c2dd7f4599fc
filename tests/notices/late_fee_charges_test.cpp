// A late payment is charged by exactly one document that stands, or by none and then by the next one:
// through every path that replaces, prints again, voids or renumbers documents, and through random
// sequences of them. The case: late fees on, 10 days of grace, 0.0005 a day; an enterprise owes
// 1000.00 invoiced on 2003-05-01 and paid 2000.00 of 2003-03-01 on 2003-04-20 (the late payment P:
// 40 days past its grace, 40.00). May's invoice of 2003-06-20 carries 60.00 of late fee (20.00 for the
// unpaid invoice, 40.00 for P); June's of 2003-07-20, once May's is printed, 11.00 (1100.00 unpaid for
// 20 days), 51.00 when it charges P; without May's printed, 35.00 or 75.00.
#include "platform/convert/convert.h"
#include "platform/error/error.h"
#include "platform/ui/dialogs.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_payment.h"
#include "qelv/frame/enterprise_renumbering.h"
#include "qelv/invoicing/invoice_generator.h"
#include "qelv/invoicing/invoice_print_db.h"
#include "qelv/invoicing/invoice_print_run.h"
#include "qelv/invoicing/printed_invoices.h"
#include "tests/fixtures/kill_points.h"
#include "tests/fixtures/sqlite_probe.h"
#include "tests/notices/charge_rule.h"
#include "tests/notices/notice_fixture.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace {

const QDate may(2003, 5, 1);
const QDate june(2003, 6, 1);

class LateFeeCharges : public fixtures::NoticeMonth {
protected:
    void SetUp() override
    {
        NoticeMonth::SetUp();
        session.lateFee = {true, 10, 0.0005f};
        ui::testing::clearShown();
    }

    // The enterprises, each with a fee of 100.00 in May and June, the unpaid 1000.00 and the late
    // payment `paid` (as its March billing row records it too), and June's files.
    void county(const QStringList& numbers, const QStringList& paid)
    {
        ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::blankDatabase)),
                                folder->data(dataFiles::monthData(june))));
        ASSERT_TRUE(QFile::copy(folder->data(QString::fromLatin1(dataFiles::noticeTemplate)),
                                folder->data(dataFiles::monthNotices(june))));
        ASSERT_NO_THROW(invoicing::EnsureMonthFile(june));
        db::Connection juneData(db::DataFile{dataFiles::monthData(june)});
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QString& n = numbers[i];
            enterprise(n, QStringLiteral("厂") + n);
            assign(n, QStringLiteral("W1"), QStringLiteral("甲"), 1, 1, QStringLiteral("废水"), "100");
            ledgerRow(n, QDate(2003, 5, 1), "1000");
            ledgerRow(n, QDate(2003, 3, 1), paid[i].toLatin1().constData(), QDate(2003, 4, 20));
            billing->execute(QStringLiteral("update KPKZK set M3 = 1, M3P = '1', M3DATE = '2003-03-01', M3M = ?, "
                                            "M3MD = 1, M3DDATE = '2003-04-20', M6 = 1, M6N = 1 where DanWeiBianHao = ?"),
                             {QVariant::fromValue(convert::Currency::fromText(paid[i])), n});
            dischargeTable(juneData, n);
        }
        current = numbers;
    }
    static void dischargeTable(db::Connection& data, const QString& n)
    {
        const QString table = discharge::tableName({n, QStringLiteral("W1"), QStringLiteral("1")});
        discharge::createTable(data, table, {QStringLiteral("v1")});
        data.execute(QStringLiteral("update %1 set 收费金额 = 100").arg(db::quoteIdentifier(table)));
    }

    void at(const QDate& m)
    {
        session.workMonth = m;
        session.invoiceDate = m == may ? QDate(2003, 6, 20) : QDate(2003, 7, 20);
    }

    // Each operation as its window runs it; a refusal is kept, not thrown.
    void generateInvoices(const QDate& m)
    {
        at(m);
        QList<invoicing::ListedEnterprise> list;
        for (const QString& n : current)
            list << invoicing::ListedEnterprise{n, false};
        auto files = invoicing::RunFiles::open(m);
        // The window leaves the printed invoices out, as its question offers.
        list = invoicing::without(list, invoicing::printedInvoices(files->billing, m.month(), list, false));
        if (!list.isEmpty())
            invoicing::InvoiceGenerator(*files, invoicing::RunState::of(session)).run(list, false);
    }
    void generateNoticesOf(const QDate& m)
    {
        at(m);
        QList<notices::ListedEnterprise> list;
        for (const QString& n : current)
            list << notices::ListedEnterprise{n, n, false};
        auto files = notices::RunFiles::open(m);
        notices::NoticeGenerator(*files, notices::RunState::of(session), texts, {}, [](const QString&) {})
            .run(list, false);
    }
    void printInvoices(const QDate& m)
    {
        at(m);
        try {
            const auto hold = invoicing::holdInvoicePrint(invoicing::RunState::of(session));
            const invoicing::InvoicePrint plan = invoicing::planInvoicePrint(
                invoicing::RunState::of(session), invoicing::checkPrintLayout(false), nextNumber, nextNumber + 99);
            invoicing::InvoiceRecords records(plan);
            records.write();
            records.commit();
            nextNumber += 100;
        } catch (const invoicing::PrintRefused& e) {
            refusals << e.description();
        }
    }
    void voidInvoice(const QDate& m, const QString& n)
    {
        const billingColumns::Month c(m.month());
        const QString number =
            billing->scalar(QStringLiteral("select %1 from KPKZK where DanWeiBianHao = ?").arg(c.invoiceNumber()), {n})
                .toString();
        if (number.isEmpty())
            return;
        const QDate date =
            billing->scalar(QStringLiteral("select %1 from KPKZK where DanWeiBianHao = ?").arg(c.invoiceDate()), {n})
                .toDate();
        invoicePayment::Writer(programData(), 2003).voidInvoice({n, m.month(), number, date});
    }
    void rebuildInvoiceTables(const QDate& m)
    {
        print.reset();
        db::Connection layoutFile(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
        ASSERT_TRUE(invoicing::RebuildPrintTables(layoutFile, m, [](const QString&) { return true; }));
    }
    // P's payment undone, then registered again on its day, as 到账 does.
    void paymentUndoneAndRedone(const QString& n)
    {
        invoicePayment::Writer writer(programData(), 2003);
        const invoicePayment::Invoice p{n, 3, QStringLiteral("1"), QDate(2003, 3, 1)};
        writer.record(p, {0, QDate()});
        writer.record(p, {1, QDate(2003, 4, 20)});
    }
    void renumber(const QString& from, const QString& to)
    {
        enterpriseRenumbering::renumber(*dw, from, to);
        current.replace(current.indexOf(from), to);
        for (const QDate& m : {may, june}) {
            db::Connection data(db::DataFile{dataFiles::monthData(m)});
            dischargeTable(data, to);
        }
    }
    void removeData(const QString& n)
    {
        enterpriseRenumbering::removeData(*dw, n);
        current.removeAll(n);
    }

    // One step of a path or a sequence, on the enterprise `n`: g May's invoices generated, n May's
    // notices, p May's invoices printed, v May's invoice voided, r 生成发票结构 over May, G June's
    // invoices, P June's printed, V June's voided, u the late payment's payment undone and registered
    // again, R renumbered 2001, D its data deleted. Returns the enterprise's number after it.
    QString step(char s, const QString& n)
    {
        switch (s) {
        case 'g': generateInvoices(may); break;
        case 'n': generateNoticesOf(may); break;
        case 'p': printInvoices(may); break;
        case 'v': voidInvoice(may, n); break;
        case 'r': rebuildInvoiceTables(may); break;
        case 'G': generateInvoices(june); break;
        case 'P': printInvoices(june); break;
        case 'V': voidInvoice(june, n); break;
        case 'u': paymentUndoneAndRedone(n); break;
        case 'R': renumber(n, QStringLiteral("2001")); return QStringLiteral("2001");
        case 'D': removeData(n); break;
        }
        return n;
    }

    // The late fee of the enterprise's document of a kind in a month, "-" without one.
    QString lateFeeOn(const QString& file, const QString& n, bool invoice) const
    {
        if (!QFileInfo::exists(folder->data(file)))
            return QStringLiteral("-");
        db::Connection c(db::DataFile{file});
        if (invoice) {
            const QVariant fee = c.scalar(QStringLiteral("select znj from KPDW where DanWeiBianHao = ?"), {n});
            return fee.isNull() ? QStringLiteral("-") : convert::Currency::fromText(fee.toString()).toString();
        }
        if (c.scalar(QStringLiteral("select count(*) from tzdw where DanWeiBianHao = ?"), {n}).toInt() == 0)
            return QStringLiteral("-");
        const QVariant fee =
            c.scalar(QStringLiteral("select 金额 from MX where DanWeiBianHao = ? and 项目 like '滞纳金%'"), {n});
        return fee.isNull() ? QStringLiteral("0.00") : fee.toString();
    }
    // The enterprise's documents: "5月发票 60.00 已打印; 5月通知 -; 6月发票 11.00".
    QString documents(const QString& n) const
    {
        QStringList out;
        for (const QDate& m : {may, june}) {
            const QString month = QStringLiteral("%1月").arg(m.month());
            QString invoice = month + QStringLiteral("发票 ") + lateFeeOn(dataFiles::monthInvoices(m), n, true);
            const QString number = billing
                                       ->scalar(QStringLiteral("select %1 from KPKZK where DanWeiBianHao = ?")
                                                    .arg(billingColumns::Month(m.month()).invoiceNumber()),
                                                {n})
                                       .toString();
            if (!number.isEmpty())
                invoice += QStringLiteral(" 已打印");
            out << invoice;
            const QString notice = lateFeeOn(dataFiles::monthNotices(m), n, false);
            if (notice != QStringLiteral("-"))
                out << month + QStringLiteral("通知 ") + notice;
        }
        return out.join(QStringLiteral("; "));
    }

    QStringList current;
    std::int64_t nextNumber = 100;
    QStringList refusals;
};

// --- every path, from the case above to June's invoice ------------------------------------------------

const QString E = QStringLiteral("1001");

struct Path {
    const char* name;
    const char* steps; // as LateFeeCharges::step() takes them; D deletes another enterprise's data
    const char* documents; // as documents() gives them, worked out by hand
    int refused = 0; // prints refused
};

const Path paths[] = {
    {"generated again", "ggpG", "5月发票 60.00 已打印; 6月发票 11.00"},
    {"print tables rebuilt before generating again", "grgpG", "5月发票 60.00 已打印; 6月发票 11.00"},
    {"rebuilt after the print, voided, generated again", "gprvgpG", "5月发票 60.00 已打印; 6月发票 11.00"},
    {"voided and printed again", "gpvpG", "5月发票 60.00 已打印; 6月发票 11.00"},
    // June charges P once May's is voided; May's then carries P no more: printed again, it is refused
    // until May is generated again without P, and June generated again charges P (40.00 + 11.00).
    {"voided, June generated, May printed again", "gpvGpgpG", "5月发票 20.00 已打印; 6月发票 51.00", 1},
    {"a notice before the invoices", "ngpG", "5月发票 20.00 已打印; 5月通知 60.00; 6月发票 11.00"},
    {"a notice after the invoices", "gnpG", "5月发票 60.00 已打印; 5月通知 20.00; 6月发票 11.00"},
    {"renumbered between generation and print", "gRpgpG", "5月发票 60.00 已打印; 6月发票 11.00", 1},
    {"another enterprise deleted between generation and print", "gDpgpG", "5月发票 60.00 已打印; 6月发票 11.00", 1},
    {"P's payment undone and registered again", "gupG", "5月发票 60.00 已打印; 6月发票 11.00"},
    {"June generated before May is printed", "gGpG", "5月发票 60.00 已打印; 6月发票 11.00"},
    {"June printed, May voided", "gpGPvG", "5月发票 60.00; 6月发票 11.00 已打印"},
};

void PrintTo(const Path& path, std::ostream* os)
{
    *os << path.name << " (" << path.steps << ")";
}

class LateFeeChargePaths : public LateFeeCharges, public ::testing::WithParamInterface<Path> {};

TEST_P(LateFeeChargePaths, EveryLatePaymentIsChargedOnceByADocumentThatStands)
{
    const Path& path = GetParam();
    const QString other = QStringLiteral("1009");
    county({E, other}, {QStringLiteral("2000"), QStringLiteral("500")});
    QString e = E;
    for (const char s : QString::fromLatin1(path.steps).toStdString()) {
        SCOPED_TRACE(std::string("step ") + s);
        // D deletes the other enterprise's data; every other step is on E.
        if (s == 'D')
            step(s, other);
        else
            e = step(s, e);
        const QStringList broken = fixtures::chargeRuleBroken(programData());
        EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(documents(e), QString::fromUtf8(path.documents));
    EXPECT_EQ(refusals.size(), path.refused) << refusals.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Paths, LateFeeChargePaths, ::testing::ValuesIn(paths),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// The refusal of a voided invoice printed again names the enterprise and the document that charges its
// late payment since.
TEST_F(LateFeeCharges, AVoidedInvoiceWhoseLatePaymentAnotherDocumentChargesIsNotPrintedAgain)
{
    county({E}, {QStringLiteral("2000")});
    generateInvoices(may);
    printInvoices(may);
    voidInvoice(may, E);
    generateInvoices(june);
    printInvoices(may);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].contains(E) && refusals[0].contains(QStringLiteral("2003年06月生成的发票")))
        << refusals[0].toStdString();
    EXPECT_EQ(billing->scalar(QStringLiteral("select M5P from KPKZK where DanWeiBianHao = ?"), {E}).toString(),
              QString());
}

// Generated on 2003-06-20 and printed at a later login: the paper, the billing row and the ledger row
// carry one date, from which June's late fee counts, and a payment between the two dates is taken.
TEST_F(LateFeeCharges, TheInvoiceIsRecordedWithTheDateItsPaperCarries)
{
    county({E}, {QStringLiteral("2000")});
    generateInvoices(may);
    session.invoiceDate = QDate(2003, 6, 30);
    {
        const auto hold = invoicing::holdInvoicePrint(invoicing::RunState::of(session));
        const invoicing::InvoicePrint plan =
            invoicing::planInvoicePrint(invoicing::RunState::of(session), invoicing::checkPrintLayout(false), 100, 100);
        invoicing::InvoiceRecords records(plan);
        records.write();
        records.commit();
    }
    EXPECT_EQ(print->scalar(QStringLiteral("select 年 || '-' || 月 || '-' || 日 from KPDW")).toString(),
              QStringLiteral("2003-6-20"));
    EXPECT_EQ(billing->scalar(QStringLiteral("select M5DATE from KPKZK where DanWeiBianHao = ?"), {E}).toDate(),
              QDate(2003, 6, 20));
    EXPECT_EQ(ledgers->scalar(QStringLiteral("select KaiPiaoRiQi from ZNJ1001 where FaPiaoBianHao = '100'")).toDate(),
              QDate(2003, 6, 20));
    EXPECT_NO_THROW(invoicePayment::Writer(programData(), 2003)
                        .record({E, 5, QStringLiteral("100"), QDate(2003, 6, 20)}, {1, QDate(2003, 6, 25)}));
    invoicePayment::Writer(programData(), 2003)
        .record({E, 5, QStringLiteral("100"), QDate(2003, 6, 20)}, {0, QDate()});
    generateInvoices(june);
    EXPECT_EQ(documents(E), QStringLiteral("5月发票 60.00 已打印; 6月发票 11.00"));
}

// --- random sequences -----------------------------------------------------------------------------------

// Three enterprises whose late payments differ; sequences of the month's operations drawn from a seeded
// generator (a fixed seed, or QELV_SEED's), the rule checked after each. A sequence that breaks it is
// kept up to the step that did; the shortest is printed first.
TEST_F(LateFeeCharges, RandomSequencesKeepEveryLatePaymentChargedOnce)
{
    constexpr int sequences = 100;
    constexpr int longest = 10;
    const QStringList numbers{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")};
    county(numbers, {QStringLiteral("2000"), QStringLiteral("3000"), QStringLiteral("5000")});
    const QByteArray given = qgetenv("QELV_SEED");
    const quint32 seed = given.isEmpty() ? 20030501u : given.toUInt();
    std::cout << "seed " << seed << " (QELV_SEED=<seed> draws other sequences)" << std::endl;
    QRandomGenerator random(seed);

    auto reopen = [this](bool open) {
        for (auto* c : {&dw, &month, &billing, &ledgers, &print, &layout, &notices})
            c->reset();
        if (!open)
            return;
        dw = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
        billing = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(2003)});
        ledgers = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    };
    reopen(false);
    const fixtures::FolderCopy atStart(folder->data());

    const char* const operations = "gnpvrGPVu";
    std::vector<std::string> failing;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        atStart.restore();
        reopen(true);
        nextNumber = 100;
        refusals.clear();
        std::string done;
        const int length = 1 + int(random.bounded(longest));
        for (int i = 0; i < length; ++i) {
            const char s = operations[random.bounded(int(std::strlen(operations)))];
            const QString n = numbers[int(random.bounded(int(numbers.size())))];
            done += s;
            if (std::strchr("vVu", s))
                done += n.right(1).toStdString();
            try {
                step(s, n);
            } catch (const std::exception& e) {
                failing.push_back(done + " threw: " + platform::describe(e).toStdString());
                break;
            }
            const QStringList broken = fixtures::chargeRuleBroken(programData());
            if (!broken.isEmpty()) {
                failing.push_back(done + ": " + broken.join(QStringLiteral("; ")).toStdString());
                break;
            }
            done += ' ';
        }
        reopen(false);
    }
    std::sort(failing.begin(), failing.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    for (const std::string& f : failing)
        ADD_FAILURE() << "seed " << seed << ": " << f;
}

// --- files of an earlier version ------------------------------------------------------------------------

class EarlierFiles : public LateFeeCharges {
protected:
    // Makes the ledger file and May's invoice print file what an earlier version left: the ledger
    // without its charges (the marks alone) and the print file listing the late payments its run marked.
    // Whether the listed invoice went out in print the earlier version told by the billing row.
    void asEarlierVersion()
    {
        for (auto* c : {&dw, &month, &billing, &ledgers, &print, &layout, &notices})
            c->reset();
        const QString ledgerFile = folder->data(QString::fromLatin1(dataFiles::lateFeeLedgers));
        const QString printFile = folder->data(dataFiles::monthInvoices(may));
        fixtures::exec(ledgerFile, QStringLiteral("drop table ZhiNaJinJiShou; pragma user_version = 1"));
        fixtures::exec(printFile,
                       QStringLiteral("create table YiShouZNJ (DanWeiBianHao TEXT(50) COLLATE NOCASE, FaPiaoBianHao "
                                      "TEXT(50) COLLATE NOCASE, KaiPiaoRiQi DATETIME, FaPiao BYTE, YuanFaPiaoBianHao "
                                      "TEXT(50) COLLATE NOCASE, YuanKaiPiaoRiQi DATETIME, YuanFaPiaoJinE CURRENCY, "
                                      "YuanZNJ CURRENCY, FaPiaoJinE CURRENCY, ZNJ CURRENCY);"
                                      "insert into YiShouZNJ values ('1001', '1', '2003-03-01', 1, NULL, NULL, NULL, "
                                      "NULL, 160, 60); pragma user_version = 2"));
        billing = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(2003)});
        ledgers = std::make_unique<db::Connection>(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    }
    int versionOf(const QString& name) const
    {
        return fixtures::probe(folder->data(name), QStringLiteral("pragma user_version")).toInt();
    }
};

TEST_F(EarlierFiles, AGeneratedInvoicesChargeListedByAnEarlierVersionIsKeptAndSetBackWithItsRun)
{
    county({E}, {QStringLiteral("2000")});
    generateInvoices(may);
    asEarlierVersion();
    // Opened by the program, both files are brought up and the charge stays: generated again, May's
    // invoice sets it back and charges it again.
    generateInvoices(may);
    EXPECT_EQ(versionOf(QString::fromLatin1(dataFiles::lateFeeLedgers)), 2);
    EXPECT_EQ(versionOf(dataFiles::monthInvoices(may)), 3);
    EXPECT_EQ(fixtures::probe(folder->data(dataFiles::monthInvoices(may)),
                              QStringLiteral("select count(*) from sqlite_master where name = 'YiShouZNJ'"))
                  .toInt(),
              0);
    EXPECT_TRUE(fixtures::chargeRuleBroken(programData()).isEmpty());
    printInvoices(may);
    generateInvoices(june);
    EXPECT_EQ(documents(E), QStringLiteral("5月发票 60.00 已打印; 6月发票 11.00"));
}

TEST_F(EarlierFiles, APrintedInvoicesChargeListedByAnEarlierVersionIsSetBackByItsVoiding)
{
    county({E}, {QStringLiteral("2000")});
    generateInvoices(may);
    printInvoices(may);
    asEarlierVersion();
    voidInvoice(may, E);
    EXPECT_EQ(versionOf(QString::fromLatin1(dataFiles::lateFeeLedgers)), 2);
    EXPECT_TRUE(fixtures::chargeRuleBroken(programData()).isEmpty());
    EXPECT_EQ(ledgerMarks(E), (std::vector<int>{0, 0})) << "set back with the void";
    generateInvoices(june);
    EXPECT_EQ(documents(E), QStringLiteral("5月发票 60.00; 6月发票 75.00"));
}

// A ledger that kept only its marks: each stays charged, by a document the program no longer knows.
TEST_F(EarlierFiles, AMarkWithoutItsDocumentStaysCharged)
{
    county({E}, {QStringLiteral("2000")});
    for (auto* c : {&dw, &month, &billing, &ledgers, &print, &layout, &notices})
        c->reset();
    const QString ledgerFile = folder->data(QString::fromLatin1(dataFiles::lateFeeLedgers));
    fixtures::exec(ledgerFile, QStringLiteral("drop table ZhiNaJinJiShou; update ZNJ1001 set ZNJYiShou = 1 "
                                              "where DaoZhangQingKuang = 1; pragma user_version = 1"));
    billing = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(2003)});
    generateInvoices(may);
    EXPECT_EQ(documents(E), QStringLiteral("5月发票 20.00; 6月发票 -"));
    EXPECT_TRUE(fixtures::chargeRuleBroken(programData()).isEmpty());
}

// A ledger file of a newer layout is refused by the run, byte for byte untouched.
TEST_F(EarlierFiles, ANewerLedgerFileIsRefusedUntouched)
{
    county({E}, {QStringLiteral("2000")});
    for (auto* c : {&dw, &month, &billing, &ledgers, &print, &layout, &notices})
        c->reset();
    const QString ledgerFile = folder->data(QString::fromLatin1(dataFiles::lateFeeLedgers));
    fixtures::exec(ledgerFile, QStringLiteral("pragma user_version = 99"));
    QFile f(ledgerFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    billing = std::make_unique<db::Connection>(db::DataFile{dataFiles::billing(2003)});
    try {
        generateInvoices(may);
        ADD_FAILURE() << "generated";
    } catch (const std::exception& e) {
        EXPECT_TRUE(platform::describe(e).contains(QStringLiteral("第 99 版"))) << platform::describe(e).toStdString();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
