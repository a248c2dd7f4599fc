/*
 * Shared steps of generating a month's documents. RunFiles opens the month's files from one
 * folder, and holdMonthRun locks the print file while a run works on it. StillListed rechecks each
 * enterprise against the register and the year's billing, ListWalk reports progress and remembers
 * the last enterprise taken, and LineIds hands out line numbers. takeOutEarlier clears earlier
 * output, and lateFee charges one enterprise at whole fen.
 */
#include "qelv/domain/generation_run.h"

#include "platform/convert/convert.h"
#include "platform/db/transaction.h"
#include "platform/files/files.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/fee_items.h"
#include "qelv/domain/late_fee.h"

#include <limits>

namespace generationRun {

RunState RunState::of(const Session& session)
{
    return {session.workMonth, session.invoiceDate, session.userName, session.lateFee};
}

void RunFiles::openMonth(const dataFiles::Folder& folder, const QDate& workMonth, const QString& printFile,
                         lateFeeCharges::Kind kind)
{
    documents = kind;
    enterprises.openPath(folder.file(dataFiles::enterprises));
    discharge.openPath(folder.file(dataFiles::monthData(workMonth)));
    print.openPath(folder.file(printFile));
    billing.openPath(folder.file(dataFiles::billing(workMonth.year())));
    // The ledger file is only located here, not opened. Its existence is checked before the path
    // is resolved, so the error shows the path as the folder forms it.
    ledgersPath = folder.file(dataFiles::lateFeeLedgers);
    if (!files::exists(ledgersPath))
        throw db::Error(QStringLiteral("找不到文件“%1”。").arg(ledgersPath));
    ledgersPath = files::resolve(ledgersPath);
}

files::WorkLock holdMonthRun(const db::Connection& print, const RunState& state, const QString& documents)
{
    // The lock is tied to the print file's path, and its description is built by monthWork.
    return files::WorkLock(print.path(), monthWork(state, QStringLiteral("生成"), documents));
}

QString monthWork(const RunState& state, const QString& work, const QString& documents)
{
    return QStringLiteral("%1 %2的%3（操作员 %4）")
        .arg(work, convert::formatYearMonthCn(state.workMonth), documents, state.userName);
}

StillListed::StillListed(RunFiles& files)
    : register_(files.enterprises, QStringLiteral("select count(*) from dw where DanWeiBianHao = ?")),
      billing_(files.billing, QStringLiteral("select count(*) from KPKZK where DanWeiBianHao = ?"))
{
}

QString StillListed::gone(const QString& number)
{
    const auto holds = [&number](db::PreparedStatement& query) {
        // first() binds the number, and done() ends the statement so that the same prepared query
        // serves the next call.
        const bool found = query.first({number}) && query.value(0).toInt() > 0;
        query.done();
        return found;
    };
    // The register is checked first, so only the first missing place is reported. The empty text
    // means both still hold the enterprise.
    if (!holds(register_))
        return QStringLiteral("单位目录中已没有这个单位");
    if (!holds(billing_))
        return QStringLiteral("本年的开票记录中已没有这个单位");
    return QString();
}

QString StillListed::closingLines(const QStringList& goneEnterprises, const QString& documents)
{
    if (goneEnterprises.isEmpty())
        return QString();
    return QStringLiteral("\n以下单位在列出以后已不在单位目录或开票记录中（例如编号已被修改），没有生成%1，"
                          "请重新打开窗口后再生成：\n%2")
        .arg(documents, goneEnterprises.join(QLatin1Char('\n')));
}

int percent(int position, int count)
{
    // The result is truncated: position 1 of 3 gives 33, and position 1 of 200 gives 0.
    const float step = 100.0f / static_cast<float>(count);
    return static_cast<int>(static_cast<float>(position) * step);
}

ListWalk::ListWalk(qsizetype count, Progress progress)
    : count_(static_cast<int>(count)),
      progress_(std::move(progress))
{
}

bool ListWalk::next(const QString& number, bool taken)
{
    // Every listed enterprise advances the position, but only those taken advance the taken count.
    ++position_;
    if (taken)
        ++taken_;
    if (progress_)
        progress_(position_, count_, taken_);
    // Only taken enterprises are remembered, so stopped() names the last one generated, never one
    // that was skipped.
    if (taken)
        current_ = number;
    return taken;
}

GenerationError ListWalk::stopped(const std::exception& cause, const QString& nothingKept) const
{
    QString why = platform::describe(cause);
    // When nothing has been taken yet, no enterprise is named.
    if (!current_.isEmpty())
        why += QStringLiteral("\n生成到单位 %1 时出错。").arg(current_);
    why += QLatin1Char('\n') + nothingKept;
    return GenerationError(why);
}

LineIds::LineIds(QString overflow)
    : overflow_(std::move(overflow))
{
}

std::int16_t LineIds::next()
{
    // The check comes before the increment, so 32767 is the last id handed out and the next call
    // throws.
    if (last_ == std::numeric_limits<std::int16_t>::max())
        throw convert::Error(overflow_);
    return ++last_;
}

QString periodText(const QVariant& remark, const QDate& workMonth)
{
    // A Null or empty remark falls back to the work month.
    if (remark.isNull() || remark.toString().isEmpty())
        return QStringLiteral("(%1)").arg(convert::formatYearMonthCn(workMonth));
    return QStringLiteral("(%1)").arg(remark.toString());
}

bool takeOutEarlier(RunFiles& files, const QDate& workMonth, const QStringList& tables)
{
    return takeOutEarlier(files.print, files.documents, workMonth, tables);
}

bool takeOutEarlier(db::Connection& print, lateFeeCharges::Kind kind, const QDate& month, const QStringList& tables)
{
    // The late-fee charges are thrown away and the tables emptied in one transaction, so a throw
    // keeps all of them. The result says only whether any table held rows.
    return db::inTransaction(print, [&] {
        lateFeeCharges::throwAway(lateFeeLedger::Attached::on(print), kind, month);
        bool documents = false;
        for (const QString& table : tables)
            documents |= print.execute(QStringLiteral("Delete from %1").arg(db::quoteIdentifier(table))) > 0;
        return documents;
    });
}

convert::Currency lateFee(lateFeeCharges::Charger& charges, const RunState& state, const QString& enterprise,
                          QList<lateFeeLedger::InvoiceRow>* marked)
{
    const lateFeeCharges::Charged charged = charges.charge(enterprise, state.invoiceDate, state.lateFee);
    // The charged invoice rows are appended, leaving what the caller already gathered in place.
    if (marked)
        *marked += charged.rows;
    return feeItems::wholeFen(charged.fee);
}

} // namespace generationRun
