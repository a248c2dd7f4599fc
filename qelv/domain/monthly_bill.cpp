#include "qelv/domain/monthly_bill.h"

#include "qelv/domain/billing_columns.h"

namespace monthlyBill {

namespace {

db::PreparedStatement billingRow(db::Connection& billing, const QDate& workMonth)
{
    const billingColumns::Month m(workMonth.month());
    return db::PreparedStatement(
        billing,
        QStringLiteral("select %1, %2 from KPKZK where DanWeiBianHao = ?")
            .arg(db::quoteIdentifier(m.periodRemark()), db::quoteIdentifier(m.monthsCovered())));
}

} // namespace

Reader::Reader(generationRun::RunFiles& files, generationRun::RunState state, dischargeRecords::Cache* records)
    : files_(files),
      state_(std::move(state)),
      fees_(files.enterprises, files.discharge, records),
      register_(files.enterprises, QStringLiteral("select LowLever, DanWeiQuangCheng from dw where DanWeiBianHao = ?")),
      billing_(billingRow(files.billing, state_.workMonth))
{
}

Bill Reader::read(const QString& enterprise)
{
    Bill bill;
    const feeItems::EnterpriseFees fees = fees_.read(enterprise);
    QVariant lowLever, period, months;
    if (register_.first({enterprise})) {
        lowLever = register_.value(0);
        bill.name = register_.value(1).toString();
    }
    if (billing_.first({enterprise})) {
        period = billing_.value(0);
        months = billing_.value(1);
    }
    bill.period = generationRun::periodText(period, state_.workMonth);
    bill.items = fees.items;
    bill.doubled = fees.doubled;
    bill.raised = fees.raised;
    bill.topUp = feeItems::minimumTopUp(fees.total, lowLever, months);
    bill.lateFee = generationRun::lateFee(files_.print, state_, enterprise, &bill.chargedLatePayments);
    bill.total = fees.total + bill.topUp + bill.lateFee;
    return bill;
}

} // namespace monthlyBill
