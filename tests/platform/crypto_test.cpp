// Passwords kept as hashes: the scheme is PBKDF2-HMAC-SHA256 as published (so a hash can be checked by
// any other implementation), each hash has its own salt, and a text that is not exactly a hash is
// never taken for one.
#include "platform/crypto/password_hash.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

namespace {

// PBKDF2-HMAC-SHA256 test vectors of RFC 7914, section 11 (the first 32 bytes of each), in the stored
// form: password, iterations, salt "salt" or "NaCl" in base64.
struct Vector {
    const char* password;
    const char* stored;
};
const Vector vectors[] = {
    {"passwd", "$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw"},
    {"Password", "$pbkdf2-sha256$80000$TmFDbA$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y"},
};

} // namespace

TEST(PasswordHash, MatchesThePublishedVectorsAndNothingElse)
{
    for (const Vector& v : vectors) {
        const QString stored = QString::fromLatin1(v.stored);
        SCOPED_TRACE(v.stored);
        EXPECT_TRUE(crypto::isPasswordHash(stored));
        EXPECT_TRUE(crypto::verifyPassword(QString::fromLatin1(v.password), stored));
        const QString password = QString::fromLatin1(v.password);
        for (const QString& other : {password.toUpper(), password + QLatin1Char(' '), password.chopped(1), QString()})
            EXPECT_FALSE(crypto::verifyPassword(other, stored)) << other.toStdString();
    }
    // The count is the stored one: the first vector's hash with another count is another hash.
    EXPECT_FALSE(
        crypto::verifyPassword(QStringLiteral("passwd"),
                               QStringLiteral("$pbkdf2-sha256$2$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw")));
}

TEST(PasswordHash, EachHashHasItsOwnSaltAndHoldsNoPassword)
{
    const QString password = QStringLiteral("密码Secret1");
    const QString first = crypto::hashPassword(password);
    const QString second = crypto::hashPassword(password);
    EXPECT_NE(first, second);
    for (const QString& stored : {first, second}) {
        EXPECT_TRUE(crypto::isPasswordHash(stored)) << stored.toStdString();
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$pbkdf2-sha256$%1$").arg(crypto::passwordIterations)));
        EXPECT_FALSE(stored.contains(QStringLiteral("Secret"), Qt::CaseInsensitive));
        EXPECT_LE(stored.size(), 255) << "fits the password column";
        EXPECT_TRUE(crypto::verifyPassword(password, stored));
        EXPECT_FALSE(crypto::verifyPassword(QStringLiteral("密码secret1"), stored));
    }
    EXPECT_TRUE(crypto::verifyPassword(QString(), crypto::hashPassword(QString())));
}

// Texts an older file may keep as a plain password, and damaged hashes: none is a hash, none matches
// anything, and none makes the check fail.
TEST(PasswordHash, TextsThatAreNotExactlyAHashAreNone)
{
    const char* const hash = "VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw";
    const QStringList texts = {
        QString(),
        QStringLiteral("admin"),
        QStringLiteral("$pbkdf2-sha256$1$c2FsdA"),
        QStringLiteral("pbkdf2-sha256$1$c2FsdA$%1").arg(QLatin1String(hash)), // no leading $
        QStringLiteral("$pbkdf2-sha1$1$c2FsdA$%1").arg(QLatin1String(hash)),
        QStringLiteral("$pbkdf2-sha256$0$c2FsdA$%1").arg(QLatin1String(hash)),
        QStringLiteral("$pbkdf2-sha256$01$c2FsdA$%1").arg(QLatin1String(hash)),
        QStringLiteral("$pbkdf2-sha256$-1$c2FsdA$%1").arg(QLatin1String(hash)),
        QStringLiteral("$pbkdf2-sha256$1$$%1").arg(QLatin1String(hash)), // no salt
        QStringLiteral("$pbkdf2-sha256$1$c2FsdA==$%1").arg(QLatin1String(hash)), // padded: not our spelling
        QStringLiteral("$pbkdf2-sha256$1$c2Fs*A$%1").arg(QLatin1String(hash)),
        QStringLiteral("$pbkdf2-sha256$1$c2FsdA$%1").arg(QLatin1String(hash).chopped(4)), // short hash
        QStringLiteral("$pbkdf2-sha256$1$c2FsdA$%1$").arg(QLatin1String(hash)),
        QStringLiteral("$PBKDF2-SHA256$1$c2FsdA$%1").arg(QLatin1String(hash)),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(crypto::isPasswordHash(text));
        EXPECT_FALSE(crypto::verifyPassword(QStringLiteral("passwd"), text));
        EXPECT_FALSE(crypto::verifyPassword(text, text));
    }
}

