// A generation run in a process of its own, for the tests that kill it in the middle of its writes (see
// tests/fixtures/kill_point_vfs.h): the program folder comes from QELV_HOME, the late-fee switch is on,
// every enterprise listed is taken. It says "done <documents>" once the run is committed, "error <text>"
// when it stops, and before "done" each enterprise the run left out, on a line "gone <text>". Started
// beside another copy, it waits at the start gate first (see awaitStart).
//   generation_child <invoices|notices> <work month> <invoice date> <operator> <grace days> <daily rate>
//                    <enterprise number>...|listed
// With "listed" the run takes the month's enterprises as its window lists them when it opens. The kind
// "print" prints the month's generated invoices as the invoice window does, numbered from the first
// enterprise argument (a number), and says "done <invoices>" once their records are in; the printer
// stands aside: the report is made, not sent.
#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/month_enterprises.h"
#include "qelv/invoicing/due_enterprises.h"
#include "qelv/domain/data_layouts.h"
#include "qelv/invoicing/FPForm.h"
#include "qelv/invoicing/invoice_generator.h"
#include "qelv/invoicing/invoice_print_run.h"
#include "qelv/notices/notice_generator.h"
#include "tests/fixtures/kill_point_vfs.h"

#include <QDate>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    fixtures::installKillPoints();
    dataLayouts::install();
    fixtures::awaitStart();
    if (argc < 8)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const invoicing::RunState state{QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate),
                                    QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate),
                                    QString::fromLocal8Bit(argv[4]),
                                    true,
                                    static_cast<std::int16_t>(std::atoi(argv[5])),
                                    std::strtof(argv[6], nullptr)};
    QStringList numbers;
    for (int i = 7; i < argc; ++i)
        numbers << QString::fromLocal8Bit(argv[i]);
    try {
        if (numbers == QStringList{QStringLiteral("listed")}) {
            numbers.clear();
            db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
            db::Connection billing(db::DataFile{dataFiles::billing(state.workMonth.year())});
            if (kind == QStringLiteral("invoices")) {
                for (const invoicing::DueEnterprise& d :
                     invoicing::dueEnterprises(enterprises, billing, state.workMonth.month()))
                    numbers << d.number;
            } else {
                const monthEnterprises::Query billed{
                    .billingCondition = db::quoteIdentifier(billingColumns::Month(state.workMonth.month()).billed()) +
                        QStringLiteral("=1")};
                for (const monthEnterprises::Enterprise& e :
                     monthEnterprises::list(enterprises, billing, billed, monthEnterprises::Order::Billing))
                    numbers << e.number;
            }
        }
        int documents = 0;
        QStringList gone;
        if (kind == QStringLiteral("print")) {
            const std::int64_t first = numbers.value(0).toLongLong();
            const auto hold = invoicing::holdInvoicePrint(state);
            const invoicing::PrintLayout layout = invoicing::checkPrintLayout(false);
            const invoicing::InvoicePrint plan = invoicing::planInvoicePrint(state, layout, first, first + 99);
            invoicing::InvoiceRecords records(plan);
            records.write();
            {
                db::Connection print(db::DataFile{dataFiles::monthInvoices(state.workMonth)});
                invoicing::FPForm report;
                report.DataReport_Initialize(false);
                report.renderInvoices(print, plan.enterprises());
            }
            records.commit();
            documents = int(plan.invoices.size());
        } else if (kind == QStringLiteral("invoices")) {
            QList<invoicing::ListedEnterprise> list;
            for (const QString& n : numbers)
                list << invoicing::ListedEnterprise{n, false};
            auto files = invoicing::RunFiles::open(state.workMonth);
            const invoicing::RunResult result = invoicing::InvoiceGenerator(*files, state).run(list, false);
            documents = result.invoices;
            gone = result.gone;
        } else if (kind == QStringLiteral("notices")) {
            QList<notices::ListedEnterprise> list;
            for (const QString& n : numbers)
                list << notices::ListedEnterprise{n, QStringLiteral("厂") + n, false};
            const notices::NoticeTexts texts{QStringLiteral("法规"),     QStringLiteral("期限"), QStringLiteral("银行"),
                                             QStringLiteral("账号"),     QStringLiteral("异议"), QStringLiteral("电话"),
                                             QStringLiteral("收款单位"), QStringLiteral("李四")};
            auto files = notices::RunFiles::open(state.workMonth);
            notices::NoticeGenerator generator(*files, state, texts, {}, [](const QString& e) {
                std::cout << "error " << e.toStdString() << std::endl;
            });
            const notices::RunResult result = generator.run(list, false);
            documents = result.notices;
            gone = result.gone;
        } else {
            return 2;
        }
        for (const QString& g : gone)
            std::cout << "gone " << g.toStdString() << std::endl;
        std::cout << "done " << documents << std::endl;
    } catch (const std::exception& e) {
        std::cout << "error " << platform::describe(e).toStdString() << std::endl;
        return 1;
    }
    return 0;
}
