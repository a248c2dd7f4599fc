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

const char* const table = "User";

// The width a hash needs, with room for longer salts or counts later (Jet's longest text).
constexpr int passwordWidth = 255;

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

void widenPasswordColumn(db::Connection& setUp)
{
    const QString name = setUp.tableSpelling(QString::fromLatin1(table));
    QList<db::ColumnDef> columns = setUp.columns(name);
    bool narrow = false;
    for (db::ColumnDef& c : columns) {
        if (c.name.compare(QLatin1String(passwordField), Qt::CaseInsensitive) == 0 && c.type == db::ColumnType::Text &&
            c.size > 0 && c.size < passwordWidth) {
            c.size = passwordWidth;
            narrow = true;
        }
    }
    if (!narrow)
        return;
    // SQLite cannot change a column's type: the table is made again beside the old one and takes its
    // place, all in one transaction. The rows keep their row ids, which give the table its order.
    QStringList names;
    for (const db::ColumnDef& c : columns)
        names << db::quoteIdentifier(c.name);
    const QString list = names.join(QStringLiteral(", "));
    const QString widened = name + QStringLiteral("_widened");
    db::inTransaction(setUp, [&] {
        setUp.createTable(widened, columns);
        setUp.execute(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3")
                          .arg(db::quoteIdentifier(widened), list, db::quoteIdentifier(name)));
        setUp.dropTable(name);
        setUp.execute(
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(db::quoteIdentifier(widened), db::quoteIdentifier(name)));
    });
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
        // file's free space (the widened table's old pages among it).
        setUp.scalar(QStringLiteral("PRAGMA secure_delete = ON"));
        db::inTransaction(setUp, [&] {
            widenPasswordColumn(setUp);
            // Only while the row still keeps what was read: a password changed meanwhile stays.
            setUp.execute(QStringLiteral("Update [User] Set PassWord=? Where rowid=? And PassWord=? Collate Binary"),
                          {hash, row, keptText});
        });
    } catch (const std::exception&) {
        platform::warnDropped("login: storing the password again as a hash of the program's count");
    }
}

} // namespace

Login logIn(db::Connection& setUp, const QString& userName, const QString& password)
{
    // Every row of the name is tried in turn: two operators may share one user name, each with a
    // password of their own.
    auto rows = setUp.openRecordset(QStringLiteral("Select rowid, UserName, PassWord from [User] Where UserName=?"),
                                    {userName}, db::LockType::ReadOnly);
    bool fullCost = false; // a hash of at least the program's count was computed
    bool tooCostly = false;
    for (; !rows->isEOF(); rows->moveNext()) {
        const QVariant kept = rows->value(2);
        if (kept.isNull())
            continue;
        const QString keptText = kept.toString();
        const qint64 iterations = crypto::passwordHashIterations(keptText);
        if (iterations > crypto::maxPasswordIterations) {
            tooCostly = true;
            continue;
        }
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
    if (tooCostly)
        return {std::nullopt, true};
    if (!fullCost)
        crypto::verifyPassword(folded(password), standIn());
    return {};
}

QString mustBeSetAgainText(const QString& userName)
{
    return QStringLiteral("操作员“%1”保存的密码无法核对（它不是本程序设置的）。"
                          "请由管理员在“用户管理”中重新设置该操作员的密码。")
        .arg(userName);
}

} // namespace operatorPasswords
