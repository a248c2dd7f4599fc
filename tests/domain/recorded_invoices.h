#pragma once
// Invoices recorded as invoice printing leaves them, in the test's program folder: billing rows of a
// year with the month's number, amount and date, register rows, and late-fee ledgers holding the
// invoices' rows. A part of a test fixture, beside the fixture that makes the program folder.
#include <QDate>
#include <QString>

namespace domainTests {

class RecordedInvoices {
public:
    // Register row, billing row of the year (its file made when missing) and an empty ledger.
    void enterprise(const QString& number, const QString& name, int year = 2003);
    // The month's invoice in the billing row (billed, numbered, dated, unpaid) and, unless the late-fee
    // system was off, its ledger row.
    void invoice(const QString& enterprise, int month, const QString& number, const QDate& date, int year = 2003,
                 bool ledgerRow = true);

    QString billingFile(int year = 2003) const;
    QString ledgerFile() const;
    // A column of the enterprise's billing row, as text ("NULL" for Null).
    QString billing(const QString& enterprise, const QString& column, int year = 2003) const;
    // DaoZhangQingKuang and DaoZhangRiQi of a ledger row, "flag|date" ("NULL" for Null).
    QString ledger(const QString& enterprise, const QString& number, const QDate& invoiceDate) const;
};

} // namespace domainTests
