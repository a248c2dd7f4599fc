#include "qelv/frame/operator_passwords.h"

#include "platform/crypto/password_hash.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"

#include <QStringList>

namespace operatorPasswords {

namespace {

// The login has always matched passwords as the column compares text, SQLite's NOCASE: a hash is made
// of the password with the letters A to Z folded in the same way, so that "Admin" still logs in where
// "admin" was set. Letters beyond A to Z keep their case, as they always did.
QString folded(const QString& typed)
{
    return db::nocaseKey(typed);
}

} // namespace

QString stored(const QString& typed)
{
    return crypto::hashPassword(folded(typed));
}

bool matches(const QString& typed, const QVariant& kept)
{
    if (kept.isNull())
        return false;
    const QString text = kept.toString();
    if (crypto::isPasswordHash(text))
        return crypto::verifyPassword(folded(typed), text);
    return folded(typed) == folded(text);
}

std::optional<QString> logIn(db::Connection& setUp, const QString& userName, const QString& password)
{
    // Every row of the name is tried in turn: two operators may share one user name, each with a
    // password of their own.
    auto rows = setUp.openRecordset(QStringLiteral("Select rowid, UserName, PassWord from [User] Where UserName=?"),
                                    {userName}, db::LockType::ReadOnly);
    for (; !rows->isEOF(); rows->moveNext()) {
        const QVariant kept = rows->value(2);
        if (!matches(password, kept))
            continue;
        const QString name = rows->value(1).toString();
        const QString keptText = kept.toString();
        if (!crypto::isPasswordHash(keptText)) {
            const qint64 row = rows->value(0).toLongLong();
            rows.reset();
            try {
                const QString hash = stored(password);
                // The plain text is overwritten, not merely let go of: SQLite would otherwise leave it in
                // the file's free space.
                setUp.scalar(QStringLiteral("PRAGMA secure_delete = ON"));
                // The file's layout gave the column a hash's width when it was opened (see data_layouts.h).
                // Only while the row still keeps what was read: a password changed meanwhile stays.
                setUp.execute(
                    QStringLiteral("Update [User] Set PassWord=? Where rowid=? And PassWord=? Collate Binary"),
                    {hash, row, keptText});
            } catch (const std::exception&) {
                platform::warnDropped("login: keeping the password's hash in place of its plain text");
            }
        }
        return name;
    }
    return std::nullopt;
}

} // namespace operatorPasswords
