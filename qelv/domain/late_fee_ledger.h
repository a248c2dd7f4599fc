#pragma once
// The late-fee ledger of an enterprise: the table ZNJ<number> of the ledger file, one row per invoice
// printed while late fees are on. The file treats table names without regard to case, so a ledger is
// found that way too: ZNJ0a1 is the ledger of enterprise 0A1.
//
// The late-fee marks (ZNJYiShou) of a ledger's rows are set here, by charge(), and set back here, by
// setBack(): every path that changes them (a run, the next run of its month, a voiding) goes through
// these two.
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
// name as statements on `ledgers` name it (quoted, and qualified where the file is attached). Throws
// db::Error (a missing ledger, an unreadable file) and convert::Error (a fee amount or a date that is
// none).
QList<lateFee::LedgerRow> rows(db::Connection& ledgers, const QString& table);

// A stored amount as the ledger and the lists keep it: Null is none, currency as it is, a number
// converted. Throws convert::Error for a text that is no number.
std::optional<convert::Currency> storedAmount(const QVariant& value);

// The late fee the enterprise's new document carries, by lateFee::compute over the rows of its ledger
// (found on `ledgers` by its name, the late-fee file being attached there for a run), with the late
// payments it charges marked charged, in whatever transaction `ledgers` holds. With late fees off the
// ledger is not even read. Throws as rows() and lateFee::compute do.
struct Charged {
    convert::Currency fee; // four decimal places
    QList<InvoiceRow> rows; // the late payments it marked charged
};
Charged charge(db::Connection& ledgers, const QString& enterprise, const QDate& invoiceDate, const LateFeeTerms& terms);

// Sets back the marks of the rows `rows` pick (as invoiceRowCondition does), so that the next document
// of the enterprise charges their late payments again. A row no longer marked, or no longer there, is
// passed over. Returns the rows set back.
int setBack(db::Connection& ledgers, const QString& table, const QList<InvoiceRow>& rows);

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
    explicit Names(db::Connection& ledgers);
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

private:
    db::Connection& print_;
};

} // namespace lateFeeLedger
