#pragma once
// The late-fee ledger of an enterprise: the table ZNJ<number> of the ledger file, one row per invoice
// printed while late fees are on. The file treats table names without regard to case, so a ledger is
// found that way too: ZNJ0a1 is the ledger of enterprise 0A1.
//
// Every statement on the ledgers is made here and in lateFeeCharges (late_fee_charges.h), which owns the
// marks (ZNJYiShou) and which document charges each: the print's own rows, payments, the collection
// documents' flag, a new invoice number, and an enterprise's ledger renamed or dropped.
#include "platform/convert/currency.h"
#include "platform/db/schema.h"
#include "qelv/domain/late_fee.h"
#include "qelv/domain/session.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace db {
class Connection;
}

namespace lateFeeLedger {

// "ZNJ" followed by the number, nothing escaped (quote it as an identifier in statements).
QString tableName(const QString& number);

// The ledger file as statements on a connection name it: the connection's own file (an empty schema),
// or a file attached to it under `schema`.
struct File {
    db::Connection& conn;
    QString schema;

    // A table of the file, quoted and qualified for statements on `conn`.
    QString table(const QString& name) const;
    // The enterprise's ledger, as table() names it.
    QString ledger(const QString& enterprise) const;
};
// The eight fields, in their order: rows are copied between ledgers by position.
QList<db::ColumnDef> columns();

// The condition that picks an invoice's row out of its ledger: the invoice's number and its invoice
// date, so that a row of another year carrying the same number is another invoice's. Its three
// parameters are invoiceRowParams().
QString invoiceRowCondition();
QVariantList invoiceRowParams(const QString& number, const QDate& invoiceDate);

// A ledger row as that condition picks it.
struct InvoiceRow {
    QString number; // FaPiaoBianHao
    QDate date; // KaiPiaoRiQi

    bool operator==(const InvoiceRow&) const = default;
};

// The ledger's rows, in the ledger's order, as the late-fee rule takes them. `table` is the ledger's
// name as statements on `ledgers` name it (quoted, and qualified where the file is attached). With
// `ids`, their row ids, by which lateFeeCharges marks them. Throws db::Error (a missing ledger, an
// unreadable file) and convert::Error (a fee amount or a date that is none).
QList<lateFee::LedgerRow> rows(db::Connection& ledgers, const QString& table, QList<qint64>* ids = nullptr);

// A stored amount as the ledger and the lists keep it: Null is none, currency as it is, a number
// converted. Throws convert::Error for a text that is no number.
std::optional<convert::Currency> storedAmount(const QVariant& value);

// Sets back the marks of the rows `rows` pick (as invoiceRowCondition does) in the ledger `table`. A row
// no longer marked, or no longer there, is passed over. Returns the rows set back. For lateFeeCharges,
// which sets a mark back only with the charge that explains it.
int setBack(db::Connection& ledgers, const QString& table, const QList<InvoiceRow>& rows);

// A payment of the invoice's row: the paid flag, the payment date (a null date clears it), or both, as
// given. Returns the rows changed (none for an invoice printed while late fees were off).
int recordPayment(const File& file, const QString& enterprise, const InvoiceRow& invoice, const std::optional<int>& paid,
                  const std::optional<QDate>& paidOn);

// The invoice's row goes with its voiding, and what it charged is set back (lateFeeCharges::voided).
struct Voided {
    int rows = 0; // ledger rows deleted: at most one, unless the file holds the invoice twice
    int setBack = 0; // late payments it charged, now charged by none
};
Voided voidInvoice(const File& file, const QString& enterprise, const InvoiceRow& invoice);

// The invoice's row and its charges take the number `newNumber`. Returns the ledger rows changed.
int renumberInvoice(const File& file, const QString& enterprise, const InvoiceRow& invoice, const QString& newNumber);

// Marks the invoice's row as on a printed collection document (PiaoJuLeiXing): it never accrues late fees.
void markCollected(const File& file, const QString& enterprise, const InvoiceRow& invoice);

// What the invoice's row says of its settlement: paid, or on a printed collection document.
struct Settled {
    bool paid = false;
    bool collected = false;
};
Settled settled(const File& file, const QString& enterprise, const InvoiceRow& invoice);

// The print of the enterprise's generated invoice of `month`: its row of a number before (`earlier`, when
// the invoice was printed already) replaced, with late fees on by a row of the new number, and its late
// payments charged by the printed invoice (lateFeeCharges::printed). `total` is the invoice's amount,
// `lateFee` the late fee it carries.
void recordPrint(const File& file, const QString& enterprise, const QDate& month, const InvoiceRow& earlier,
                 const InvoiceRow& invoice, const convert::Currency& total, const convert::Currency& lateFee,
                 bool lateFeesOn);

// The enterprise's ledger, and its charges, under a new number (`caseOnly`: the same number in other
// letter case, whose ledger the file already finds); or gone with its data.
void renumberEnterprise(const File& file, const QString& oldNumber, const QString& newNumber, bool caseOnly);
void removeEnterprise(const File& file, const QString& number);
// Whether a collection document was printed for the invoice (its row's PiaoJuLeiXing, set by the
// collection print): the bank collects on that document whatever becomes of the invoice. False when
// the enterprise has no ledger or the ledger no row of the invoice. Throws db::Error.
bool onCollectionDocument(db::Connection& ledgers, const QString& enterprise, const QString& number,
                          const QDate& invoiceDate);

// The ledger's name as the file spells it; empty when the enterprise has none. `schema` names the
// ledger file where it is attached to another file's connection.
QString find(db::Connection& ledgers, const QString& number, const QString& schema = QString());
bool exists(db::Connection& ledgers, const QString& number, const QString& schema = QString());
// Makes the ledger when the enterprise has none. Returns true when it made one.
bool ensure(db::Connection& ledgers, const QString& number);

// The ledgers' names as the file spells them, read once, for a run that looks up the ledger of each of
// many enterprises: a look-up in the file's list of tables reads the whole list, one entry a ledger.
class Names {
public:
    // `schema` names the ledger file where it is attached to another file's connection.
    explicit Names(db::Connection& ledgers, const QString& schema = QString());
    // As lateFeeLedger::find() answers it.
    QString find(const QString& number) const;

private:
    QHash<QString, QString> names_;
};

// The ledger file attached to a run's print file for as long as the run lasts, so that the run's rows
// and its late-fee marks go in one transaction. Whatever the run left open on the connection is rolled
// back when it goes, before the file is let go of (a file cannot be detached inside a transaction),
// whether it goes before or after the run's own transaction objects.
class Attached {
public:
    // Throws db::Error when the file cannot be attached.
    Attached(db::Connection& print, const QString& ledgersPath);
    ~Attached();
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

    // Whether the attached file holds the enterprise's ledger.
    bool holds(const QString& number) const;
    // The ledger's name in the attached file, quoted for statements on the print file's connection.
    QString table(const QString& number) const;
    // The file attached to `print` by an Attached, for statements on that connection.
    static File on(db::Connection& print);

private:
    db::Connection& print_;
};

} // namespace lateFeeLedger
