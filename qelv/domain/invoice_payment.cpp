#include "qelv/domain/invoice_payment.h"

#include "platform/convert/convert.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/files/files.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QStringList>
#include <QVariantList>

namespace invoicePayment {

namespace {

const char* const ledgerSchema = "znj";

QString existingDataFile(const dataFiles::Folder& folder, const QString& name)
{
    const QString path = folder.file(name);
    if (!files::exists(path))
        throw Error(QStringLiteral("文件 %1 不存在。").arg(name));
    return path;
}

void checkMonth(int month)
{
    if (month < 1 || month > 12)
        throw Error(QStringLiteral("月份 %1 不在 1-12 之间。").arg(month));
}

} // namespace

// The enterprise's billing row while its month still holds the listed invoice: its number (an empty
// one matching Null too) and its invoice date. Parameters: listedParams().
//
// The month's columns are named without quotes on purpose, here and below: a yearly file that lacks one
// then fails with SQLite's "no such column", which names it, where a quoted name that matches no column
// would be read as a text and the statement would run on.
QString listedCondition(int month)
{
    const billingColumns::Month c(month);
    const QString p = c.invoiceNumber();
    const QString d = c.invoiceDate();
    return QStringLiteral("DanWeiBianHao = ? AND (%1 = ? OR (%1 IS NULL AND ? = '')) "
                          "AND (date(%2) = date(?) OR (%2 IS NULL AND ? IS NULL))")
        .arg(p, d);
}

QVariantList listedParams(const Invoice& invoice)
{
    const QVariant date = invoice.invoiceDate.isValid() ? QVariant(invoice.invoiceDate) : QVariant();
    return {invoice.enterprise, invoice.number, invoice.number, date, date};
}

QString paymentDateRefusal(const Invoice& invoice, const QDate& paidOn)
{
    if (!paidOn.isValid() || !invoice.invoiceDate.isValid() || paidOn >= invoice.invoiceDate)
        return QString();
    return QStringLiteral("到账日期 %1 早于发票 %2（单位 %3）的开票日期 %4，不能登记。请检查到账日期。")
        .arg(paidOn.toString(Qt::ISODate), invoice.number, invoice.enterprise,
             invoice.invoiceDate.toString(Qt::ISODate));
}

bool isAfterToday(const QDate& paidOn, const QDate& today)
{
    return paidOn.isValid() && paidOn > today;
}

QString afterTodayQuestion(const QDate& paidOn, const QDate& today)
{
    return QStringLiteral("到账日期 %1 在今天（%2）之后。确实按这个日期登记到账吗？")
        .arg(paidOn.toString(Qt::ISODate), today.toString(Qt::ISODate));
}

namespace {

QString staleReason(const QString& enterprise, int month)
{
    return QStringLiteral("列出以后，开票控制表中单位 %1 %2 月的发票编号或开票日期已经改变。")
        .arg(enterprise)
        .arg(month);
}

// Exactly one billing row: none is a list made untrue since, more than one a file holding the
// enterprise twice, which no change may guess between.
void checkBillingRows(int changed, const QString& enterprise, int month)
{
    if (changed == 0)
        throw Stale(staleReason(enterprise, month));
    if (changed > 1)
        throw Error(QStringLiteral("开票控制表中单位 %1 有 %2 行，不知道该改哪一行。").arg(enterprise).arg(changed));
}

// At most one ledger row: none is an invoice printed while late fees were off.
void checkLedgerRows(int changed, const QString& table)
{
    if (changed > 1)
        throw Error(QStringLiteral("滞纳金表 %1 中有 %2 行是这张发票，不知道该改哪一行。").arg(table).arg(changed));
}

// The failure that leaves a transaction, named after the invoice it was about; a Stale stays one.
[[noreturn]] void rethrowFor(const QString& prefix)
{
    try {
        throw;
    } catch (const Refused&) {
        throw;
    } catch (const Stale& e) {
        throw Stale(prefix + e.description());
    } catch (const std::exception& e) {
        throw Error(prefix + platform::describe(e));
    }
}

} // namespace

Writer::Writer(const dataFiles::Folder& folder, int year)
    : folder_(folder),
      year_(year)
{
    billing_.openPath(existingDataFile(folder, dataFiles::billing(year)));
    ledgerPath_ = existingDataFile(folder, QString::fromLatin1(dataFiles::lateFeeLedgers));
}

Writer::~Writer() = default;

// Attached at the first write, so that a writer opened only to read asks nothing of the ledger file.
void Writer::attachLedgers()
{
    if (!attached_) {
        billing_.attachPath(ledgerPath_, QString::fromLatin1(ledgerSchema));
        attached_ = true;
    }
}

lateFeeLedger::File Writer::ledgers()
{
    return lateFeeLedger::File{billing_, QString::fromLatin1(ledgerSchema)};
}

Recorded Writer::record(const Invoice& invoice, const Change& change)
{
    if (!change.paid && !change.date)
        return {};
    try {
        checkMonth(invoice.month);
        // The listed invoice date is the row's: the update below writes only while the row holds it.
        const QString refusal = change.date ? paymentDateRefusal(invoice, *change.date) : QString();
        attachLedgers();
        const int m = invoice.month;
        const billingColumns::Month c(m);
        QStringList billingSets;
        QVariantList values;
        if (change.paid) {
            billingSets << c.paid() + QStringLiteral(" = ?");
            values << *change.paid;
        }
        if (change.date) {
            billingSets << c.paymentDate() + QStringLiteral(" = ?");
            values << (change.date->isValid() ? QVariant(*change.date) : QVariant());
        }
        QString where = listedCondition(m);
        if (change.onlyUnpaid)
            where += QStringLiteral(" AND ifnull(%1, 0) = 0").arg(c.paid());

        const auto held = [&] {
            return billing_.openRecordset(
                QStringLiteral("SELECT %1, %2 FROM KPKZK WHERE %3").arg(c.paid(), c.paymentDate(), listedCondition(m)),
                listedParams(invoice), db::LockType::ReadOnly);
        };
        return db::inTransaction(billing_, [&]() -> Recorded {
            if (!refusal.isEmpty()) {
                // An invoice a batch passes over as paid already keeps its date: nothing is dated.
                if (change.onlyUnpaid) {
                    auto row = held();
                    if (!row->isEOF() && !row->value(0).isNull() && convert::toDouble(row->value(0)) != 0)
                        return Recorded{false, row->value(0), row->value(1)};
                }
                throw Error(refusal);
            }
            const int billed =
                billing_.execute(QStringLiteral("UPDATE KPKZK SET %1 WHERE %2").arg(billingSets.join(u", "), where),
                                 values + listedParams(invoice));
            if (billed == 0 && change.onlyUnpaid) {
                // The update holds the file's write lock: what the row holds now stays so until the end.
                auto row = held();
                if (!row->isEOF())
                    return Recorded{false, row->value(0), row->value(1)};
            }
            checkBillingRows(billed, invoice.enterprise, m);
            // A paid invoice without its payment date would never be charged its paid-late fee: the
            // date decides it. Checked on the row as changed, so that neither a flag set without a
            // date nor a date cleared under a flag gets through.
            if (billing_
                    .scalar(QStringLiteral("SELECT count(*) FROM KPKZK WHERE %1 AND ifnull(%2, 0) <> 0 AND %3 IS NULL")
                                .arg(listedCondition(m), c.paid(), c.paymentDate()),
                            listedParams(invoice))
                    .toInt() > 0)
                throw Error(QStringLiteral("到账的发票必须有到账日期。"));
            checkLedgerRows(lateFeeLedger::recordPayment(ledgers(), invoice.enterprise,
                                                         {invoice.number, invoice.invoiceDate}, change.paid,
                                                         change.date),
                            lateFeeLedger::tableName(invoice.enterprise));
            return Recorded{};
        });
    } catch (const std::exception&) {
        rethrowFor(QStringLiteral("发票 %1（单位 %2）的到账没有登记：").arg(invoice.number, invoice.enterprise));
    }
}

int Writer::voidInvoice(const Invoice& invoice, std::optional<bool> listedPaid)
{
    try {
        if (invoice.number.trimmed().isEmpty())
            throw Error(QStringLiteral("这一行没有发票编号，不能作废。"));
        checkMonth(invoice.month);
        // The month's print file is brought up to today's layout first: one that an earlier version left
        // listing the late payments its runs charged hands them to the ledger file, so that the voiding
        // finds what this invoice charged.
        if (const QString print = folder_.file(dataFiles::monthInvoices(QDate(year_, invoice.month, 1)));
            files::exists(print))
            db::Connection{}.openPath(print);
        attachLedgers();
        const int m = invoice.month;
        const billingColumns::Month c(m);
        return db::inTransaction(billing_, [&] {
            QString where = listedCondition(m);
            QVariantList params = listedParams(invoice);
            if (listedPaid) {
                where += QStringLiteral(" AND (ifnull(%1, 0) <> 0) = ?").arg(c.paid());
                params << (*listedPaid ? 1 : 0);
            }
            const int voided = billing_.execute(
                QStringLiteral("UPDATE KPKZK SET %1 = '', %2 = 0, %3 = NULL, %4 = 0, %5 = NULL WHERE %6")
                    .arg(c.invoiceNumber(), c.invoiceAmount(), c.invoiceDate(), c.paid(), c.paymentDate(), where),
                params);
            // The update holds the file's write lock: a row that still holds the invoice holds it until
            // the end, and only its paid flag can differ from the list.
            if (voided == 0 && listedPaid &&
                billing_.scalar(QStringLiteral("SELECT count(*) FROM KPKZK WHERE %1").arg(listedCondition(m)),
                                listedParams(invoice))
                        .toInt() > 0)
                throw Stale((*listedPaid ? QStringLiteral("列出以后，单位 %1 %2 月的发票已经取消了到账。")
                                         : QStringLiteral("列出以后，单位 %1 %2 月的发票已经登记了到账。"))
                                .arg(invoice.enterprise)
                                .arg(m));
            checkBillingRows(voided, invoice.enterprise, m);
            const lateFeeLedger::Voided gone =
                lateFeeLedger::voidInvoice(ledgers(), invoice.enterprise, {invoice.number, invoice.invoiceDate});
            checkLedgerRows(gone.rows, lateFeeLedger::tableName(invoice.enterprise));
            return gone.setBack;
        });
    } catch (const std::exception&) {
        rethrowFor(QStringLiteral("发票 %1（单位 %2）没有作废：").arg(invoice.number, invoice.enterprise));
    }
}

void Writer::renumber(const QString& enterprise, int month, const QString& listedNumber, const QString& newNumber,
                      const std::function<void(db::Connection& billing)>& check)
{
    try {
        checkMonth(month);
        attachLedgers();
        const billingColumns::Month c(month);
        db::inTransaction(billing_, [&] {
            if (check)
                check(billing_);
            // Only an unpaid invoice: a paid one went to the bank or was paid at the counter under the
            // number it carries, and another copy may have paid it since the list was read.
            const int renumbered = billing_.execute(
                QStringLiteral("UPDATE KPKZK SET %1 = ? WHERE DanWeiBianHao = ? AND %1 = ? AND ifnull(%2, 0) = 0")
                    .arg(c.invoiceNumber(), c.paid()),
                {newNumber, enterprise, listedNumber});
            // The update holds the file's write lock: a row that holds the number now holds it until the end.
            if (renumbered == 0 &&
                billing_.scalar(QStringLiteral("SELECT count(*) FROM KPKZK WHERE DanWeiBianHao = ? AND %1 = ?")
                                    .arg(c.invoiceNumber()),
                                {enterprise, listedNumber})
                        .toInt() > 0)
                throw Stale(QStringLiteral("列出以后，单位 %1 %2 月的发票已经登记了到账，编号不能再修改。")
                                .arg(enterprise)
                                .arg(month));
            checkBillingRows(renumbered, enterprise, month);
            // Read under the update's write lock, so it is the date of the row just changed.
            const QDate invoiceDate =
                billing_
                    .scalar(QStringLiteral("SELECT %1 FROM KPKZK WHERE DanWeiBianHao = ? AND %2 = ?")
                                .arg(c.invoiceDate(), c.invoiceNumber()),
                            {enterprise, newNumber})
                    .toDate();
            checkLedgerRows(
                lateFeeLedger::renumberInvoice(ledgers(), enterprise, {listedNumber, invoiceDate}, newNumber),
                lateFeeLedger::tableName(enterprise));
        });
    } catch (const std::exception&) {
        rethrowFor(QStringLiteral("发票 %1（单位 %2）的编号没有修改：").arg(listedNumber, enterprise));
    }
}

} // namespace invoicePayment
