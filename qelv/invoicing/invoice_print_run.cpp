/*
 * Plans, checks and records the printing of the month's generated invoices over a typed range of
 * numbers. checkPrintLayout reads the layout and tries it on a trial FPForm. planInvoicePrint then
 * reads KPDW in enterprise order, gives the first rows the numbers from `first` on, and collects
 * every problem with amounts, dates, lines, billing rows and ledgers before throwing a single
 * PrintRefused. InvoiceRecords writes the plan in one transaction on the year's billing file,
 * checking the range and each billing row again under that transaction, and commit() keeps it.
 */
#include "qelv/invoicing/invoice_print_run.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/db/recordset.h"
#include "platform/files/files.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/generation_run.h"
#include "qelv/domain/invoice_search.h"
#include "qelv/domain/late_fee_charges.h"
#include "qelv/invoicing/FPForm.h"
#include "qelv/invoicing/printed_invoices.h"

#include <QSet>
#include <algorithm>

namespace invoicing {

namespace {

// The most digits invoiceNumber accepts: 15 decimal digits stay far below the int64 maximum (about
// 9.2e18), so toLongLong cannot overflow.
constexpr int kMostDigits = 15;

// Gives the full path of a data file, or refuses the run with `why`, its %1 filled by the file
// name. Each caller uses it before opening the file, so a missing file is refused by name.
QString existingDataFile(const QString& name, const QString& why)
{
    const QString path = files::dataFile(name);
    if (!files::exists(path))
        throw PrintRefused(why.arg(name));
    return path;
}

// An amount of the print file: the text the generator wrote ("1200.00", "200"); an empty late fee is none.
std::optional<convert::Currency> amountOf(const QVariant& value, bool emptyIsZero)
{
    // A null value and blank text are treated alike. For the total (emptyIsZero false) this gives
    // nothing, which the caller lists as a problem; for the late fee it gives zero.
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (text.isEmpty())
        return emptyIsZero ? std::optional<convert::Currency>(convert::Currency()) : std::nullopt;
    // Text the currency parser rejects gives nothing instead of an exception, so planInvoicePrint
    // can list it with its other problems.
    try {
        return convert::Currency::fromText(text);
    } catch (const convert::Error&) {
        return std::nullopt;
    }
}

// The first number of the range that an invoice of the year carries already, by its value, but for
// the operating month's invoices of the enterprises the run numbers: their numbers are the ones it
// replaces. Each number is one invoice's in the year: 到账 and 作废 find an invoice by it.
std::optional<invoiceSearch::Carried> numberInUse(db::Connection& billing, const InvoicePrint& print)
{
    // The enterprises this run numbers, folded by db::nocaseKey so a match does not depend on
    // letter case.
    QSet<QString> renumbered;
    for (const NumberedInvoice& inv : print.invoices)
        renumbered.insert(db::nocaseKey(inv.enterprise));
    const int m = print.state.workMonth.month();
    // The predicate picks out the exempted invoices: those of the operating month's number whose
    // enterprise is one this run renumbers.
    return invoiceSearch::firstInRange(billing, print.first, print.last, [&](const invoiceSearch::Found& f) {
        return f.month == m && renumbered.contains(db::nocaseKey(f.enterprise));
    });
}

// Names the number found, the enterprise and month that carry it, and the typed range. Both the
// plan and write() use it, the second time under the transaction.
QString numberInUseRefusal(const InvoicePrint& print, const invoiceSearch::Carried& used)
{
    return QStringLiteral("发票编号 %1 已经是单位 %2 %3 月发票的编号：输入的编号 %4 至 %5 中有本年已经用过的编号，"
                          "同一个编号不能给两张发票。")
        .arg(used.number, used.invoice.enterprise)
        .arg(used.invoice.month)
        .arg(print.first)
        .arg(print.last);
}

// The date an invoice's paper carries, from its header's 年, 月 and 日; an invalid date for texts that
// make none.
QDate paperDate(const QVariant& year, const QVariant& month, const QVariant& day)
{
    // Each part must parse as an integer. QDate built from numbers that make no date (day 31 of
    // month 2) is itself invalid, so both cases reach the caller as !isValid().
    bool ok[3] = {false, false, false};
    const int y = year.toString().trimmed().toInt(&ok[0]);
    const int m = month.toString().trimmed().toInt(&ok[1]);
    const int d = day.toString().trimmed().toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return QDate();
    return QDate(y, m, d);
}

} // namespace

// The lock is keyed on the month's print file path, the file generation writes, with a description
// built by generationRun::monthWork.
std::unique_ptr<files::WorkLock> holdInvoicePrint(const RunState& state)
{
    return std::make_unique<files::WorkLock>(
        files::dataFile(dataFiles::monthInvoices(state.workMonth)),
        generationRun::monthWork(state, QStringLiteral("打印"), QStringLiteral("发票")));
}

std::optional<std::int64_t> invoiceNumber(const QString& typed)
{
    // Blanks around the text are dropped first. Empty text and text longer than kMostDigits are
    // refused.
    const QString digits = typed.trimmed();
    if (digits.isEmpty() || digits.size() > kMostDigits)
        return std::nullopt;
    // Only ASCII digits pass, so signs, inner blanks and full-width digits are refused. toLongLong
    // then drops leading zeros.
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return digits.toLongLong();
}

QString invoiceNumberRefusal(const QString& typed)
{
    return QStringLiteral("发票编号“%1”无效：只能输入数字，最多 %2 位。").arg(typed.trimmed()).arg(kMostDigits);
}

QStringList InvoicePrint::enterprises() const
{
    QStringList out;
    for (const NumberedInvoice& i : invoices)
        out << i.enterprise;
    return out;
}

// Lists only invoices whose billing row held a non-blank number, each as enterprise and old number
// joined by a space, for example "1001 000123".
QStringList InvoicePrint::reprints() const
{
    QStringList out;
    for (const NumberedInvoice& i : invoices)
        if (!i.oldNumber.isEmpty())
            out << QStringLiteral("%1 %2").arg(i.enterprise, i.oldNumber);
    return out;
}

PrintLayout checkPrintLayout(bool nonContinuous)
{
    PrintLayout checked;
    {
        // The layout file connection lives only in this block, so it closes once the layout is
        // read and before any check runs.
        db::Connection layoutFile(db::DataFile{QString::fromLatin1(dataFiles::printLayouts)});
        checked.layout = InvoiceLayout::read(layoutFile);
    }
    QStringList problems = layoutProblems(checked.layout, LayoutUse::Printing);
    if (problems.isEmpty()) {
        // The paper and the trial layout are checked only when layoutProblems found nothing.
        const PaperRow& paper = *checked.layout.paper;
        if (paper.paperWidth <= 0 || paper.paperHeight <= 0)
            problems << QStringLiteral("发票格式的纸张尺寸（%1 × %2）无效。")
                            .arg(convert::plainNumber(paper.paperWidth), convert::plainNumber(paper.paperHeight));
        // Exceptions from invoicePaper or from the trial form become one more problem, so the
        // refusal lists them together with a bad paper size.
        try {
            checked.paper = invoicePaper(paper);
            // Whatever else the report cannot lay out (a gap beyond 16 bits on single sheets, an
            // alignment it does not know) is found here, before anything is written.
            FPForm trial;
            trial.applyLayout(checked.layout, nonContinuous);
        } catch (const std::exception& e) {
            problems << QStringLiteral("发票格式无法排版：%1").arg(platform::describe(e));
        }
    }
    if (!problems.isEmpty())
        throw PrintRefused(QStringLiteral("不能打印发票：\n") + problems.join(QLatin1Char('\n')));
    return checked;
}

InvoicePrint planInvoicePrint(const RunState& state, const PrintLayout& layout, std::int64_t first, std::int64_t last)
{
    InvoicePrint plan;
    plan.state = state;
    plan.layout = layout.layout;
    plan.paper = layout.paper;
    const int m = state.workMonth.month();
    QStringList problems;
    const std::int16_t linesPerForm = linesPerInvoice(plan.layout.limits);

    // The print file must exist before it is opened; otherwise the refusal asks for invoices to be
    // generated first.
    existingDataFile(dataFiles::monthInvoices(state.workMonth),
                     QStringLiteral("没有本月的发票打印文件 %1，请先生成发票。"));
    db::Connection printFile(db::DataFile{dataFiles::monthInvoices(state.workMonth)});
    // Ascending enterprise number decides the numbering: row i of this order gets first + i.
    auto generated = printFile.openRecordset(QStringLiteral("Select * from KPDW order by DanWeiBianHao asc"), {},
                                             db::LockType::ReadOnly);
    const int total = generated->recordCount();
    if (total == 0)
        throw PrintRefused(QStringLiteral("没有已生成的发票，请先生成发票。"));
    // Only as many invoices as the range holds are numbered. For example, first 100 and last 104
    // give range 5; with 8 generated, count is 5 and unnumbered is 3, the last three rows in
    // enterprise order.
    const std::int64_t range = last - first + 1;
    const int count = range < total ? static_cast<int>(range) : total;
    plan.unnumbered = total - count;
    plan.first = first;
    plan.last = last;

    existingDataFile(dataFiles::billing(state.workMonth.year()), QStringLiteral("没有开票控制文件 %1。"));
    db::Connection billing(db::DataFile{dataFiles::billing(state.workMonth.year())});
    const billingColumns::Month c(m);
    db::PreparedStatement billingRow(billing,
                                     QStringLiteral("select %1, %2, %3 from KPKZK where DanWeiBianHao = ?")
                                         .arg(c.invoiceNumber(), c.invoiceDate(), c.paid()));
    existingDataFile(QString::fromLatin1(dataFiles::lateFeeLedgers), QStringLiteral("没有滞纳金文件 %1。"));
    db::Connection ledgers(db::DataFile{QString::fromLatin1(dataFiles::lateFeeLedgers)});
    const lateFeeLedger::File ledgerFile{ledgers, QString()};
    const lateFeeLedger::Names ledgerNames(ledgers);
    db::PreparedStatement lines(printFile, QStringLiteral("select count(*) from MX where DanWeiBianHao = ?"));

    QSet<QString> seen;
    generated->moveFirst();
    // Because count never exceeds total, the loop reads only existing rows.
    for (int i = 0; i < count; ++i, generated->moveNext()) {
        NumberedInvoice inv;
        inv.enterprise = generated->value(QStringLiteral("DanWeiBianHao")).toString();
        inv.number = QString::number(first + i);
        inv.capitals = generated->value(QStringLiteral("大写合计")).toString();
        const QVariant totalText = generated->value(QStringLiteral("小写合计"));
        const QVariant lateFeeText = generated->value(QStringLiteral("znj"));
        const QString who = QStringLiteral("单位 %1 的发票").arg(inv.enterprise);
        // The invoice as it was numbered before, for the refusals of a re-print.
        auto earlierOne = [&inv, &who] {
            return inv.oldNumber.isEmpty() ? who : who + QLatin1Char(' ') + inv.oldNumber;
        };

        // A second KPDW row for the same enterprise, under case folding, is a problem: both rows
        // would get numbers yet share one billing row.
        const QString key = db::nocaseKey(inv.enterprise); // as the column compares
        if (seen.contains(key))
            problems << who + QStringLiteral("在打印文件中不止一张，请重新生成发票。");
        seen.insert(key);
        const auto amount = amountOf(totalText, false);
        const auto lateFee = amountOf(lateFeeText, true);
        if (!amount)
            problems << who + QStringLiteral("金额“%1”不是数字。").arg(totalText.toString());
        if (!lateFee)
            problems << who + QStringLiteral("滞纳金“%1”不是数字。").arg(lateFeeText.toString());
        // An amount that cannot be read is listed above and replaced here by zero, so the loop can
        // go on collecting problems.
        inv.total = amount.value_or(convert::Currency());
        inv.lateFee = lateFee.value_or(convert::Currency());
        inv.date = paperDate(generated->value(QStringLiteral("年")), generated->value(QStringLiteral("月")),
                             generated->value(QStringLiteral("日")));
        if (!inv.date.isValid())
            problems << who +
                    QStringLiteral("的日期“%1年%2月%3日”不是日期，请重新生成发票。")
                        .arg(generated->value(QStringLiteral("年")).toString(),
                             generated->value(QStringLiteral("月")).toString(),
                             generated->value(QStringLiteral("日")).toString());
        lines.first({inv.enterprise});
        const int lineCount = lines.value(0).toInt();
        // More lines than the form holds would not fit on the paper, so the message asks for the
        // invoices to be generated again.
        if (lineCount > linesPerForm)
            problems << who +
                    QStringLiteral("有 %1 行，多于发票格式的 %2 行：发票格式改过了，请重新生成发票。")
                        .arg(lineCount)
                        .arg(linesPerForm);

        // A missing billing row is a problem. Otherwise its number and date are kept in `held` as
        // read, with null turned into empty or invalid, so write() records only where the row
        // still holds them.
        if (!billingRow.first({inv.enterprise})) {
            problems << QStringLiteral("单位 %1 在 %2 年的开票控制表中没有记录。")
                            .arg(inv.enterprise)
                            .arg(state.workMonth.year());
        } else {
            const QVariant oldNumber = billingRow.value(0);
            const QVariant oldDate = billingRow.value(1);
            inv.held = invoicePayment::Invoice{inv.enterprise, m, oldNumber.isNull() ? QString() : oldNumber.toString(),
                                               oldDate.isNull() ? QDate() : oldDate.toDate()};
            // A null or blank old number means the month has no number yet. Any other value makes
            // this a re-print that replaces that number.
            if (!oldNumber.isNull() && !oldNumber.toString().trimmed().isEmpty()) {
                inv.oldNumber = oldNumber.toString();
                inv.oldDate = oldDate.toDate();
            }
            const QVariant paid = billingRow.value(2);
            // A non-zero paid value on the billing row stops the renumbering.
            if (!paid.isNull() && convert::toDouble(paid) != 0)
                problems << earlierOne() + QStringLiteral(" 已经到账，不能重新编号：请先作废这张发票。");
        }

        const QString ledger = ledgerNames.find(inv.enterprise);
        inv.ledger = ledger;
        // With late fees on, every invoice needs a ledger table; without them, a missing table is
        // no problem.
        if (state.lateFee.on && ledger.isEmpty())
            problems << QStringLiteral("单位 %1 没有滞纳金表 %2。")
                            .arg(inv.enterprise, lateFeeLedger::tableName(inv.enterprise));
        // For a re-print, the ledger is also asked whether the old invoice was paid or put on a
        // collection document there. The billing row only shows payment.
        if (!ledger.isEmpty() && !inv.oldNumber.isEmpty()) {
            const lateFeeLedger::Settled earlier =
                lateFeeLedger::settled(ledgerFile, inv.enterprise, {inv.oldNumber, inv.oldDate});
            if (earlier.paid)
                problems << earlierOne() + QStringLiteral(" 已经到账，不能重新编号：请先作废这张发票。");
            else if (earlier.collected)
                problems << earlierOne() + QStringLiteral(" 已经打印了委托收款单据，不能重新编号：请先作废这张发票。");
        }
        if (const QString refusal = lateFeeCharges::printRefusal(ledgerFile, inv.enterprise, state.workMonth);
            !refusal.isEmpty())
            problems << refusal;
        plan.invoices << inv;
    }
    // The range is checked once, after the loop, because the exemption needs every enterprise this
    // run renumbers.
    if (const auto used = numberInUse(billing, plan))
        problems << numberInUseRefusal(plan, *used);
    if (!problems.isEmpty()) {
        // The billing row and the ledger can produce the same paid refusal text through
        // earlierOne(), so it is listed once.
        problems.removeDuplicates();
        throw PrintRefused(QStringLiteral("不能打印发票：\n") + problems.join(QLatin1Char('\n')));
    }
    return plan;
}

QString reprintQuestion(const InvoicePrint& print)
{
    const QStringList reprints = print.reprints();
    // The count covers every re-print, while firstTen limits the list shown.
    const qsizetype all = reprints.size();
    const QStringList listed = firstTen(reprints);
    return QStringLiteral("本月已有 %1 张发票打印过（单位 原编号）：\n%2\n重新打印将给它们新的编号，原来的编号作废。"
                          "要重新打印吗？")
        .arg(all)
        .arg(listed.join(QLatin1Char('\n')));
}

QString unnumberedMessage(const InvoicePrint& print)
{
    return QStringLiteral("输入的编号只够 %1 张发票：另有 %2 张发票没有编号，也没有打印。")
        .arg(print.invoices.size())
        .arg(print.unnumbered);
}

InvoiceRecords::InvoiceRecords(const InvoicePrint& print)
    : print_(print),
      billing_(db::DataFile{dataFiles::billing(print.state.workMonth.year())})
{
}

InvoiceRecords::~InvoiceRecords() = default;

void InvoiceRecords::write()
{
    // Attached before the transaction begins: a file cannot be attached inside one.
    ledgers_ = std::make_unique<lateFeeLedger::Attached>(
        billing_, files::dataFile(QString::fromLatin1(dataFiles::lateFeeLedgers)));
    const billingColumns::Month c(print_.state.workMonth.month());
    // Once the transaction exists, every later throw leaves it uncommitted, and the destructor
    // rolls back the updates already made.
    records_ = std::make_unique<db::Transaction>(billing_);
    // From here the transaction holds the billing file: what it reads stays so until the commit.
    if (const auto used = numberInUse(billing_, print_))
        throw PrintRefused(QStringLiteral("不能打印发票：\n") + numberInUseRefusal(print_, *used));
    // The WHERE clause joins the condition listedCondition builds on the month's number column
    // with an unpaid test where null counts as 0. A row changed since the plan matches nothing.
    db::PreparedStatement update(billing_,
                                 QStringLiteral("Update KPKZK set %1 = ?, %2 = ?, %3 = ?, %4 = ?, %5 = ? "
                                                "Where %6 AND ifnull(%7, 0) = 0")
                                     .arg(c.invoiceNumber(), c.invoiceAmount(), c.amountInCapitals(), c.invoiceDate(),
                                          c.lateFee(), invoicePayment::listedCondition(c.number()), c.paid()));
    db::PreparedStatement rows(billing_, QStringLiteral("select count(*) from KPKZK where DanWeiBianHao = ?"));
    for (const NumberedInvoice& inv : print_.invoices) {
        // The five set values come first, in the order of the SET clause; listedParams(held) then
        // fills the placeholders of the WHERE condition.
        const int changed = update.run(QVariantList{inv.number, QVariant::fromValue(inv.total), inv.capitals, inv.date,
                                                    QVariant::fromValue(inv.lateFee)} +
                                       invoicePayment::listedParams(inv.held));
        // When no row changed, a missing row is a data error. Otherwise the row changed after the
        // plan read it, and the run is refused.
        if (changed == 0) {
            rows.first({inv.enterprise});
            if (rows.value(0).toInt() == 0)
                throw db::Error(QStringLiteral("单位 %1 在开票控制表中没有记录。").arg(inv.enterprise));
            throw PrintRefused(QStringLiteral("单位 %1 本月的发票在读出之后已经被别处打印、改号、作废或登记了到账："
                                              "这次没有打印，也没有记录任何发票编号。请重新打印。")
                                   .arg(inv.enterprise));
        }
        if (changed > 1)
            throw db::Error(QStringLiteral("开票控制表中单位 %1 有 %2 行，不知道该记录在哪一行。")
                                .arg(inv.enterprise)
                                .arg(changed));
        // An invoice without a ledger table is an error only with late fees on; otherwise its
        // ledger work is skipped.
        if (inv.ledger.isEmpty()) {
            if (print_.state.lateFee.on)
                throw db::Error(QStringLiteral("单位 %1 没有滞纳金表 %2。")
                                    .arg(inv.enterprise, lateFeeLedger::tableName(inv.enterprise)));
            continue;
        }
        // The ledger file is reached through the billing connection where write() attached it, so
        // its changes fall in the same transaction.
        const lateFeeLedger::File ledgers = lateFeeLedger::Attached::on(billing_);
        const lateFeeLedger::InvoiceRow earlier{inv.oldNumber, inv.oldDate};
        // The plan found the earlier invoice unpaid and on no collection document; the billing row says
        // nothing of the latter, so the ledger is asked again.
        if (!inv.oldNumber.isEmpty()) {
            const lateFeeLedger::Settled settled = lateFeeLedger::settled(ledgers, inv.enterprise, earlier);
            if (settled.paid || settled.collected)
                throw PrintRefused(QStringLiteral("单位 %1 的发票 %2 在读出之后已经到账或打印了委托收款单据："
                                                  "这次没有打印，也没有记录任何发票编号。")
                                       .arg(inv.enterprise, inv.oldNumber));
        }
        try {
            lateFeeLedger::recordPrint(ledgers, inv.enterprise, print_.state.workMonth, earlier, {inv.number, inv.date},
                                       inv.total, inv.lateFee, print_.state.lateFee.on);
        } catch (const db::Error& e) {
            throw PrintRefused(QStringLiteral("这次没有打印，也没有记录任何发票编号：") + e.description());
        }
    }
}

void InvoiceRecords::commit()
{
    // Must follow write(), which creates records_.
    records_->commit();
}

} // namespace invoicing
