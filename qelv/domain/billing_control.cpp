/*
 * Keeps a year's billing file and an enterprise's row in it present. A missing year file is copied
 * from the template, and a missing row is inserted holding only the enterprise's number. ensureRow
 * checks through hasRow first, so a second call inserts nothing and returns false.
 */
#include "qelv/domain/billing_control.h"

#include "platform/db/connection.h"
#include "platform/files/files.h"
#include "qelv/domain/data_files.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace billingControl {

bool ensureYearFile(const dataFiles::Folder& folder, int year)
{
    const QString target = folder.file(dataFiles::billing(year));
    if (files::exists(target))
        return false;
    files::copy(folder.file(dataFiles::billingTemplate), target);
    return true;
}

QList<int> yearFilesPresent(const dataFiles::Folder& folder)
{
    // At most nine digits, so toInt cannot overflow. The template QELVKZTMP.MDB has no digits and
    // fails the match.
    static const QRegularExpression yearFile(QStringLiteral("^qelvkz([0-9]{1,9})\\.mdb$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QList<int> years;
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = yearFile.match(name);
        if (!match.hasMatch())
            continue;
        const int year = match.captured(1).toInt();
        // The name must equal billing(year) again. qelvkz02025.mdb captures 2025, but
        // billing(2025) is qelvkz2025.mdb, so it is skipped. Names that differ only in case give
        // one year.
        if (dataFiles::billing(year).compare(name, Qt::CaseInsensitive) == 0 && !years.contains(year))
            years << year;
    }
    // entryList gives names in its own order, so the years are sorted into ascending order here.
    std::sort(years.begin(), years.end());
    return years;
}

bool hasRow(db::Connection& billing, const QString& number)
{
    // A missing row makes the scalar Null.
    return !billing.scalar(QStringLiteral("select 1 from KPKZK where DanWeiBianHao = ?"), {number}).isNull();
}

bool ensureRow(db::Connection& billing, const QString& number)
{
    if (hasRow(billing, number))
        return false;
    billing.execute(QStringLiteral("Insert Into kpkzk (DanWeiBianHao) Values (?)"), {number});
    return true;
}

} // namespace billingControl
