#pragma once
// The month's invoices already printed among the enterprises a generation run would take. A printed
// invoice went out to its enterprise under its number, and the late payments it charged stay marked
// charged for it: generated again, the enterprise's new invoice would leave those late fees off, and
// printing that one would replace the printed invoice, so that no valid invoice carried them. Such an
// enterprise is therefore not generated again until its invoice is voided (作废), after which the next
// run charges its late payments again.
#include "platform/error/error.h"
#include "qelv/invoicing/invoice_generator.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace invoicing {

// An invoice of the month as the billing row records it.
struct PrintedInvoice {
    QString enterprise; // as the list spells it
    QString number; // M<m>P
    bool paid = false; // M<m>MD
};

// The enterprises of the list a run takes (every row, or with `selectedOnly` the ticked ones) whose
// billing row of the year records an invoice number in `month`, in list order. Enterprise numbers
// match as the billing file compares them; one read of the file, however long the list.
QList<PrintedInvoice> printedInvoices(db::Connection& billing, int month, const QList<ListedEnterprise>& list,
                                      bool selectedOnly);

// The list without the rows of those enterprises.
QList<ListedEnterprise> without(const QList<ListedEnterprise>& list, const QList<PrintedInvoice>& printed);

// A run refused because it would generate printed invoices again; nothing was changed.
class RegenerationRefused : public platform::Error {
public:
    using platform::Error::Error;
};

// Why those invoices are not generated again, naming them.
QString regenerationRefusal(const QList<PrintedInvoice>& printed);
// The question before a run that leaves them out and generates the `others` enterprises it takes.
QString regenerationQuestion(const QList<PrintedInvoice>& printed, int others);

// A long list as a message shows it: its first ten entries, then "……".
QStringList firstTen(const QStringList& entries);

} // namespace invoicing
