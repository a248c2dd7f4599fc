// A change in a process whose power the test cuts right after the program reports it done (see
// tests/fixtures/power_cut_vfs.h): the program folder comes from QELV_HOME. The child says "done" once
// the change is committed and then makes, in the folder given last, the data folder as the power cut
// leaves it.
//   power_cut_child payment <enterprise> <month> <invoice number> <invoice date> <paid on> <into>
//       registers the invoice paid on that date through the payment writer
//   power_cut_child figure <year> <enterprise> <month> <months> <into>
//       types the months (几个月) of the enterprise's billing row as the workbench writes it
//   power_cut_child mark <year> <enterprise> <invoice number> <into>
//       marks the invoice's ledger row as having a collection document, through the late-fee file
//       attached to the year's billing file, which the change leaves alone
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/data_layouts.h"
#include "qelv/domain/invoice_payment.h"
#include "tests/fixtures/power_cut_vfs.h"

#include <QDate>
#include <QFile>
#include <iostream>
#include <map>

namespace {

QString arg(char** argv, int i)
{
    return QString::fromLocal8Bit(argv[i]);
}

void pay(char** argv)
{
    const QDate invoiceDate = QDate::fromString(arg(argv, 5), Qt::ISODate);
    invoicePayment::Writer writer(programData(), invoiceDate.year());
    writer.record({arg(argv, 2), arg(argv, 3).toInt(), arg(argv, 4), invoiceDate},
                  invoicePayment::Change{.paid = 1, .date = QDate::fromString(arg(argv, 6), Qt::ISODate)});
}

void typeFigure(char** argv)
{
    db::Connection billing(db::DataFile{dataFiles::billing(arg(argv, 2).toInt())});
    const billingColumns::Month m(arg(argv, 4).toInt());
    auto row = billing.openRecordset(
        QStringLiteral(
            "Select DanWeiBianHao as 单位编号, %1 AS [%3月], %2 AS [几个月] FROM KPKZK where DanWeiBianHao=?")
            .arg(m.billed(), m.monthsCovered())
            .arg(m.number()),
        {arg(argv, 3)}, db::LockType::Optimistic);
    row->setValue(QStringLiteral("几个月"), arg(argv, 5).toInt());
    row->update();
}

void markLedgerRow(char** argv)
{
    db::Connection billing(db::DataFile{dataFiles::billing(arg(argv, 2).toInt())});
    billing.attach(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)}, QStringLiteral("znj"));
    billing.execute(QStringLiteral("update %1 set PiaoJuLeiXing = 1 where FaPiaoBianHao = ?")
                        .arg(db::qualified(QStringLiteral("znj"), QStringLiteral("ZNJ") + arg(argv, 3))),
                    {arg(argv, 4)});
}

} // namespace

int main(int argc, char** argv)
{
    fixtures::installPowerCut();
    dataLayouts::install();
    const QString what = argc > 1 ? arg(argv, 1) : QString();
    const std::map<QString, std::pair<int, void (*)(char**)>> changes{
        {QStringLiteral("payment"), {8, pay}},
        {QStringLiteral("figure"), {7, typeFigure}},
        {QStringLiteral("mark"), {6, markLedgerRow}},
    };
    const auto change = changes.find(what);
    if (change == changes.end() || change->second.first != argc)
        return 2;
    try {
        change->second.second(argv);
        std::cout << "done" << std::endl;
        fixtures::cutPower(QFile::encodeName(files::dataFolder()).toStdString(), argv[argc - 1]);
    } catch (const std::exception& e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
