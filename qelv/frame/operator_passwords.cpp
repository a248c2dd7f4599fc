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
    // A damaged hash is still a hash: taken for a plain password, its own text would open it.
    if (crypto::inPasswordHashForm(text))
        return crypto::verifyPassword(folded(typed), text);
    return folded(typed) == folded(text);
}

namespace {

// A hash of the program's own count, for nobody's password: checking a typed password against it costs
// what checking a real one costs, and its answer is never used.
const QString& standIn()
{
    static const QString text =
        QStringLiteral("$pbkdf2-sha256$%1$%2$%3")
            .arg(crypto::passwordIterations)
            .arg(QString::fromLatin1(QByteArray("qelv-login-stand")
                                         .toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals)),
                 QString::fromLatin1(
                     QByteArray(32, '\0').toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals)));
    return text;
}

// Stores the password again as a hash of the program's count, in place of what the row kept (plain
// text or a cheaper hash), only while the row still keeps that.
void storeAgain(db::Connection& setUp, qint64 row, const QString& keptText, const QString& password)
{
    try {
        const QString hash = stored(password);
        // What was kept is overwritten, not merely let go of: SQLite would otherwise leave it in the
        // file's free space.
        setUp.scalar(QStringLiteral("PRAGMA secure_delete = ON"));
        // The file's layout gave the column a hash's width when it was opened (see data_layouts.h).
        // Only while the row still keeps what was read: a password changed meanwhile stays.
        setUp.execute(QStringLiteral("Update [User] Set PassWord=? Where rowid=? And PassWord=? Collate Binary"),
                      {hash, row, keptText});
    } catch (const std::exception&) {
        platform::warnDropped("login: storing the password again as a hash of the program's count");
    }
}

// Whether the program can check a kept password: a plain text of an older file, or a hash that reads
// and whose count it computes. What else begins as a hash does is a hash damaged or edited by hand,
// which opens nothing until the password is set again.
bool checkable(const QString& keptText)
{
    if (!crypto::inPasswordHashForm(keptText))
        return true;
    return crypto::isPasswordHash(keptText) &&
        crypto::passwordHashIterations(keptText) <= crypto::maxPasswordIterations;
}

} // namespace

Login logIn(db::Connection& setUp, const QString& userName, const QString& password)
{
    // Every row of the name is tried in turn: two operators may share one user name, each with a
    // password of their own.
    auto rows = setUp.openRecordset(QStringLiteral("Select rowid, UserName, PassWord from [User] Where UserName=?"),
                                    {userName}, db::LockType::ReadOnly);
    bool fullCost = false; // a hash of at least the program's count was computed
    bool uncheckable = false;
    for (; !rows->isEOF(); rows->moveNext()) {
        const QVariant kept = rows->value(2);
        if (kept.isNull())
            continue;
        const QString keptText = kept.toString();
        if (!checkable(keptText)) {
            uncheckable = true;
            continue;
        }
        const qint64 iterations = crypto::passwordHashIterations(keptText);
        fullCost = fullCost || iterations >= crypto::passwordIterations;
        if (!matches(password, kept))
            continue;
        const QString name = rows->value(1).toString();
        if (iterations < crypto::passwordIterations) {
            const qint64 row = rows->value(0).toLongLong();
            rows.reset();
            storeAgain(setUp, row, keptText, password);
        }
        return {name, false};
    }
    if (!fullCost)
        crypto::verifyPassword(folded(password), standIn());
    return {std::nullopt, uncheckable};
}

QString mustBeSetAgainText(const QString& userName)
{
    return QStringLiteral("操作员“%1”保存的密码无法核对（它不是本程序设置的）。"
                          "请由管理员在“用户管理”中重新设置该操作员的密码。")
        .arg(userName);
}

} // namespace operatorPasswords
