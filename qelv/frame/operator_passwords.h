#pragma once
// The operators' passwords in the user table of qelvSetUp.mdb. They are kept as salted slow hashes
// (platform/crypto), never in plain, and match as they always have, without regard to letter case; a
// password that an older file keeps in plain still logs in once and is then replaced by its hash.
#include "platform/db/connection.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace operatorPasswords {

// The column of the user table that keeps the password.
inline const char* const passwordField = "PassWord";

// What the password column keeps for a password the operator typed: its hash, with a fresh salt.
QString stored(const QString& typed);
// Whether a typed password is the one kept: a hash by computing it again, a plain text of an older
// file as the column compares text. Nothing kept (Null) and a damaged hash match no password.
bool matches(const QString& typed, const QVariant& kept);

// What a login came to.
struct Login {
    std::optional<QString> userName; // as the matching row keeps it; none when refused
    // Refused, and the name keeps a password the program cannot check: a hash of far more iterations
    // than it makes (crypto::maxPasswordIterations) or one damaged so that it does not read, which only
    // a file edited or damaged by hand holds. A damaged hash is never taken for a password kept in
    // plain. The operator's password must be set again in 用户管理.
    bool mustBeSetAgain = false;
};

// Logs an operator in: the user name as the first row of that name (without regard to letter case)
// whose password matches keeps it, or nothing when none does. That row's password, when it is kept
// in plain or as a hash of fewer iterations than the program's own, is stored again as a hash of the
// program's count in the same file; should that fail, the login still stands (the failure goes to the
// log) and the next one tries again.
//
// A refusal costs what a refusal of a known name costs, so that the time it takes does not tell which
// names exist: when no hash of the program's count was computed on the way (an unknown name, a
// password kept in plain or with fewer iterations, one that cannot be checked), the hash of a stand-in
// is.
Login logIn(db::Connection& setUp, const QString& userName, const QString& password);

// The text shown for a Login refused with mustBeSetAgain.
QString mustBeSetAgainText(const QString& userName);

} // namespace operatorPasswords
