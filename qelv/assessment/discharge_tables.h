#pragma once
// The discharge-data tables: one per assignment of a pollutant and an outlet to an enterprise, named
// WRW<enterprise><pollutant><outlet>, with a currency column for each variable of the pollutant's
// formula, the three fee columns and the yes/no of a fee item of its own, holding one row of zeros.
// The discharge template holds one for every assignment; the month files are copies of it.
#include "platform/db/schema.h"
#include "platform/error/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

namespace discharge {

class BuildError : public platform::Error {
public:
    using platform::Error::Error;
};

// Two assignments whose tables would have one name.
class SharedTable : public platform::Refusal {
public:
    using platform::Refusal::Refusal;
};

struct Assignment {
    QString enterprise; // DanWeiBianHao
    QString pollutant; // WuRanWuBianHao
    QString outlet; // PaiWuKou as its decimal text
};

// An assignment from the fields of its row, as the build reads them.
Assignment assignmentOf(const QVariant& enterprise, const QVariant& pollutant, const QVariant& outlet);
// "WRW" followed by the three numbers as they are, nothing padded or escaped.
QString tableName(const Assignment& assignment);
// Refuses an assignment whose table would have the name of another assignment's of the enterprise
// file (any row but `ownId`, which is null for a row not yet written) as SQLite matches table names:
// the numbers run together, so enterprise 1 with pollutant 12 at outlet 1 and enterprise 11 with
// pollutant 2 at outlet 1 would both be WRW1121. Throws SharedTable naming both. The same enterprise,
// pollutant and outlet once more is let be, as before: that is how another outlet is added.
void refuseSharedTable(db::Connection& enterprises, const Assignment& assignment, const QVariant& ownId);
// The same for every assignment of the enterprise `number` once it is renumbered to `newNumber`: refuses
// the number when one of its tables would then have the name of another enterprise's.
void refuseSharedTables(db::Connection& enterprises, const QString& number, const QString& newNumber);
// The variable columns in the formula's order, then 收费金额, 加倍收费, 提高收费, 是否单独列为收费项目.
QList<db::ColumnDef> columns(const QStringList& variables);

// Makes one table with its row of zeros and False in an open file. Throws db::Error when the file
// refuses it (a name taken, a variable twice).
void createTable(db::Connection& file, const QString& name, const QStringList& variables);
// Makes the assignment's table in an open file when the file has none of that name (names matched
// without regard to case), reading the pollutant's formula through `pollutants`. True when it made it.
bool ensureTable(db::Connection& file, db::Connection& pollutants, const Assignment& assignment);

// Builds the discharge template from the register and the assignments of the enterprise file (both
// in their stored order) and the formulas of the pollutant file: into a transient file in one
// transaction, which replaces the template only once complete; then ModifyDataGS is "0". A build
// that stops throws BuildError naming the assignment where it stopped, and leaves the template and
// ModifyDataGS as they were. Returns the number of tables made.
int buildTemplate(db::Connection& enterprises, db::Connection& pollutants);

} // namespace discharge
