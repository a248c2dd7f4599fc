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
                // the file's free space (the widened table's old pages among it).
                setUp.scalar(QStringLiteral("PRAGMA secure_delete = ON"));
                db::inTransaction(setUp, [&] {
                    widenPasswordColumn(setUp);
                    // Only while the row still keeps what was read: a password changed meanwhile stays.
                    setUp.execute(
                        QStringLiteral("Update [User] Set PassWord=? Where rowid=? And PassWord=? Collate Binary"),
                        {hash, row, keptText});
                });
            } catch (const std::exception&) {
                platform::warnDropped("login: keeping the password's hash in place of its plain text");
            }
        }
        return name;
    }
    return std::nullopt;
}

} // namespace operatorPasswords
