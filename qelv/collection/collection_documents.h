#pragma once
// Generating the operating month's collection documents: for every listed invoice (or every ticked one)
// the bank's PM22 program gives the password, and the document goes as one row into WTDW of the month's
// collection print file.
//
// Everything a request needs is read and checked first: a value that does not fit the request record, a
// print file whose WTDW lacks a column, a pm22.exe missing or one that cannot be run stop the run there.
// Then PM22 is asked once per enterprise, and only then are the month's documents replaced, in one
// transaction with the invoices they are made from (collection_invoices.h): a run that stops, or is
// killed, on the way leaves the month's earlier documents whole. An enterprise that gets no password
// (PM22 failed or gave none, or gave one the document cannot carry: with a control character in it, or
// longer than the document's password column) gets no document and is named when the run ends, and so
// is one that is no longer in the register or the year's billing file, and one whose invoice the
// billing row no longer holds as listed, unpaid (voided, renumbered, paid or printed again since).
#include "qelv/domain/session.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace collection {

// One row of the collection window's list, as it shows it.
struct ListedInvoice {
    QString enterprise; // DanWeiBianHao
    QString name; // DanWeiQuangCheng
    QString invoiceNumber; // M<m>P
    QString amount; // M<m>M as plain text
    bool ticked = false;
};

// What the run takes of its session.
struct RunState {
    QDate workMonth;
    QDate invoiceDate;
    QString payeeName, payeeAccount, payeeBank, collectionId;
    static RunState of(const Session& session);
};

// An enterprise of the run that got no document, and why.
struct Missed {
    int row = 0; // in the list, from 0
    QString enterprise;
    QString name;
    QString reason;
};

struct RunResult {
    bool completed = false; // false: the list was empty, and nothing was done
    int handled = 0; // the rows taken (every row, or the ticked ones)
    int documents = 0; // the WTDW rows written
    QList<Missed> missed;
};

// "共生成 <n> 张委托单！", followed by the enterprises that got no document.
QString closingMessage(const RunResult& result);

struct RunCallbacks {
    // Before each handled row: its position in the list (from 1), the list's length and the running
    // number of handled rows.
    std::function<void(int position, int count, int running)> progress;
    // After PM22 has ended, before its answer is read: the window waits for its timer's next tick.
    std::function<void()> afterProgram;
    // A document was written for the list's row (from 0) with this password; told once the documents
    // stand.
    std::function<void(int row, const QString& password)> password;
};

class DocumentGenerator {
public:
    DocumentGenerator(RunState state, RunCallbacks callbacks);

    // Runs over the list (every row, or only the ticked ones). An empty list does nothing at all. A run
    // that cannot begin or stops on the way throws (pm22::Error while another exchange of this copy
    // waits for PM22, without pm22.exe or with one that cannot be run; files::WorkBusy while another
    // copy's run holds the exchange files past the wait; the reason a request cannot be written, a print
    // file that cannot take the documents, what the files throw), and the month's documents stay as
    // they were. The run holds the exchange files from its first read to its last write.
    RunResult run(const QList<ListedInvoice>& list, bool onlyTicked);

private:
    RunState state_;
    RunCallbacks callbacks_;
};

} // namespace collection
