/*
 * Makes and checks stored password hashes of the form "$pbkdf2-sha256$<count>$<salt>$<hash>".
 * hashPassword draws a random 16-byte salt, derive runs PBKDF2-HMAC-SHA256 over the password's
 * UTF-8 bytes to 32 bytes, and both are joined in unpadded base64. parse takes a stored text back
 * apart, and isPasswordHash, passwordHashIterations and verifyPassword all read through it. Every
 * derive call adds to two process-wide counters that workDone reports.
 */
#include "platform/crypto/password_hash.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <limits>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace crypto {

namespace {

const char* const scheme = "pbkdf2-sha256";
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;

const auto base64Options = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

struct Parsed {
    qint64 iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// The parts of a stored hash; false when the text is not one.
bool parse(const QString& stored, Parsed& out)
{
    // The leading '$' makes an empty first part, so a hash splits into exactly five: "", scheme,
    // count, salt, hash. Base64 holds no '$', so a valid salt or hash never adds a part.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != QLatin1String(scheme))
        return false;
    const QString& count = parts[2];
    // A leading zero is refused so that each count has a single spelling; "0" itself is refused
    // with it.
    if (count.isEmpty() || count.startsWith(QLatin1Char('0')))
        return false;
    for (QChar c : count)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Any count is a hash's, however large: a file edited by hand to an absurd count still holds a hash,
    // which is refused as such, never taken for a password kept in plain.
    out.iterations = count.size() > 18 ? std::numeric_limits<qint64>::max() : count.toLongLong();
    const auto decode = [](const QString& text, QByteArray& bytes) {
        if (text.isEmpty())
            return false;
        const auto result = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // Only the canonical spelling: a text that merely decodes to the same bytes is another text.
        if (!result || result.decoded.toBase64(base64Options) != text.toLatin1())
            return false;
        bytes = result.decoded;
        return true;
    };
    // The salt may be any non-empty length, but the hash must be exactly 32 bytes, which
    // verifyPassword relies on when it compares 32 bytes.
    return decode(parts[3], out.salt) && decode(parts[4], out.hash) && out.hash.size() == hashBytes;
}

std::atomic<qint64> hashesDone{0};
std::atomic<qint64> iterationsDone{0};

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    // Relaxed order is enough: the counters are only tallies and order no other data.
    hashesDone.fetch_add(1, std::memory_order_relaxed);
    iterationsDone.fetch_add(iterations, std::memory_order_relaxed);
    const QByteArray bytes = password.toUtf8();
    QByteArray out(hashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), hashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw Error(QStringLiteral("无法计算密码的散列值。"));
    return out;
}

} // namespace

QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(saltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), saltBytes) != 1)
        throw Error(QStringLiteral("无法取得随机数，密码没有保存。"));
    const QByteArray hash = derive(password, salt, iterations);
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(QLatin1String(scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64(base64Options)), QString::fromLatin1(hash.toBase64(base64Options)));
}

bool isPasswordHash(const QString& stored)
{
    Parsed p;
    return parse(stored, p);
}

bool inPasswordHashForm(const QString& stored)
{
    return stored.startsWith(QStringLiteral("$%1$").arg(QLatin1String(scheme)));
}

qint64 passwordHashIterations(const QString& stored)
{
    Parsed p;
    return parse(stored, p) ? p.iterations : 0;
}

Work workDone()
{
    return {hashesDone.load(std::memory_order_relaxed), iterationsDone.load(std::memory_order_relaxed)};
}

bool verifyPassword(const QString& password, const QString& stored)
{
    Parsed p;
    // The limit is checked before deriving, so the cast to int below always fits (at most
    // 6,000,000).
    if (!parse(stored, p) || p.iterations > maxPasswordIterations)
        return false;
    const QByteArray computed = derive(password, p.salt, int(p.iterations));
    // CRYPTO_memcmp takes the same time wherever the bytes differ; both buffers hold 32 bytes
    // here.
    return CRYPTO_memcmp(computed.constData(), p.hash.constData(), hashBytes) == 0;
}

} // namespace crypto
