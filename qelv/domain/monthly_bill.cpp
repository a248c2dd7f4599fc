/*
 * Gathers what the records hold of one enterprise (its fees, its register row, its billing row's
 * columns for the month and its late fee) into Facts, which compose() turns into a Bill. The
 * Reader prepares its register and billing lookups once and reuses them for each enterprise. Its
 * late-fee charger is made at the first read and kept for the rest of the run.
 */
#include "qelv/domain/monthly_bill.h"

#include "qelv/domain/billing_columns.h"

namespace monthlyBill {

namespace {

// The month chooses which two KPKZK columns are read, quoted because their names are built; a
// March work month reads March's period remark and months covered.
db::PreparedStatement billingRow(db::Connection& billing, const QDate& workMonth)
{
    const billingColumns::Month m(workMonth.month());
    return db::PreparedStatement(
        billing,
        QStringLiteral("select %1, %2 from KPKZK where DanWeiBianHao = ?")
            .arg(db::quoteIdentifier(m.periodRemark()), db::quoteIdentifier(m.monthsCovered())));
}

} // namespace

// state_ is initialised before billing_ in the member order, so billingRow reads the work month
// from the moved-in state.
Reader::Reader(generationRun::RunFiles& files, generationRun::RunState state, dischargeRecords::Cache* records)
    : files_(files),
      state_(std::move(state)),
      fees_(files.enterprises, files.discharge, records),
      register_(files.enterprises, QStringLiteral("select LowLever, DanWeiQuangCheng from dw where DanWeiBianHao = ?")),
      billing_(billingRow(files.billing, state_.workMonth))
{
}

Bill compose(const Facts& facts, const QDate& workMonth)
{
    Bill bill;
    bill.name = facts.name;
    bill.period = generationRun::periodText(facts.periodRemark, workMonth);
    bill.items = facts.fees.items;
    bill.doubled = facts.fees.doubled;
    bill.raised = facts.fees.raised;
    // The top-up is worked out from the fee total alone, so the late fee never counts towards the
    // minimum.
    bill.topUp = feeItems::minimumTopUp(facts.fees.total, facts.lowLever, facts.monthsCovered);
    bill.lateFee = facts.lateFee;
    // Fees of 80.00, a top-up of 20.00 and a late fee of 3.50 give a total of 103.50.
    bill.total = facts.fees.total + bill.topUp + bill.lateFee;
    bill.chargedLatePayments = facts.chargedLatePayments;
    return bill;
}

Bill Reader::read(const QString& enterprise)
{
    Facts facts;
    facts.fees = fees_.read(enterprise);
    // Without a register row or a billing row, those facts keep their defaults: an empty name, a
    // Null minimum, a Null remark and Null months covered.
    if (register_.first({enterprise})) {
        facts.lowLever = register_.value(0);
        facts.name = register_.value(1).toString();
    }
    if (billing_.first({enterprise})) {
        facts.periodRemark = billing_.value(0);
        facts.monthsCovered = billing_.value(1);
    }
    if (!charges_)
        charges_ = std::make_unique<lateFeeCharges::Charger>(lateFeeLedger::Attached::on(files_.print),
                                                              files_.documents, state_.workMonth);
    // Besides the amount, this fills chargedLatePayments with the late payments it marked, which
    // the bill carries on.
    facts.lateFee = generationRun::lateFee(*charges_, state_, enterprise, &facts.chargedLatePayments);
    return compose(facts, state_.workMonth);
}

} // namespace monthlyBill