// Whether a text is in the hash form goes by its beginning alone: a damaged hash is still one, never a
// plain password, while a text that merely resembles a hash may be a password of an older file.
TEST(PasswordHash, ATextBegunAsAHashIsInTheHashFormWhetherOrNotItReads)
{
    struct Case {
        const char* text;
        bool inForm;
    };
    const Case cases[] = {
        {"$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw", true},
        {"$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrL", true}, // last character lost
        {"$pbkdf2-sha256$1$$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw", true}, // no salt
        {"$pbkdf2-sha256$1$c2FsdA", true}, // no hash
        {"$pbkdf2-sha256$x$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw", true}, // count not a number
        {"$pbkdf2-sha256$", true},
        {"$pbkdf2-sha256", false},
        {"pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw", false},
        {"$PBKDF2-SHA256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw", false},
        {"$pbkdf2-sha1$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw", false},
        {" $pbkdf2-sha256$1$c2FsdA", false},
        {"admin", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crypto::inPasswordHashForm(QString::fromLatin1(c.text)), c.inForm) << c.text;
    EXPECT_TRUE(crypto::inPasswordHashForm(crypto::hashPassword(QStringLiteral("pw"), 1)));
}

// A count far above the program's own (a file edited by hand) is still a hash, never a plain password
// that the text itself would open, and it is refused without being computed: checking it would take
// minutes. A count up to the limit is checked as stored.
TEST(PasswordHash, ACountFarAboveTheProgramsIsRefusedWithoutComputingIt)
{
    const char* const hash = "VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw";
    struct Case {
        const char* count;
        qint64 iterations;
    };
    const Case cases[] = {
        {"1000000000", 1000000000},
        {"1234567890", 1234567890},
        {"6000001", 6000001},
        {"123456789012345678901234567890", std::numeric_limits<qint64>::max()},
    };
    for (const Case& c : cases) {
        const QString stored =
            QStringLiteral("$pbkdf2-sha256$%1$c2FsdA$%2").arg(QLatin1String(c.count), QLatin1String(hash));
        SCOPED_TRACE(stored.toStdString());
        EXPECT_TRUE(crypto::isPasswordHash(stored));
        EXPECT_EQ(crypto::passwordHashIterations(stored), c.iterations);
        const crypto::Work before = crypto::workDone();
        EXPECT_FALSE(crypto::verifyPassword(QStringLiteral("passwd"), stored));
        EXPECT_FALSE(crypto::verifyPassword(stored, stored));
        EXPECT_EQ(crypto::workDone().hashes, before.hashes);
    }
    EXPECT_EQ(crypto::passwordHashIterations(QStringLiteral("admin")), 0);

    // Counted as computed: the first published vector, at its count of one.
    const crypto::Work before = crypto::workDone();
    EXPECT_TRUE(crypto::verifyPassword(QStringLiteral("passwd"),
                                       QStringLiteral("$pbkdf2-sha256$1$c2FsdA$%1").arg(QLatin1String(hash))));
    EXPECT_EQ(crypto::workDone().hashes - before.hashes, 1);
    EXPECT_EQ(crypto::workDone().iterations - before.iterations, 1);
    const QString cheaper = crypto::hashPassword(QStringLiteral("pw"), 1000);
    EXPECT_EQ(crypto::passwordHashIterations(cheaper), 1000);
    EXPECT_TRUE(crypto::verifyPassword(QStringLiteral("pw"), cheaper));
}
