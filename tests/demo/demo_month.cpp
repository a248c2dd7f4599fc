/*
 * Works a demo month through the program's own session, invoicing, notice and collection code for
 * the tests. openSession comes first: it fills Module1's current session, and the other helpers
 * take that session, whose workMonth picks every month file they open. dueEnterprises gives the
 * list that both generateInvoices and generateNotices run over. numberAgreedInvoices writes
 * invoice numbers into the month's billing columns and replaces session.payee, so the caller's
 * session changes.
 */
#include "tests/demo/demo_month.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "qelv/core/Module1.h"
#include "qelv/demo/demo_county.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/session_settings.h"
#include "qelv/frame/frmMain.h"
#include "qelv/invoicing/due_enterprises.h"
#include "qelv/invoicing/invoice_print_db.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace demoMonth {

Session openSession(const QDate& month)
{
    // Defaults are set before changeSession so the month and dates land on a fresh session;
    // Form_Load then reads the rest, and the session is returned only after that load.
    Module1::setStartupDefaults();
    Module1::changeSession([&](Session& s) {
        s.workMonth = month;
        // For a work month of March this gives the 11th of April: one month later, then ten days.
        s.invoiceDate = month.addMonths(1).addDays(10);
        s.userName = QStringLiteral("admin");
    });
    frmMain().Form_Load();
    return Module1::session();
}

QList<invoicing::ListedEnterprise> dueEnterprises(const QDate& month)
{
    QList<invoicing::ListedEnterprise> due;
    db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    db::Connection billing(db::DataFile{dataFiles::billing(month.year())});
    // Only each due enterprise's number is kept; false leaves it unticked.
    for (const invoicing::DueEnterprise& d : invoicing::dueEnterprises(dw, billing, month.month(), {}))
        due << invoicing::ListedEnterprise{d.number, false};
    return due;
}

invoicing::RunResult generateInvoices(const Session& session, const QList<invoicing::ListedEnterprise>& due)
{
    const QDate month = session.workMonth;
    try {
        // The month invoice file must exist before RunFiles::open. A throw is recorded as a
        // non-fatal failure and a default RunResult is returned, so the caller's count checks fail
        // instead of the run going on.
        invoicing::EnsureMonthFile(month);
    } catch (const std::exception& e) {
        ADD_FAILURE() << platform::describe(e).toStdString();
        return {};
    }
    auto files = invoicing::RunFiles::open(month);
    return invoicing::InvoiceGenerator(*files, invoicing::RunState::of(session)).run(due, false);
}

notices::RunResult generateNotices(const Session& session, const QList<invoicing::ListedEnterprise>& due,
                                   const ErrorSink& errors)
{
    const QDate month = session.workMonth;
    // Every call starts the month's notice file from the template.
    files::copy(files::dataFile(QString::fromLatin1(dataFiles::noticeTemplate)),
                files::dataFile(dataFiles::monthNotices(month)));
    QList<notices::ListedEnterprise> listed;
    for (const invoicing::ListedEnterprise& d : due)
        listed << notices::ListedEnterprise{d.number, QString(), false};
    db::Connection setUp(db::DataFile{QString::fromLatin1(dataFiles::setUp)});
    notices::NoticeTexts texts;
    // A failed read is recorded, but the run still goes ahead with whatever texts holds.
    EXPECT_TRUE(notices::NoticeTexts::read(setUp, &texts));
    auto files = notices::RunFiles::open(month);
    return notices::NoticeGenerator(*files, notices::RunState::of(session), texts, {}, errors).run(listed, false);
}

QList<collection::ListedInvoice> numberAgreedInvoices(const QString& programFolder, Session& session)
{
    const QDate month = session.workMonth;
    QFile pm22(programFolder + QStringLiteral("/pm22.exe"));
    EXPECT_TRUE(pm22.open(QIODevice::WriteOnly));
    pm22.write(demo::pm22StandIn().toUtf8());
    pm22.close();
    // Owner-only read, write and execute, so the written text can be started as pm22.exe.
    pm22.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    files::copy(files::dataFile(QString::fromLatin1(dataFiles::collectionTemplate)),
                files::dataFile(dataFiles::monthCollections(month)));
    {
        db::Connection setUp(db::DataFile{QString::fromLatin1(dataFiles::setUp)});
        // The payee is looked up from the session's current one; with no row, session.payee stays
        // unchanged.
        const std::optional<Payee> payee = sessionSettings::payee(setUp, session.payee);
        EXPECT_TRUE(payee) << "the county has no payee row";
        if (payee)
            session.payee = *payee;
    }
    // The numbers and amounts the print run records, for the enterprises with an agreement.
    QList<collection::ListedInvoice> list;
    db::Connection dw(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    db::Connection billing(db::DataFile{dataFiles::billing(month.year())});
    auto agreed = dw.openRecordset(QStringLiteral("select DanWeiBianHao, DanWeiQuangCheng from dw where "
                                                  "WeiTuoXieYiHao is not null and ZhangHao is not null"),
                                   {}, db::LockType::ReadOnly);
    const billingColumns::Month m(month.month());
    // Numbers start at 1001 and rise by one per agreed enterprise in recordset order, so the third
    // gets 1003; amount and capitals text are the same for all.
    for (int number = 1001; !agreed->isEOF(); agreed->moveNext(), ++number) {
        const QString enterprise = agreed->value(0).toString();
        billing.execute(QStringLiteral("update KPKZK set %1 = ?, %2 = 1234.5, %3 = '壹仟贰佰叁拾肆元伍角整', "
                                       "%4 = ? where DanWeiBianHao = ?")
                            .arg(m.invoiceNumber(), m.invoiceAmount(), m.amountInCapitals(), m.invoiceDate()),
                        {QString::number(number), session.invoiceDate, enterprise});
        // Each listed invoice repeats the number and amount just written to its billing row.
        list << collection::ListedInvoice{enterprise, agreed->value(1).toString(), QString::number(number),
                                          QStringLiteral("1234.5"), false};
    }
    return list;
}

} // namespace demoMonth
