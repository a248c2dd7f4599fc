#include "qelv/invoicing/invoice_generator.h"

#include "platform/convert/convert.h"
#include "platform/db/prepared.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/amount_digits.h"
#include "qelv/domain/capitals.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"
#include "qelv/domain/monthly_bill.h"
#include "qelv/invoicing/invoice_layout.h"
#include "qelv/invoicing/printed_invoices.h"

#include <optional>

namespace invoicing {

namespace {

std::optional<BandLimits> readLimits(db::Connection& layout)
{
    auto lines = layout.openRecordset(QStringLiteral("Select * from fpLine Order By ID"), {}, db::LockType::ReadOnly);
    if (lines->isEOF())
        return std::nullopt;
    return BandLimits{convert::toDouble(lines->value(QStringLiteral("HeadHeigth"))),
                      convert::toDouble(lines->value(QStringLiteral("DetailHeigth"))),
                      convert::toDouble(lines->value(QStringLiteral("FooterHeigth")))};
}

QString lineInsert()
{
    QStringList columns{QStringLiteral("ID"), QStringLiteral("DanWeiBianHao"), QStringLiteral("序号"),
                        QStringLiteral("项目")};
    for (const QString& c : amountDigits::columnNames())
        columns << c;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("Insert Into MX (%1) Values (%2)")
        .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

const QString headerInsert =
    QStringLiteral("Insert Into KPDW (DanWeiBianHao,缴款单位,年,月,日,大写合计,小写合计,收款单位,审核,经办人,znj) "
                   "Values (?,?,?,?,?,?,?,?,?,?,?)");

} // namespace

std::unique_ptr<RunFiles> RunFiles::open(const QDate& workMonth)
{
    auto f = std::make_unique<RunFiles>();
    f->layout.open(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
    f->openMonth(programData(), workMonth, dataFiles::monthInvoices(workMonth), lateFeeCharges::Kind::Invoice);
    return f;
}

struct InvoiceGenerator::Line {
    QString item;
    convert::Currency amount;
};

struct InvoiceGenerator::Invoice {
    QString name; // DanWeiQuangCheng
    QList<Line> lines;
    convert::Currency total;
    convert::Currency lateFee;
};

InvoiceGenerator::InvoiceGenerator(RunFiles& files, RunState state, Progress progress)
    : files_(files),
      state_(std::move(state)),
      progress_(std::move(progress))
{
}

RunResult InvoiceGenerator::run(const QList<ListedEnterprise>& list, bool selectedOnly)
{
    RunResult result;
    if (list.isEmpty())
        return result;
    // Refused before anything changes: a printed invoice stays what its enterprise holds.
    if (const QList<PrintedInvoice> printed =
            printedInvoices(files_.billing, state_.workMonth.month(), list, selectedOnly);
        !printed.isEmpty())
        throw RegenerationRefused(regenerationRefusal(printed));
    const std::int16_t n = linesPerInvoice(readLimits(files_.layout));
    result.linesPerInvoice = n;

    generationRun::ListWalk walk(list.size(), progress_);
    bool earlierTakenOut = false;
    try {
        const files::WorkLock monthRun = generationRun::holdMonthRun(files_.print, state_, QStringLiteral("发票"));
        // Asked again now that the month is this run's: a print of another copy that this run waited for
        // may have recorded some of them.
        if (const QList<PrintedInvoice> printed =
                printedInvoices(files_.billing, state_.workMonth.month(), list, selectedOnly);
            !printed.isEmpty())
            throw RegenerationRefused(regenerationRefusal(printed));
        // A run that stops takes back whatever it wrote, marks included: the run's transaction and the
        // attachment each roll back what is left open when they go.
        lateFeeLedger::Attached ledgers(files_.print, files_.ledgersPath);
        monthlyBill::Reader bills(files_, state_);
        db::PreparedStatement insertLine(files_.print, lineInsert());
        db::PreparedStatement insertHeader(files_.print, headerInsert);

        // The earlier run goes first, whole and on its own, so that whatever stops this one, none of
        // its invoices is left to print: the late payments its unprinted invoices charged are set back,
        // to be charged again; those of printed invoices stay charged by them.
        earlierTakenOut = generationRun::takeOutEarlier(files_, state_.workMonth, {QStringLiteral("MX"), QStringLiteral("KPDW")});

        db::Transaction writes(files_.print);
        // The files the run only reads, each read in one transaction: the run asks them a few questions
        // per enterprise, each of which would otherwise lock and check the file anew. Begun only once the
        // run holds the print file and the late-fee file for writing, as the notice run does: a
        // renumbering, a payment or a print of another copy holds the late-fee file and, to commit,
        // waits for the readers of the register, the month's data and the billing file; a run holding
        // those while it waited for the late-fee file would wait for that copy in turn, and both would
        // give up.
        db::ReadTransaction readEnterprises(files_.enterprises);
        db::ReadTransaction readDischarge(files_.discharge);
        db::ReadTransaction readBilling(files_.billing);
        generationRun::LineIds ids(QStringLiteral("溢出：一次生成的发票行多于 32767 行"));
        const QString blank = QStringLiteral(" ");
        const QString fillerItem = QString(9, QLatin1Char(' '));

        generationRun::StillListed stillListed(files_);
        for (const ListedEnterprise& row : list) {
            const bool wanted = !selectedOnly || row.ticked;
            const QString gone = wanted ? stillListed.gone(row.number) : QString();
            if (!gone.isEmpty())
                result.gone << QStringLiteral("%1：%2").arg(row.number, gone);
            if (!walk.next(row.number, wanted && gone.isEmpty()))
                continue;
            const QString code = row.number;

            // Each enterprise in a savepoint of its own: one whose lines do not fit a form takes back
            // the late payments its late fee charged, for they reach no invoice.
            db::Transaction enterprise(files_.print);
            Invoice inv;
            {
                const monthlyBill::Bill bill = bills.read(code);
                inv.name = bill.name;
                for (const feeItems::Item& item : bill.items)
                    inv.lines << Line{item.name + bill.period, item.amount};
                if (bill.doubled.units() > 0)
                    inv.lines << Line{QStringLiteral("加倍收费") + bill.period, bill.doubled};
                if (bill.raised.units() > 0)
                    inv.lines << Line{QStringLiteral("提高收费") + bill.period, bill.raised};
                if (bill.topUp.units() > 0)
                    inv.lines << Line{QStringLiteral("追加最少收费额") + bill.period, bill.topUp};
                if (bill.lateFee.units() > 0)
                    inv.lines << Line{QStringLiteral("滞纳金"), bill.lateFee};
                inv.total = bill.total;
                inv.lateFee = bill.lateFee;
            }

            if (inv.lines.size() > n) {
                enterprise.rollback();
                result.tooLong << QStringLiteral("%1 %2（%3 行）").arg(code, inv.name).arg(inv.lines.size());
                continue;
            }
            std::int16_t number = 0;
            for (const Line& line : inv.lines) {
                const auto digits = amountDigits::digits(line.amount);
                QVariantList values{ids.next(), code, QString::number(++number), line.item};
                for (const QString& s : digits)
                    values << s;
                insertLine.run(values);
            }
            for (int position = number + 1; position <= n; ++position) {
                QVariantList values{ids.next(), code, QStringLiteral("*"), fillerItem};
                for (int c = 0; c < 10; ++c)
                    values << blank;
                insertLine.run(values);
            }
            if (inv.total.units() > 0) {
                insertHeader.run({code, inv.name.isEmpty() ? blank : inv.name,
                                  QString::number(state_.invoiceDate.year()),
                                  QString::number(state_.invoiceDate.month()),
                                  QString::number(state_.invoiceDate.day()), DocumentCapitals(inv.total),
                                  inv.total.toString(), blank, blank, state_.userName, inv.lateFee.toPlainString()});
                ++result.invoices;
            }
            enterprise.commit();
        }
        walk.finish();
        writes.commit();
    } catch (const RegenerationRefused&) {
        throw;
    } catch (const std::exception& e) {
        // Once the earlier run is out, the operator is told it is gone: nothing of it is left to print.
        throw walk.stopped(
            e,
            earlierTakenOut
                ? QStringLiteral(
                      "本次没有生成发票，也没有计收任何滞纳金；本月原先生成的发票已经清除，改正后请重新生成。")
                : QStringLiteral("本次没有生成发票，也没有计收任何滞纳金。"));
    }
    result.taken = walk.taken();
    return result;
}

QString closingMessage(const RunResult& result)
{
    QString text = QStringLiteral("共生成 %1 张发票！").arg(result.taken);
    if (!result.tooLong.isEmpty())
        text += QStringLiteral("\n以下单位的收费项目多于一张发票的 %1 行，没有生成发票：\n%2")
                    .arg(result.linesPerInvoice)
                    .arg(result.tooLong.join(QLatin1Char('\n')));
    return text + generationRun::StillListed::closingLines(result.gone, QStringLiteral("发票"));
}

} // namespace invoicing
