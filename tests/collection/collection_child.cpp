// A collection-document run in a process of its own, for the test that kills it in the middle of its
// writes (see tests/fixtures/kill_point_vfs.h): the program folder, with pm22.exe, comes from QELV_HOME;
// the month is March 2003, the payee's details fixed; every enterprise listed is taken. It says
// "done <documents>" once the run has ended, "error <text>" when it stops.
//   collection_child <invoice date> <enterprise>|<name>|<invoice number>|<amount>...
#include "platform/error/error.h"
#include "qelv/collection/collection_documents.h"
#include "qelv/domain/data_layouts.h"
#include "tests/fixtures/kill_point_vfs.h"

#include <QCoreApplication>
#include <QDate>
#include <iostream>

int main(int argc, char** argv)
{
    fixtures::installKillPoints();
    dataLayouts::install();
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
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
