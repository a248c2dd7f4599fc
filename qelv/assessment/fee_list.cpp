/*
 * Fills and prints the month's fee list. It copies the print file from its template.
 * BuildPrintData walks the enterprises flagged as billed in the year's billing file and looks each
 * up in the register. It writes a heading row to dw, then a ShuJu line for each of the
 * enterprise's assignments, taken from the one row of the assignment's discharge table in the
 * month's data file. render draws frmDataForm from the filled file, and printFeeList runs the
 * build first and the render only afterwards.
 */
#include "qelv/assessment/fee_list.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/files/files.h"
#include "platform/report/report_data.h"
#include "qelv/assessment/discharge_tables.h"
#include "qelv/assessment/frmDataForm.h"
#include "qelv/core/data_env.h"
#include "qelv/core/error_sink.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/discharge_figures.h"
#include "qelv/domain/fee_items.h"

namespace feeList {

namespace {

const QString kCharge = QStringLiteral("收费金额");
const QString kRaised = QStringLiteral("提高收费");
const QString kDoubled = QStringLiteral("加倍收费");

// A recordset counts as exhausted when it has no rows or its cursor has run past the last one;
// every loop below uses this as its end test.
bool empty(const db::Recordset& rows)
{
    return rows.recordCount() == 0 || rows.isEOF();
}

// A fee as the month's bill counts it (below zero as zero), so that the list adds up to the bills; a
// fee not entered (Null) stays empty on its line.
QVariant fee(const QVariant& stored)
{
    // Null is kept as Null rather than passed to counted, so an unentered fee prints as a blank
    // cell instead of 0.00.
    if (stored.isNull())
        return QVariant();
    return QVariant::fromValue(feeItems::counted(stored));
}

// The three fees added as the bill adds them, a fee not entered counting as zero.
QVariant total(const QVariant& raised, const QVariant& doubled, const QVariant& charge)
{
    // Example: raised Null, doubled 2 and charge -1 count as 0 + 2 + 0 = 2; unlike fee, the total
    // is never Null.
    return QVariant::fromValue(feeItems::counted(raised) + feeItems::counted(doubled) + feeItems::counted(charge));
}

// Passes every column of the row, names and values in field order, leaving it to
// dischargeFigures::text which of them it shows.
QString figuresOf(const db::Recordset& row)
{
    QVariantList values;
    for (int i = 0; i < row.fieldCount(); ++i)
        values << row.value(i);
    return dischargeFigures::text(row.fieldNames(), values);
}

} // namespace

void copyPrintFile(const QDate& month)
{
    files::copy(files::dataFile(QString::fromLatin1(dataFiles::feeListTemplate)),
                files::dataFile(dataFiles::monthFeeList(month)));
}

QString period(const QDate& month, const QVariant& remark)
{
    // A Null remark and an empty one both fall back to the month number, so month 5 gives 5月.
    if (!remark.isNull() && !remark.toString().isEmpty())
        return remark.toString();
    return QString::number(month.month()) + QStringLiteral("月");
}

QString withPeriod(const QString& dischargeText, const QString& period)
{
    // Drops the last character of the figures text; qMax keeps left() at zero for empty text,
    // which then yields just " (" + period + ")".
    return dischargeText.left(qMax<qsizetype>(0, dischargeText.size() - 1)) + QStringLiteral(" (") + period +
        QLatin1Char(')');
}

Built BuildPrintData(const QDate& month)
{
    db::Connection billing(db::DataFile{dataFiles::billing(month.year())});
    db::Connection enterprises(db::DataFile{QString::fromLatin1(dataFiles::enterprises)});
    db::Connection data(db::DataFile{dataFiles::monthData(month)});
    db::Connection print(db::DataFile{dataFiles::monthFeeList(month)});

    const billingColumns::Month m(month.month());
    // The billed-flag and period-remark column names come from billingColumns::Month and are
    // spliced into the SQL, so they are quoted as identifiers.
    const QString flag = db::quoteIdentifier(m.billed());
    const QString remark = db::quoteIdentifier(m.periodRemark());
    auto billed = billing.openRecordset(
        QStringLiteral("Select DanWeiBianHao,%1,%2 from kpkzk where %1=1 order by DanWeiBianHao ASC").arg(flag, remark),
        {}, db::LockType::ReadOnly);

    Built built;
    // Every insert below runs inside this transaction on the print file; an exception before the
    // commit leaves nothing committed.
    db::Transaction fill(print);
    for (; !empty(*billed); billed->moveNext()) {
        const QVariant number = billed->value(0);
        auto registered = enterprises.openRecordset(
            QStringLiteral("Select DanWeiBianHao,DanWeiQuangCheng from dw where DanWeiBianHao=?"), {number},
            db::LockType::ReadOnly);
        // An enterprise missing from the register, or found with a Null number, gets neither a
        // heading nor lines.
        if (empty(*registered) || registered->value(0).isNull())
            continue;
        print.execute(QStringLiteral("Insert Into dw (DanWeiBianHao,DanWeiMingCheng) Values (?,?)"),
                      {number, registered->value(1)});
        ++built.enterprises;

        auto assignments = enterprises.openRecordset(
            QStringLiteral("Select ID,DanWeiBianHao,WuRanWuBianHao,WuRanWuMingCheng,LeiXing,PaiWuKou from dwwrw "
                           "where DanweiBianHao=? Order By ID ASC"),
            {number}, db::LockType::ReadOnly);
        // With no assignments, the dw heading already written stays without lines.
        if (empty(*assignments) || assignments->value(0).isNull())
            continue;
        // The period depends only on the enterprise's remark, so it is computed once for all of
        // its lines.
        const QString linePeriod = period(month, billed->value(2));
        for (; !empty(*assignments); assignments->moveNext()) {
            // The table name is built from enterprise, pollutant and outlet (columns 1, 2 and 5),
            // the three that name each discharge table.
            const discharge::Assignment a{assignments->value(1).toString(), assignments->value(2).toString(),
                                          assignments->value(5).toString()};
            auto figures =
                data.openRecordset(QStringLiteral("Select * from %1").arg(db::quoteIdentifier(discharge::tableName(a))),
                                   {}, db::LockType::ReadOnly);
            // An assignment whose table has no row, or whose row has a Null first column, gets no
            // line; opening a table that is missing throws and ends the whole build.
            if (empty(*figures) || figures->value(0).isNull())
                continue;
            const QVariant charge = figures->value(kCharge), raised = figures->value(kRaised),
                           doubled = figures->value(kDoubled);
            // The fees go in as JinE = charge, TiGaoJinE = raised and JiaBeiJinE = doubled, with
            // HeJi as the counted total.
            print.execute(QStringLiteral("Insert Into ShuJu (DanWeiBianHao,WuRanWuBianHao,WuRanWuMingCheng,"
                                         "PaiWuKou,LeiXing,PaiWuShuJu,JinE,TiGaoJinE,JiaBeiJinE,HeJi) "
                                         "Values (?,?,?,?,?,?,?,?,?,?)"),
                          {number, assignments->value(2), assignments->value(3), assignments->value(5),
                           assignments->value(4), withPeriod(figuresOf(*figures), linePeriod), fee(charge), fee(raised),
                           fee(doubled), total(raised, doubled, charge)});
            ++built.lines;
        }
    }
    // The commit comes only after every enterprise is written, so a build that stops part way
    // commits nothing to the print file.
    fill.commit();
    return built;
}

report::Document render(const QDate& month)
{
    // The data environment is scoped to this call, so it is unloaded when render returns or
    // throws.
    DataEnv::Loaded env(month);
    const std::unique_ptr<report::RowSource> rows = env->Command4.rows();
    frmDataForm form;
    report::Control& heading = form.control(QStringLiteral("PageHeader"), QStringLiteral("Label1"));
    heading.caption = convert::formatYearMonthCn(month) + heading.caption;
    return form.render(*rows);
}

printRun::Outcome printFeeList(QWidget* owner, const QDate& month, const QList<QWidget*>& commands)
{
    printRun::Request request;
    // A sheet 297 mm wide and 210 mm long, upright, as a form of its own.
    request.paper = {1, QStringLiteral("UserDefineA4"), 2100, 2970, 256};
    // The list is built before the printer is touched: a list that cannot be built prints nothing.
    request.check = [month] {
        copyPrintFile(month);
        // The build's counts are dropped here; only whether it throws matters.
        BuildPrintData(month);
    };
    request.render = [month] { return render(month); };
    request.showPrintDialog = true;
    request.window = owner;
    request.commands = commands;
    request.errors = messageBoxSink(owner);
    return printRun::run(request);
}

} // namespace feeList
