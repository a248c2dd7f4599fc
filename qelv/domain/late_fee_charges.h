#pragma once
// Which document charges each late payment. A late payment (a paid row of an enterprise's ledger whose
// payment came after its grace days) is charged by exactly one document that stands, or by none, and
// then the enterprise's next document charges it. The documents that stand: a generated invoice or
// notice of a month, until its month's run of that kind is generated again or thrown away, and a
// printed invoice, until it is voided or printed again under another number.
//
// The charge lives in the ledger file beside the mark it explains (ZNJYiShou, 1 while some document
// charges the row), in a table of its own, ZhiNaJinJiShou: one row for each document and each late
// payment it carries. A row charges (JiShou 1), or only records what a generated invoice carries while
// its print is voided (JiShou 0), so that printing it again charges again what its paper shows. The
// mark and the charge are written here alone and always together, in whatever transaction the caller
// holds on the ledger file's connection: no rebuild, regeneration or reprint of another file can lose
// or double a charge.
#include "qelv/domain/late_fee.h"
#include "qelv/domain/late_fee_ledger.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace db {
class Connection;
class PreparedStatement;
} // namespace db

namespace lateFeeCharges {

// The table's name in the ledger file. It cannot be a ledger's: a ledger's name begins with "ZNJ".
extern const char* const table;
// Makes the table in the ledger file open on `file` when it lacks it.
void ensureTable(db::Connection& file);
// For a ledger file that kept only its marks: each late payment marked charged gets a charge of a
// document no longer known (Kind::Earlier), so that it stays charged.
void keepEarlierMarks(db::Connection& file);

// The kind of a generated document. A charge from before the file kept its documents (Earlier) stands
// with a document no longer known: it is never set back but with its enterprise's data.
enum class Kind { Earlier = 0, Invoice = 1, Notice = 2 };

// A month's generated document of one kind for one enterprise.
struct Generated {
    Kind kind = Kind::Invoice;
    QDate month; // the operating month; its day is not used
    QString enterprise;
};

// The late fee the enterprise's new document carries (lateFee::compute over its ledger's rows), its
// late payments marked charged by that document. With late fees off the ledger is not even read.
// Throws db::Error (no ledger, an unreadable file) and convert::Error as lateFee::compute does.
struct Charged {
    convert::Currency fee; // four decimal places
    QList<lateFeeLedger::InvoiceRow> rows; // the late payments it charged
};
Charged charge(const lateFeeLedger::File& file, const Generated& document, const QDate& invoiceDate,
               const LateFeeTerms& terms);

// The same for a run of a month's documents of a kind, enterprise after enterprise: the statement that
// records the charges is made once for the run. It must go before the ledger file is detached.
class Charger {
public:
    Charger(const lateFeeLedger::File& file, Kind kind, const QDate& month);
    ~Charger();
    Charger(const Charger&) = delete;
    Charger& operator=(const Charger&) = delete;

    Charged charge(const QString& enterprise, const QDate& invoiceDate, const LateFeeTerms& terms);

private:
    lateFeeLedger::File file_;
    Kind kind_;
    QDate month_;
    std::unique_ptr<db::PreparedStatement> record_;
};

// The month's generated documents of a kind are thrown away (generated again, or their print file
// rebuilt): what they alone charged is set back; what their printed invoices charge stays with the
// printed invoices. Returns the late payments set back.
int throwAway(const lateFeeLedger::File& file, Kind kind, const QDate& month);

// Why the enterprise's generated invoice of the month cannot be printed now, or empty when it can: a
// late payment it carries was set back when its print was voided and another document charges it
// since. The month must be generated again for the enterprise.
QString printRefusal(const lateFeeLedger::File& file, const QString& enterprise, const QDate& month);

// The enterprise's generated invoice of the month is printed as `invoice` (replacing `earlier`, its
// number before, when it was printed already): the printed invoice charges what it carries. Throws
// db::Error with printRefusal()'s reason when it cannot.
void printed(const lateFeeLedger::File& file, const QString& enterprise, const QDate& month,
             const lateFeeLedger::InvoiceRow& invoice, const lateFeeLedger::InvoiceRow& earlier);

// The printed invoice is voided: what it charged is set back, and its generated invoice, while it
// stands, charges nothing until it is printed again. Returns the late payments set back.
int voided(const lateFeeLedger::File& file, const QString& enterprise, const lateFeeLedger::InvoiceRow& invoice);

// The invoice `invoice` of the enterprise now carries the number `newNumber`, as a charging document
// and as a late payment.
void invoiceRenumbered(const lateFeeLedger::File& file, const QString& enterprise,
                       const lateFeeLedger::InvoiceRow& invoice, const QString& newNumber);

// The enterprise's charges follow its number, or go with its data. Its documents generated but not
// printed stay in their print files under the old number, where no print takes them as the
// enterprise's: what they charged is set back, for the next document under the new number to charge.
// A change of letter case alone (`caseOnly`) leaves them standing.
void enterpriseRenumbered(const lateFeeLedger::File& file, const QString& oldNumber, const QString& newNumber,
                          bool caseOnly);
void enterpriseRemoved(const lateFeeLedger::File& file, const QString& number);

// A charge of an earlier version of the program, known only by its mark, given the document that an
// earlier version's print file listed for it: `printedAs` set when that document is a printed invoice
// (not voided), `generated` while its month's print file still holds it. A late payment whose mark is
// gone, or whose charge already has a document, is passed over.
void adoptEarlier(const lateFeeLedger::File& file, const Generated& document, const lateFeeLedger::InvoiceRow& payment,
                  const std::optional<lateFeeLedger::InvoiceRow>& printedAs, bool generated);

// Whether a month's invoice or notice print file on `print` still lists, as an earlier version did
// (table YiShouZNJ), late payments its runs charged.
bool hasEarlierList(db::Connection& print);
// Moves such a list into the ledger file attached to `print` under `ledgersSchema`: each listed late
// payment is adopted (adoptEarlier) by the document of `kind` and `month` that the list names, a
// printed invoice where the year's billing file attached under `billingSchema` (empty for none)
// records the invoice the run made; then the list goes. Without a ledger file (an empty schema, or no
// month) the list just goes. For the print files' layout step, inside its transaction.
void moveEarlierList(db::Connection& print, Kind kind, const QDate& month, const QString& ledgersSchema,
                     const QString& billingSchema);

// One row of the table, as the rule's checks read it.
struct Charge {
    Generated document;
    lateFeeLedger::InvoiceRow payment;
    bool generated = false; // its month's print file holds the generated document
    std::optional<lateFeeLedger::InvoiceRow> printedAs;
    bool charges = false;
};
QList<Charge> all(const lateFeeLedger::File& file);

} // namespace lateFeeCharges
