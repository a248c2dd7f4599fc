#pragma once
// Renumbering an enterprise, or deleting its data, throughout the data folder: the register and the
// assignments of qelvdw.mdb, its billing row in the billing file of every year present and its
// late-fee ledger, which holds the invoices of all years and which document charges each late payment
// (see lateFeeCharges). The month files' documents keep the old number.
//
// A county keeps a billing file a year, more than SQLite attaches to one connection, so the files
// cannot change in one transaction. The change goes in steps that a crash can stop anywhere without
// leaving the numbers mixed once the program has started again:
// 1. every year's billing file is changed in a transaction of its own, held open (its write lock kept) while nothing is committed yet;
// 2. the register, the assignments and the ledger change in one transaction with a record of the
//    unfinished change (table XGDWWBH of qelvdw.mdb: what, the numbers, the years); this commit
//    decides: before it nothing has changed, after it the change is completed;
// 3. the billing files are committed one by one, then the record is deleted.
// A record left by a program that stopped between 2 and 3 is completed by completeUnfinished(), which
// the program runs when it starts and the renumbering window when it opens, before either reads the
// files: each billing file's step is repeated (it changes only rows that
// still carry the number it replaces, so a file done already stays as it is), then the record goes.
#include "platform/error/error.h"

#include <QString>

namespace db {
class Connection;
}

namespace enterpriseRenumbering {

// A renumbering refused before anything changed.
class Refused : public platform::Refusal {
public:
    using platform::Refusal::Refusal;
};

// A change decided and made in the register, the assignments and the ledger, and not yet in every
// billing file: it stays recorded and is completed at the next attempt.
class Unfinished : public platform::Error {
public:
    using platform::Error::Error;
};

// Gives the enterprise `oldNumber` the number `newNumber` in the register and its assignments
// (through `enterprises`, a connection to qelvdw.mdb), in every year's billing file of the data folder
// and in the ledger file. A number equal to the old one changes nothing; one that differs only in
// letter case is the same number to the files: the rows take the new spelling, the ledger stays.
// Refused: an empty number, one that another enterprise's register row, a billing row of any year
// or a ledger carries, or one under which a discharge table of the enterprise would have the name of
// another enterprise's. An enterprise without a ledger is renumbered without one. Any other failure
// before the deciding commit leaves every file as it was; after it, the change is completed at once or,
// failing that, at the next start, and Unfinished says so.
void renumber(db::Connection& enterprises, const QString& oldNumber, const QString& newNumber);

// Deletes the enterprise's billing rows of every year, its assignments and its ledger (when it has
// one), in the same steps. The register row stays: the register window removes enterprises.
void removeData(db::Connection& enterprises, const QString& number);

// Completes the changes that a program stopped after their deciding commit left unfinished, oldest
// first, through `enterprises`, a connection to qelvdw.mdb. Throws Unfinished, naming the change and
// the cause, when one cannot be completed now; it stays recorded for the next attempt.
void completeUnfinished(db::Connection& enterprises);
// The same on the data folder's qelvdw.mdb, when there is one: what the program does as it starts.
void completeUnfinished();

} // namespace enterpriseRenumbering
