#pragma once
// Passwords kept as salted, deliberately slow hashes (PBKDF2-HMAC-SHA256, OpenSSL's libcrypto), so that
// a copy of a data file gives nobody the passwords in it. The stored text says how it was made:
//
//     $pbkdf2-sha256$<iterations>$<salt>$<hash>
//
// salt and hash in base64 without padding, the hash of the password's UTF-8 bytes. A text not of that
// form is no hash (a password kept in plain by an older file).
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

// A new hash of the password, with a fresh random salt: two hashes of one password differ.
QString hashPassword(const QString& password);
// Whether the text is a hash as hashPassword makes (any iteration count and salt length).
bool isPasswordHash(const QString& stored);
// Whether the password is the one the hash was made from; false for a text that is no hash.
bool verifyPassword(const QString& password, const QString& stored);

} // namespace crypto
