/*
 * Checks a program folder's late-fee files against the charge rule below and returns each breach
 * as a readable line. chargeRuleBroken reads every charge through lateFeeCharges::all and flags
 * three cases: charges whose enterprise has no ledger, charges whose charging document no longer
 * stands (as documentStands decides), and charges carried though printed or not generated. It then
 * counts, for each row of every ZNJ ledger table, the charges naming that row and compares the
 * count with the row's charged mark. describeCharge only formats a charge for these lines.
 */
#pragma once
// The rule the late-fee charges keep, read from the files of a program folder: every late payment
// marked charged in its ledger (ZNJYiShou) is charged by exactly one document that stands, and one not
// marked by none. A document stands while its month's print file holds it (a generated invoice or
// notice) or while its billing row records it (a printed invoice).
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "qelv/domain/billing_columns.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/late_fee_charges.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QFileInfo>
#include <QStringList>

namespace fixtures {

// Checks printedAs first, so a printed charge of any kind is judged by its billing row alone.
inline bool documentStands(const dataFiles::Folder& folder, const lateFeeCharges::Charge& c)
{
    using lateFeeCharges::Kind;
    const QDate month = c.document.month;
    if (c.printedAs) {
        const QString path = folder.file(dataFiles::billing(month.year()));
        // Without a billing file for that year, the printed invoice cannot stand.
        if (!QFileInfo::exists(path))
            return false;
        db::Connection billing;
        billing.openPath(path);
        const billingColumns::Month m(month.month());
        // date() on both sides compares only the day, and trim ignores padding around the stored
        // number.
        return billing
                   .scalar(QStringLiteral("select count(*) from KPKZK where DanWeiBianHao = ? and trim(%1) = ? "
                                          "and date(%2) = date(?)")
                               .arg(m.invoiceNumber(), m.invoiceDate()),
                           {c.document.enterprise, c.printedAs->number, c.printedAs->date})
                   .toInt() > 0;
    }
    // A charge of kind Earlier stands without any file being read.
    if (c.document.kind == Kind::Earlier)
        return true;
    if (!c.generated)
        return false;
    // A generated invoice is looked up in the month's invoice print file, any other kind in the
    // month's notice file; one MX row for the enterprise is enough.
    const QString path = folder.file(c.document.kind == Kind::Invoice ? dataFiles::monthInvoices(month)
                                                                      : dataFiles::monthNotices(month));
    if (!QFileInfo::exists(path))
        return false;
    db::Connection print;
    print.openPath(path);
    return print.scalar(QStringLiteral("select count(*) from MX where DanWeiBianHao = ?"), {c.document.enterprise})
               .toInt() > 0;
}

// Makes one line per charge, e.g. "0002 302 2003-03-20 by kind 1 of 2003-03 printed as 302". The
// kind is printed as the enum's integer, and " (carried only)" marks a charge that does not
// charge.
inline QString describeCharge(const lateFeeCharges::Charge& c)
{
    return QStringLiteral("%1 %2 %3 by kind %4 of %5%6%7")
        .arg(c.document.enterprise, c.payment.number, c.payment.date.toString(Qt::ISODate))
        .arg(static_cast<int>(c.document.kind))
        .arg(c.document.month.toString(QStringLiteral("yyyy-MM")))
        .arg(c.printedAs ? QStringLiteral(" printed as ") + c.printedAs->number : QString())
        .arg(c.charges ? QString() : QStringLiteral(" (carried only)"));
}

// What breaks the rule, one line each; empty while it holds.
inline QStringList chargeRuleBroken(const dataFiles::Folder& folder)
{
    QStringList broken;
    db::Connection ledgers;
    ledgers.openPath(folder.file(dataFiles::lateFeeLedgers));
    const QList<lateFeeCharges::Charge> charges = lateFeeCharges::all({ledgers, QString()});
    for (const lateFeeCharges::Charge& c : charges) {
        // The else-if chain reports at most one breach per charge, and a missing ledger comes
        // first.
        if (!lateFeeLedger::exists(ledgers, c.document.enterprise))
            broken << QStringLiteral("a charge of an enterprise without a ledger: ") + describeCharge(c);
        else if (c.charges && !documentStands(folder, c))
            broken << QStringLiteral("charged by a document that does not stand: ") + describeCharge(c);
        else if (!c.charges && (c.printedAs || !c.generated))
            broken << QStringLiteral("carried by no document: ") + describeCharge(c);
    }
    for (const QString& table : ledgers.tableNames()) {
        if (!table.startsWith(QStringLiteral("ZNJ"), Qt::CaseInsensitive))
            continue;
        // The enterprise is the table name after the three-letter prefix, e.g. ZNJ0002 gives 0002.
        const QString enterprise = table.mid(3);
        for (const lateFee::LedgerRow& row : lateFeeLedger::rows(ledgers, db::quoteIdentifier(table))) {
            // Counts the charging charges that name this row by enterprise (ignoring case), number
            // and invoice day. A marked row needs exactly one and an unmarked row none, so a
            // marked row charged by both an invoice and a notice is reported as charged by 2
            // documents.
            int by = 0;
            for (const lateFeeCharges::Charge& c : charges)
                if (c.charges && db::nocaseKey(c.document.enterprise) == db::nocaseKey(enterprise) &&
                    c.payment == lateFeeLedger::InvoiceRow{row.number, row.invoiced.day()})
                    ++by;
            const bool marked = row.charged == 1;
            if (by != (marked ? 1 : 0))
                broken << QStringLiteral("%1 %2 %3 %4 charged by %5 documents")
                              .arg(enterprise, row.number, row.invoiced.day().toString(Qt::ISODate),
                                   marked ? QStringLiteral("marked") : QStringLiteral("not marked"))
                              .arg(by);
        }
    }
    return broken;
}

} // namespace fixtures
