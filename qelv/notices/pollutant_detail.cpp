/*
 * Writes an enterprise's pollutant detail rows into WuRanWuMingXi. The constructor prepares the
 * lookups and loads every dwwrw assignment at once, grouped by a case-insensitive enterprise
 * number in ID order. build checks that the enterprise is registered and reads its optional period
 * remark. For each assignment it reads a discharge record, from the shared cache when one is
 * given, skips records that are missing or zero, and inserts one text row. Errors go to the sink,
 * and build returns the number of rows written.
 */
#include "qelv/notices/pollutant_detail.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/error/error.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/discharge_figures.h"
#include "qelv/domain/discharge_records.h"

#include <optional>

namespace notices {

namespace {

bool isZero(const QVariant& v)
{
    // A null value counts as zero, as does any value that converts to 0.
    return v.isNull() || convert::toDouble(v) == 0;
}

} // namespace

PollutantDetail::PollutantDetail(db::Connection& enterprises, db::Connection& discharge, db::Connection& print,
                                 db::Connection& billing, const QDate& workMonth, dischargeRecords::Cache* records)
    : discharge_(discharge),
      records_(records),
      registered_(enterprises, QStringLiteral("Select DanWeiBianHao,DanWeiQuangCheng from dw where DanWeiBianHao=?")),
      remark_(billing,
              QStringLiteral("Select %1 from KPKZK where DanWeiBianHao=? and %2=1 and %1 is not null")
                  .arg(db::quoteIdentifier(billingColumns::Month(workMonth.month()).periodRemark()),
                       db::quoteIdentifier(billingColumns::Month(workMonth.month()).billed()))),
      insert_(print,
              QStringLiteral("Insert Into WuRanWuMingXi (DanWeiBianHao,PaiWuKou,WuRanWuMingCheng,WuRanWuShuJu) "
                             "Values (?,?,?,?)"))
{
    db::PreparedStatement all(enterprises,
                              QStringLiteral("Select ID,DanWeiBianHao,WuRanWuBianHao,WuRanWuMingCheng,LeiXing,PaiWuKou "
                                             "from dwwrw Order By ID ASC"));
    // Each Assignment keeps ID, WuRanWuBianHao, WuRanWuMingCheng and PaiWuKou, appended in ID
    // order under the enterprise's key.
    for (bool row = all.first(); row; row = all.next())
        assignments_[db::nocaseKey(all.value(1).toString())]
            << Assignment{all.value(0), all.value(2).toString(), all.value(3).toString(), all.value(5)};
}

PollutantDetail::~PollutantDetail() = default;

QString detailText(const QString& figures, const QString& remark)
{
    const QString period = remark.isEmpty() ? QString() : QStringLiteral("(%1)").arg(remark);
    // Drops the last character of figures and appends a space and the parenthesized remark; for
    // example "a,b," with remark r gives "a,b (r)". Empty figures give a single space plus the
    // remark.
    return figures.left(qMax<qsizetype>(0, figures.size() - 1)) + QLatin1Char(' ') + period;
}

int PollutantDetail::build(const QString& number, const ErrorSink& errors)
{
    int appended = 0;
    // An empty number returns 0 without touching any file.
    if (number.isEmpty())
        return appended;
    try {
        if (!registered_.first({number}) || registered_.value(0).isNull())
            return appended;
        const QList<Assignment> list = assignments_.value(db::nocaseKey(number));
        // If the first assignment's ID is null, the whole enterprise is skipped.
        if (list.isEmpty() || list.first().id.isNull())
            return appended;
        QString remark;
        if (remark_.first({number}))
            remark = remark_.value(0).toString();
        for (const Assignment& a : list) {
            // The record's table name is WRW followed by the number, the pollutant code and the
            // outlet.
            const QString table = QStringLiteral("WRW") + number + a.pollutant + a.outlet.toString();
            std::optional<dischargeRecords::Record> own;
            // Without a cache, the optional holds the record, so the reference stays valid for the
            // rest of the loop body.
            const dischargeRecords::Record& record =
                records_ ? records_->of(table) : own.emplace(dischargeRecords::read(discharge_, table));
            if (!record.found || record.values.value(0).isNull())
                continue;
            const qsizetype columns = record.values.size();
            // A record is kept unless both its first and second values are zero; (0, 5) is kept,
            // while (0) and (0, 0) are skipped.
            if (isZero(record.values.at(0)) && (columns < 2 || isZero(record.values.at(1))))
                continue;
            insert_.run(
                {number, a.outlet, a.name, detailText(dischargeFigures::text(record.names, record.values), remark)});
            ++appended;
        }
    } catch (const std::exception& e) {
        // The first exception stops the enterprise's remaining assignments. Rows inserted before
        // it stay, and the return value still counts them.
        if (errors)
            errors(platform::describe(e));
    }
    return appended;
}

} // namespace notices
