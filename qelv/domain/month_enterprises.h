#pragma once
// The enterprises that a run window of the operating month lists (invoices, notices, collection
// documents): the register's rows matched to the year's billing rows by number as the files compare
// numbers (SQLite's NOCASE: A to Z as a to z, every other character as it is). So "a01" of the billing
// file is the register's "A01", while "Ａ01" and "ａ01" are two enterprises, and every window lists the
// same enterprises for the same month.
//
// An enterprise is the first register row of its number, as a search from the top finds it, and is
// listed once, with the first of its billing rows that the window's condition keeps; a billing row
// whose number the register lacks is left out.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {
class Connection;
}

namespace monthEnterprises {

struct Enterprise {
    QString number; // DanWeiBianHao as the register spells it
    QString name; // DanWeiQuangCheng
    QVariantList billed; // the billing row's columns that the query asks for, in its order
};

struct Query {
    QString registerCondition = {}; // over dw; empty for every row
    QStringList billingColumns = {}; // columns of KPKZK, as SQL names them (quoted where they need it)
    QString billingCondition = {}; // over KPKZK, with a `?` for each of billingValues
    QVariantList billingValues = {};
};

enum class Order {
    Billing, // as the billing file gives its rows
    Number, // by number, as the column sorts
};

// The table of qelvdw.mdb that records a renumbering (or a deletion of an enterprise's data) decided
// in the register and not yet made in every billing file.
inline const char* const unfinishedRenumberings = "XGDWWBH";

// The register and the billing file are read as of one moment: the register first, held while the
// billing file is read, so that a renumbering by another copy, which commits the register before the
// billing files, is seen in both files or in neither; while one is recorded as decided and not yet
// made in the billing files, the list waits for it as for a file another program holds (a few
// seconds), and then throws db::Error saying so. Without that an enterprise renumbered meanwhile
// would be in neither list and left out without a word.
// Throws db::Error (a condition the file refuses among others).
QList<Enterprise> list(db::Connection& enterprises, db::Connection& billing, const Query& query, Order order);

} // namespace monthEnterprises
