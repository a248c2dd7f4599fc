#include "qelv/notices/notice_generator.h"

#include "platform/convert/convert.h"
#include "platform/db/prepared.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/capitals.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/discharge_records.h"
#include "qelv/domain/late_fee_ledger.h"
#include "qelv/domain/monthly_bill.h"
#include "qelv/notices/pollutant_detail.h"

namespace notices {

namespace {

const QString lineInsert = QStringLiteral("Insert Into MX (ID,DanWeiBianHao,序号,项目,金额) Values (?,?,?,?,?)");
const QString headerInsert = QStringLiteral(
    "Insert Into tzdw (DanWeiBianHao,DanWeiQuangCheng,FaLvFaGui,YingJiaoKuang,NianYueQiKuangMingXi,"
    "NianYueJiaoKuangMingXi,JiaoKuangQiXian,KaiHuiYinHang,ZhangHao,YiYi,DianHua,ShouKuanDanWei,TongZhiRiQi,"
    "JingBanRen,JiaoDuiRen) Values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

QString textOf(const db::Recordset& row, const char* field)
{
    const QVariant v = row.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

bool NoticeTexts::read(db::Connection& setUp, NoticeTexts* out)
{
    *out = {};
    auto tz = setUp.openRecordset(QStringLiteral("Select * from tz"), {}, db::LockType::ReadOnly);
    if (tz->recordCount() == 0 || tz->isEOF())
        return false;
    // Field names match without regard to case, as the stored row was read.
    out->FaLvFaGui = textOf(*tz, "fAlVfAgUI");
    out->JiaoKuanQiXian = textOf(*tz, "JiaoKuanQiXian");
    out->KaiHuYinHang = textOf(*tz, "KaiHuYinHang");
    out->ZhangHao = textOf(*tz, "ZhangHao");
    out->YiYi = textOf(*tz, "YiYi");
    out->DianHua = textOf(*tz, "DianHua");
    out->ShouKuanDanWei = textOf(*tz, "ShouKuanDanWei");
    out->JiaoDuiRen = textOf(*tz, "JiaoDuiRen");
    return true;
}

std::unique_ptr<RunFiles> RunFiles::open(const QDate& workMonth)
{
    auto f = std::make_unique<RunFiles>();
    f->openMonth(programData(), workMonth, dataFiles::monthNotices(workMonth), lateFeeCharges::Kind::Notice);
    return f;
}

NoticeGenerator::NoticeGenerator(RunFiles& files, RunState state, NoticeTexts texts, Progress progress,
                                 ErrorSink detailErrors)
    : files_(files),
      state_(std::move(state)),
      texts_(std::move(texts)),
      progress_(std::move(progress)),
      detailErrors_(std::move(detailErrors))
{
}

RunResult NoticeGenerator::run(const QList<ListedEnterprise>& list, bool selectedOnly)
{
    RunResult result;
    if (list.isEmpty())
        return result;
    const QString month = convert::formatYearMonthCn(state_.workMonth);
    const QString noticeDate = QStringLiteral("%1年%2月%3日")
                                   .arg(state_.invoiceDate.year(), 4, 10, QLatin1Char('0'))
                                   .arg(state_.invoiceDate.month(), 2, 10, QLatin1Char('0'))
                                   .arg(state_.invoiceDate.day(), 2, 10, QLatin1Char('0'));

    generationRun::ListWalk walk(list.size(), progress_);
    bool earlierTakenOut = false;
    try {
        // A run that stops takes back whatever it wrote, marks included: the run's transaction and the
        // attachment each roll back what is left open when they go.
        const files::WorkLock monthRun = generationRun::holdMonthRun(files_.print, state_, QStringLiteral("通知单"));
        lateFeeLedger::Attached ledgers(files_.print, files_.ledgersPath);

        // The earlier run goes first, whole and on its own, so that whatever stops this one, none of
        // its notices is left to print, and with them the late payments it charged are set back.
        earlierTakenOut = generationRun::takeOutEarlier(
            files_, state_.workMonth, {QStringLiteral("MX"), QStringLiteral("tzdw"), QStringLiteral("WuRanWuMingXi")});

        db::Transaction writes(files_.print);
        // The files the run only reads, each read in one transaction: the run asks them a few questions
        // per enterprise, each of which would otherwise lock and check the file anew. Begun only once the
        // run holds the print file and the late-fee file: a payment or a print of another copy holds
        // the billing file and the late-fee file and, to commit, waits for the billing file's readers;
        // a run reading the billing file while it waited for the late-fee file would wait for that
        // copy in turn, and both would give up.
        db::ReadTransaction readEnterprises(files_.enterprises);
        db::ReadTransaction readDischarge(files_.discharge);
        db::ReadTransaction readBilling(files_.billing);
        // The fee items and the detail sheet of an enterprise read the same records.
        dischargeRecords::Cache records(files_.discharge);
        monthlyBill::Reader bills(files_, state_, &records);
        PollutantDetail detail(files_.enterprises, files_.discharge, files_.print, files_.billing, state_.workMonth,
                               &records);
        db::PreparedStatement insertLine(files_.print, lineInsert);
        db::PreparedStatement insertHeader(files_.print, headerInsert);
        generationRun::LineIds ids(QStringLiteral("溢出：一次生成的通知行多于 32767 行"));

        generationRun::StillListed stillListed(files_);
        for (const ListedEnterprise& row : list) {
            const bool wanted = !selectedOnly || row.ticked;
            const QString gone = wanted ? stillListed.gone(row.number) : QString();
            if (!gone.isEmpty())
                result.gone << QStringLiteral("%1 %2：%3").arg(row.number, row.name, gone);
            if (!walk.next(row.number, wanted && gone.isEmpty()))
                continue;
            const QString code = row.number;

            records.clear();
            const monthlyBill::Bill bill = bills.read(code);
            const convert::Currency total = bill.total;

            std::int16_t number = 0;
            auto writeLine = [&](const QString& item, convert::Currency amount) {
                insertLine.run({ids.next(), code, QString::number(++number), item + bill.period, amount.toString()});
            };
            for (const feeItems::Item& item : bill.items)
                writeLine(item.separate ? item.name : item.name + QStringLiteral("收费"), item.amount);
            if (bill.doubled.units() > 0)
                writeLine(QStringLiteral("加倍收费"), bill.doubled);
            if (bill.raised.units() > 0)
                writeLine(QStringLiteral("提高征收"), bill.raised);
            if (bill.topUp.units() > 0)
                writeLine(QStringLiteral("补充最少收费金额"), bill.topUp);
            if (bill.lateFee.units() > 0)
                writeLine(QStringLiteral("滞纳金"), bill.lateFee);

            buildDetail(detail, code);

            const QString capitals = DocumentCapitals(total);
            if (total.units() > 0) {
                insertHeader.run(
                    {code, row.name, texts_.FaLvFaGui, month + QStringLiteral("应缴纳排污费人民币") + capitals,
                     month + QStringLiteral("份排污情况明细表"),
                     month + QStringLiteral("份应缴纳排污费明细表　　　（单位：元）"), texts_.JiaoKuanQiXian,
                     texts_.KaiHuYinHang, texts_.ZhangHao, texts_.YiYi, texts_.DianHua, texts_.ShouKuanDanWei,
                     noticeDate, state_.userName, texts_.JiaoDuiRen});
                ++result.notices;
            }
            insertLine.run({ids.next(), code, QStringLiteral("合计"), capitals, total.toString()});
        }
        walk.finish();
        writes.commit();
    } catch (const std::exception& e) {
        // Once the earlier run is out, the operator is told it is gone: nothing of it is left to print.
        throw walk.stopped(
            e,
            earlierTakenOut
                ? QStringLiteral(
                      "本次没有生成通知单，也没有计收任何滞纳金；本月原先生成的通知单已经清除，改正后请重新生成。")
                : QStringLiteral("本次没有生成通知单，也没有计收任何滞纳金。"));
    }
    result.processed = walk.taken();
    return result;
}

void NoticeGenerator::buildDetail(PollutantDetail& detail, const QString& number)
{
    detail.build(number, [this, &number](const QString& why) {
        if (detailErrors_)
            detailErrors_(why + QStringLiteral("\n（单位 %1 的排污明细）").arg(number));
    });
}

QString closingMessage(const RunResult& result)
{
    return QStringLiteral("共生成 %1 张通知单！").arg(result.processed) +
        generationRun::StillListed::closingLines(result.gone, QStringLiteral("通知单"));
}

} // namespace notices
