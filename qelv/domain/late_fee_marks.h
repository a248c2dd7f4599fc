#pragma once
// The late payments a generation run marked as charged in the ledgers (ZNJYiShou), listed in the month's
// print file the run writes (its own table there, YiShouZNJ, see data_layouts.h), so that the next run of
// the same kind in that month sets back the marks whose charge reached no document that went out before
// it computes anything: generating again, after a correction or for other enterprises, charges those
// late payments again instead of dropping them. Invoice runs and notice runs list their marks in their
// own print files, so each kind sets back only its own, and of a notice run and an invoice run the first
// still carries the late payments.
//
// The marks of an invoice that was printed stand with that invoice, and stay listed through the later
// runs for as long as the billing row records it: voiding the invoice sets them back and forgets them
// (setBackVoided), so the enterprise's next document charges those late payments again. The list
// names each enterprise by its number, and a renumbering carries the new number into it (renumber),
// so the next run still finds the ledger whose marks it sets back.
//
// Everything goes on the run's connection to its print file, with the ledger file attached, so that
// the print file never lists marks other than those of the documents it holds and of the printed
// invoices whose marks stand, whatever stops the program: the earlier run goes in one transaction (its
// marks set back but those that stand, the others forgotten, its documents emptied), the new run in
// another (its documents, its marks and their list).
#include "platform/convert/currency.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Connection;
class PreparedStatement;
} // namespace db

namespace lateFeeMarks {

// The month's invoice of an enterprise as its billing row records it: M<m>P, M<m>DATE, M<m>M, M<m>MBZJ.
struct RecordedInvoice {
    QString number;
    QDate date;
    std::optional<convert::Currency> amount;
    std::optional<convert::Currency> lateFee;

    static RecordedInvoice fromValues(const QVariant& number, const QVariant& date, const QVariant& amount,
                                      const QVariant& lateFee);
    bool operator==(const RecordedInvoice&) const = default;
};

// What an invoice run knew of an enterprise's invoice when it marked the enterprise's late payments.
struct InvoiceRun {
    RecordedInvoice before; // what the billing row recorded when the run made its invoice
    // The invoice the run made, its total and late fee as its header row states them; none when the
    // enterprise got no invoice.
    std::optional<convert::Currency> amount;
    std::optional<convert::Currency> lateFee;

    bool operator==(const InvoiceRun&) const = default;
};

// Whether a print recorded the invoice an invoice run made: the billing row now records that invoice's
// amount and late fee under a number, and that record is not the one the run found.
bool printed(const InvoiceRun& run, const RecordedInvoice& now);

// The rows a run marked for one enterprise.
struct Marked {
    QString enterprise;
    QList<lateFeeLedger::InvoiceRow> rows;
    std::optional<InvoiceRun> invoice; // invoice runs only
};

// Gives the rows listed under `oldNumber` in the print file on `print` (`schema` names it where it is
// attached; empty is the connection's own) the number `newNumber`, in whatever transaction `print`
// holds. A file without a list changes nothing. Returns the rows changed.
int renumber(db::Connection& print, const QString& oldNumber, const QString& newNumber,
             const QString& schema = QString());
// Forgets the rows listed under `number`, whose ledger goes with the enterprise's data. Returns the
// rows forgotten.
int forget(db::Connection& print, const QString& number, const QString& schema = QString());

// For an invoice being voided: sets back, in the ledger `ledgerTable` (as `conn` names it), the late
// payments that the invoice run listed in the print file attached to `conn` as `schema` marked for the
// enterprise's invoice that its billing row now records as `now`, once that invoice was printed (see
// printed()), and forgets them; other runs' and other invoices' marks stay. Returns the ledger rows
// set back. Throws db::Error.
int setBackVoided(db::Connection& conn, const QString& schema, const QString& ledgerTable, const QString& enterprise,
                  const RecordedInvoice& now);

class RunMarks {
public:
    // `print` is the run's connection to its print file, with `ledgers` attached to it.
    RunMarks(db::Connection& print, const lateFeeLedger::Attached& ledgers);
    ~RunMarks();
    RunMarks(const RunMarks&) = delete;
    RunMarks& operator=(const RunMarks&) = delete;

    // Takes the earlier run out of the print file in one transaction of its own: sets back the listed
    // marks that `stands` does not keep, forgets them and empties `tables`, those of its documents. The
    // marks kept belong to documents that went out: they stay, and stay listed for the next run to
    // ask again. A mark the ledger no longer shows (its ledger or its row gone, the mark taken off) is
    // passed over; one whose ledger is gone is forgotten. Throws db::Error, changing nothing.
    // Returns whether `tables` held any document, so that a run that stops later can say they are gone.
    bool takeOutEarlier(const QStringList& tables, const std::function<bool(const Marked&)>& stands);
    // Lists what this run marked for one enterprise.
    void add(const Marked& marked);

    // What the print file lists, enterprise by enterprise in the order they were listed (an enterprise
    // once for each invoice whose marks are listed).
    static QList<Marked> listed(db::Connection& print);

private:
    db::Connection& print_;
    const lateFeeLedger::Attached& ledgers_;
    std::unique_ptr<db::PreparedStatement> insert_; // prepared at the first row listed, for all of them
};

} // namespace lateFeeMarks
