#pragma once
// Passwords kept as salted, deliberately slow hashes (PBKDF2-HMAC-SHA256, OpenSSL's libcrypto), so that
// a copy of a data file gives nobody the passwords in it. The stored text says how it was made:
//
//     $pbkdf2-sha256$<iterations>$<salt>$<hash>
//
// salt and hash in base64 without padding, the hash of the password's UTF-8 bytes. A text that begins
// as that form does is a hash, whether or not the rest reads: one that does not read was damaged and
// opens nothing. Only a text not so begun may be a password kept in plain by an older file.
#include "platform/error/error.h"

#include <QString>

namespace crypto {

// The system's random source or the hash could not be had.
class Error : public platform::Error {
public:
    using platform::Error::Error;
};

// The iterations of a new hash: enough to make each guess cost a noticeable fraction of a second.
inline constexpr int passwordIterations = 600000;
// The most iterations a stored hash is checked with. A count far above the program's own comes from a
// file edited by hand, not from this program, and would hold whoever checks it for minutes (10^9): such
// a hash is never computed.
inline constexpr int maxPasswordIterations = 10 * passwordIterations;

// A new hash of the password, with a fresh random salt: two hashes of one password differ. Another
// count than the program's own is for hashes made as an older version made them.
QString hashPassword(const QString& password, int iterations = passwordIterations);
// Whether the text is a hash as hashPassword makes (any iteration count and salt length).
bool isPasswordHash(const QString& stored);
// Whether the text begins as every hash of hashPassword does ("$pbkdf2-sha256$", in that letter case):
// a hash, readable or not, never a password kept in plain. Such a text that isPasswordHash refuses is
// a damaged hash.
bool inPasswordHashForm(const QString& stored);
// The iteration count of a hash, or 0 for a text that is no hash. A count too large for the type reads
// as the type's largest.
qint64 passwordHashIterations(const QString& stored);
// Whether the password is the one the hash was made from; false for a text that is no hash, and false,
// without computing anything, for a hash of more than maxPasswordIterations iterations.
bool verifyPassword(const QString& password, const QString& stored);

// The slow hashes computed in this process so far, and their iterations added up: what a login costs,
// counted rather than timed, so that two ways through it can be compared on any machine.
struct Work {
    qint64 hashes = 0;
    qint64 iterations = 0;
};
Work workDone();

} // namespace crypto
