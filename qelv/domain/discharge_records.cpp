/*
 * Reads the first row of a discharge-data table into a Record, and remembers each read in a Cache
 * keyed by the table name folded as SQLite matches it. Record::value searches the names one by
 * one.
 */
#include "qelv/domain/discharge_records.h"

#include "platform/db/connection.h"
#include "platform/db/prepared.h"

namespace dischargeRecords {

QVariant Record::value(const QString& column) const
{
    for (qsizetype at = 0; at < names.size(); ++at)
        if (names.at(at).compare(column, Qt::CaseInsensitive) == 0)
            return found ? values.at(at) : QVariant();
    // This is thrown whether or not the table has a row, so an unknown column name fails on an
    // empty table too.
    throw db::Error(QStringLiteral("找不到字段“%1”。").arg(column));
}

Record read(db::Connection& discharge, const QString& table)
{
    db::PreparedStatement q(discharge, QStringLiteral("Select * from %1").arg(db::quoteIdentifier(table)));
    Record r;
    // Only the first row counts. Stepped first: the columns are then those of the table as it is now.
    r.found = q.first();
    const int columns = q.columnCount();
    r.names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        r.names << q.columnName(c);
    // Without a row, values stays empty and value() answers Null for every known column.
    if (r.found) {
        r.values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            r.values << q.value(c);
    }
    return r;
}

Cache::Cache(db::Connection& discharge)
    : discharge_(discharge)
{
}

const Record& Cache::of(const QString& table)
{
    // Names differing only in A–Z case share one entry, as they name one table in the file.
    const QString key = db::nocaseKey(table);
    auto it = records_.find(key);
    if (it == records_.end())
        it = records_.insert(key, read(discharge_, table));
    return *it;
}

} // namespace dischargeRecords
