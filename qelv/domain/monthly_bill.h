#pragma once
// An enterprise's bill of the operating month, as its invoice and its payment notice state it: the fee
// items by category, the doubled and the raised charges, the top-up to the minimum fee, the late fee and
// the total. Invoice and notice runs both take it from here and only word and write its lines, each in
// their own way, so that a notice and the invoice of the same month carry the same amounts.
//
// The lines add up to the total: every amount in the total has a line when it is above zero, and none
// is below zero (a fee below zero counts as zero, see feeItems::Reader), so the total printed in figures
// and in capitals is the sum of the lines printed.
#include "platform/convert/currency.h"
#include "platform/db/prepared.h"
#include "qelv/domain/fee_items.h"
#include "qelv/domain/generation_run.h"
#include "qelv/domain/late_fee_charges.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace dischargeRecords {
class Cache;
}

namespace monthlyBill {

struct Bill {
    QString name; // the register's full name (DanWeiQuangCheng); empty without a register row
    QString period; // "(...)", which every item line but the late fee's names after its item
    QList<feeItems::Item> items; // above zero, in listing order
    convert::Currency doubled; // the doubled charges of every category: a line when above zero
    convert::Currency raised; // the raised charges of every category: a line when above zero
    convert::Currency topUp; // up to the minimum fee: a line when above zero
    convert::Currency lateFee; // at whole fen: a line when above zero
    convert::Currency total; // the items, doubled and raised charges, top-up and late fee added
    // The late payments the late fee charged (see lateFeeCharges).
    QList<lateFeeLedger::InvoiceRow> chargedLatePayments;
};

// What the records hold of an enterprise for its bill of the month.
struct Facts {
    QString name; // DanWeiQuangCheng of the register; empty without a register row
    QVariant lowLever; // LowLever of the register: the minimum fee a month; Null has none
    QVariant periodRemark; // M<m>B of the billing row
    QVariant monthsCovered; // M<m>N of the billing row; Null has no minimum
    feeItems::EnterpriseFees fees;
    convert::Currency lateFee; // at whole fen
    QList<lateFeeLedger::InvoiceRow> chargedLatePayments;
};

// The bill those facts make in the operating month `workMonth`.
Bill compose(const Facts& facts, const QDate& workMonth);

// Reads the bills of one enterprise after another, during a generation run.
class Reader {
public:
    // The run's files, which must outlive it, with the late-fee file attached to the print file; with
    // `records` (on the discharge file) the fee items are read through it (see feeItems::Reader).
    // Throws db::Error when the assignments, the register or the billing file cannot be read.
    Reader(generationRun::RunFiles& files, generationRun::RunState state, dischargeRecords::Cache* records = nullptr);

    // The enterprise's bill: compose() over what its records hold. Its late fee marks the late payments
    // it charges in the ledgers, on the run's print file's connection, within whatever transaction the
    // run holds there. Throws db::Error (a missing discharge-data table or ledger) and convert::Error (a
    // separate item without a charge, an amount beyond the limits of its conversion).
    Bill read(const QString& enterprise);

private:
    generationRun::RunFiles& files_;
    generationRun::RunState state_;
    feeItems::Reader fees_;
    db::PreparedStatement register_; // LowLever, DanWeiQuangCheng
    db::PreparedStatement billing_; // the month's period remark and months covered
    std::unique_ptr<lateFeeCharges::Charger> charges_; // made at the first late fee charged
};

} // namespace monthlyBill
