#pragma once
// Rebuilding a month's print file and its template from a layout (the invoice and the collection print
// files): the new tables are made in a transient copy of the empty database, and only once it is
// complete does it replace the month's file, which is then copied over the template. A failure on the
// way leaves the month's file and the template as they were.
#include "platform/error/error.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
struct ColumnDef;
} // namespace db

namespace printFiles {

// A rebuild that failed on the way: the month's file and the template are as they were. The description
// says why, then that the structure was not made.
class NotRebuilt : public platform::Error {
public:
    using platform::Error::Error;
};

// Asks the operator a Yes/No question; true for Yes.
using Confirm = std::function<bool(const QString& question)>;

struct Rebuild {
    QString blank; // the empty database the new file starts as
    QString month; // the operating month's print file
    QString templ; // the template later months' files are copied from
    QString transient; // where the new file is built
    QString kept; // where the month's old file waits while the template is replaced
    QStringList documentTables; // rows in any of these mean generated documents
    QString replaceQuestion; // asked before generated documents are thrown away
    std::function<void(db::Connection& fresh)> makeTables; // in one transaction, on the new file
    // Throws the month's generated documents away, with what they alone charged, before the new file
    // takes the month's place; none for documents that charge nothing.
    std::function<void()> throwAway;
};

// Runs the rebuild. False when the month's file holds documents and `confirm` says No: then nothing
// has changed. Throws on failure (the empty database missing, a table refused, a file in use, the
// month's file or the template of a newer layout, refused before anything is asked), after taking the
// transient file away and putting the month's file back.
bool rebuild(const Rebuild& r, const Confirm& confirm);

// A text column of the print tables, `size` characters wide.
db::ColumnDef textColumn(const QString& name, int size);

} // namespace printFiles
