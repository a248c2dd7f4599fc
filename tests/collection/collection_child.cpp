// A collection-document run in a process of its own, for the test that kills it in the middle of its
// writes (see tests/fixtures/kill_point_vfs.h): the program folder, with pm22.exe, comes from QELV_HOME;
// the month is March 2003, the payee's details fixed; every enterprise listed is taken. It says
// "done <documents>" once the run has ended, "error <text>" when it stops. Besides, for the tests of two
// copies at once, 修改发票 and a payment of March's invoice, listed unpaid (each says "done" or "error
// <text>"). Started beside another copy, it waits at the start gate first (see awaitStart).
//   collection_child <invoice date> <enterprise>|<name>|<invoice number>|<amount>...
//   collection_child number <enterprise> <listed number> <new number>
//   collection_child pay <enterprise> <invoice number> <invoice date> <paid on>
#include "platform/error/error.h"
#include "qelv/collection/collection_documents.h"
#include "qelv/collection/invoice_number.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/invoice_payment.h"
#include "qelv/domain/data_layouts.h"
#include "tests/fixtures/kill_point_vfs.h"

#include <QCoreApplication>
#include <QDate>
#include <iostream>

int main(int argc, char** argv)
{
    fixtures::installKillPoints();
    dataLayouts::install();
    fixtures::awaitStart();
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const auto arg = [argv](int i) { return QString::fromLocal8Bit(argv[i]); };
    if (arg(1) == QStringLiteral("number") || arg(1) == QStringLiteral("pay")) {
        try {
            if (arg(1) == QStringLiteral("number") && argc == 5)
                collection::changeInvoiceNumber(2003, 3, arg(2), arg(3), arg(4));
            else if (arg(1) == QStringLiteral("pay") && argc == 6)
                invoicePayment::Writer(programData(), 2003).record(
                    {arg(2), 3, arg(3), QDate::fromString(arg(4), Qt::ISODate)},
                    {.paid = 1, .date = QDate::fromString(arg(5), Qt::ISODate), .onlyUnpaid = false});
            else
                return 2;
            std::cout << "done" << std::endl;
        } catch (const std::exception& e) {
            std::cout << "error " << platform::describe(e).toStdString() << std::endl;
            return 1;
        }
        return 0;
    }
    const collection::RunState state{
        QDate(2003, 3, 1),          QDate::fromString(QString::fromLatin1(argv[1]), Qt::ISODate),
        QStringLiteral("县环保局"), QStringLiteral("03-123456789"),
        QStringLiteral("农行"),     QStringLiteral("4321")};
    QList<collection::ListedInvoice> list;
    for (int i = 2; i < argc; ++i) {
        const QStringList parts = QString::fromLocal8Bit(argv[i]).split(QLatin1Char('|'));
        if (parts.size() != 4)
            return 2;
        list << collection::ListedInvoice{parts[0], parts[1], parts[2], parts[3], false};
    }
    try {
        const collection::RunResult result = collection::DocumentGenerator(state, {}).run(list, false);
        std::cout << "done " << result.documents << std::endl;
    } catch (const std::exception& e) {
        std::cout << "error " << platform::describe(e).toStdString() << std::endl;
        return 1;
    }
    return 0;
}
