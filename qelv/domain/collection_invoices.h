#pragma once
// The invoices the month's collection documents were made from, as the billing row held each when its
// document was made: number, amount, invoice date and paid flag. They are kept in table WTFP of the
// month's collection print file, one row per document of WTDW (told by the enterprise and the invoice
// number it carries), written in the same transaction as the documents. A print compares each with the
// billing row as it stands then, and prints and marks only the documents whose invoice is still the
// same: the bank never gets a document for an invoice voided, paid, renumbered or printed again since.
//
// WTDW's columns are the layout's, and the layout designer rebuilds the file from them; this table is
// the program's own, part of the print file's layout (see data_layouts.h): a file of an earlier version
// gets it empty when it is opened, and its documents then have no row here and are not printed.
#include "platform/convert/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace collectionInvoices {

struct Invoice {
    QString enterprise; // DanWeiBianHao
    QString number; // M<m>P: empty for an empty or Null one
    convert::Currency amount; // M<m>M: 0 for Null
    QDate date; // M<m>DATE: null when there is none
    bool paid = false; // M<m>MD set
};

inline const char* const table = "WTFP";

// One row.
void write(db::Connection& print, const Invoice& invoice);
// Every row, in the order written; none when the file lacks the table.
QList<Invoice> read(db::Connection& print);

// The enterprise's invoice of the month as its billing row in KPKZK holds it now: the enterprise's first
// row, as the collection window lists it. None without a billing row. Throws db::Error when the file
// lacks a column of the month.
std::optional<Invoice> billed(db::Connection& billing, const QString& enterprise, int month);

// What has become of the invoice since `madeFrom` was read, in the operator's words ("发票 123 已经到账");
// empty while the billing row holds it as it was: the same number, amount, invoice date and paid flag.
QString change(const Invoice& madeFrom, const std::optional<Invoice>& now);

} // namespace collectionInvoices
