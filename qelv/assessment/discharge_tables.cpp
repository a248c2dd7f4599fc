#include "qelv/assessment/discharge_tables.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "platform/settings/settings.h"
#include "qelv/assessment/formula_tokens.h"
#include "qelv/domain/data_files.h"

#include <QHash>

namespace discharge {

namespace {

const char* const feeColumns[] = {"收费金额", "加倍收费", "提高收费"};
const char* const ownItemColumn = "是否单独列为收费项目";

// Numbers are compared as the text columns compare them: A to Z as a to z, every other character as it
// is, so "Ａ01" and "ａ01" are two enterprises with an assignment list each.
QString keyOf(const QString& number)
{
    return db::nocaseKey(number);
}

// The formula variables of each pollutant, each read once.
class VariableCache {
public:
    explicit VariableCache(db::Connection& pollutants)
        : pollutants_(pollutants)
    {
    }
    const QStringList& of(const QString& pollutant)
    {
        const QString key = keyOf(pollutant);
        auto it = cache_.find(key);
        if (it == cache_.end())
            it = cache_.insert(key, formulaVariables(readFormulaTokens(pollutants_, pollutant)));
        return *it;
    }

private:
    db::Connection& pollutants_;
    QHash<QString, QStringList> cache_;
};

// The assignments of every enterprise of the register, enterprises in the register's stored order,
// each one's assignments in theirs.
QList<Assignment> assignmentsInOrder(db::Connection& enterprises)
{
    QHash<QString, QList<Assignment>> byEnterprise;
    {
        auto rows = enterprises.openRecordset(
            QStringLiteral("select DanWeiBianHao, WuRanWuBianHao, PaiWuKou from dwwrw order by rowid"), {},
            db::LockType::ReadOnly);
        for (; !rows->isEOF(); rows->moveNext()) {
            const Assignment a = assignmentOf(rows->value(0), rows->value(1), rows->value(2));
            byEnterprise[keyOf(a.enterprise)] << a;
        }
    }
    auto register_ = enterprises.openRecordset(QStringLiteral("select DanWeiBianHao from dw order by rowid"), {},
                                               db::LockType::ReadOnly);
    if (register_->recordCount() == 0)
        throw BuildError(QStringLiteral("没有单位，不能创建数据库。"));
    QList<Assignment> all;
    for (; !register_->isEOF(); register_->moveNext())
        all << byEnterprise.value(keyOf(register_->value(0).toString()));
    return all;
}

// The numbers compared as their columns compare them.
bool sameAssignment(const Assignment& a, const Assignment& b)
{
    return db::nocaseKey(a.enterprise) == db::nocaseKey(b.enterprise) &&
        db::nocaseKey(a.pollutant) == db::nocaseKey(b.pollutant) && a.outlet == b.outlet;
}

QString describeAssignment(const Assignment& a)
{
    return QStringLiteral("单位 %1 污染物 %2 排污口 %3（表 %4）")
        .arg(a.enterprise, a.pollutant, a.outlet, tableName(a));
}

} // namespace

Assignment assignmentOf(const QVariant& enterprise, const QVariant& pollutant, const QVariant& outlet)
{
    return {enterprise.toString(), pollutant.toString(),
            outlet.isNull() ? QString() : QString::number(outlet.toLongLong())};
}

QString tableName(const Assignment& assignment)
{
    return QStringLiteral("WRW") + assignment.enterprise + assignment.pollutant + assignment.outlet;
}

namespace {

// Every assignment of the enterprise file, with its row's ID, in the order of the IDs.
QList<std::pair<qlonglong, Assignment>> allAssignments(db::Connection& enterprises)
{
    QList<std::pair<qlonglong, Assignment>> all;
    auto rows = enterprises.openRecordset(
        QStringLiteral("select ID, DanWeiBianHao, WuRanWuBianHao, PaiWuKou from dwwrw order by ID"), {},
        db::LockType::ForwardOnly);
    for (; !rows->isEOF(); rows->moveNext())
        all.append({rows->value(0).toLongLong(), assignmentOf(rows->value(1), rows->value(2), rows->value(3))});
    return all;
}

SharedTable sharedTable(const Assignment& assignment, const Assignment& other, const QString& remedy)
{
    return SharedTable(QStringLiteral("%1与%2的数据表同名（表名不分大小写），两者不能共用一个数据表。%3")
                           .arg(describeAssignment(assignment), describeAssignment(other), remedy));
}

} // namespace

void refuseSharedTable(db::Connection& enterprises, const Assignment& assignment, const QVariant& ownId)
{
    const QString key = db::nocaseKey(tableName(assignment));
    for (const auto& [id, other] : allAssignments(enterprises)) {
        if (!ownId.isNull() && id == ownId.toLongLong())
            continue;
        // The same assignment once more is the operator's step towards another outlet of the pollutant
        // (a pick gives outlet 1, which is then typed over); left so, the build stops at it.
        if (sameAssignment(other, assignment))
            continue;
        if (db::nocaseKey(tableName(other)) == key)
            throw sharedTable(assignment, other, QStringLiteral("请改用别的排污口或污染物。"));
    }
}

void refuseSharedTables(db::Connection& enterprises, const QString& number, const QString& newNumber)
{
    const QString own = db::nocaseKey(number);
    QList<Assignment> renumbered;
    QHash<QString, Assignment> others;
    for (auto& [id, a] : allAssignments(enterprises)) {
        if (db::nocaseKey(a.enterprise) == own) {
            a.enterprise = newNumber;
            renumbered << a;
        } else {
            others.insert(db::nocaseKey(tableName(a)), a);
        }
    }
    for (const Assignment& a : renumbered) {
        const auto other = others.constFind(db::nocaseKey(tableName(a)));
        if (other != others.cend())
            throw sharedTable(a, *other, QStringLiteral("请改用别的单位编号。"));
    }
}

QList<db::ColumnDef> columns(const QStringList& variables)
{
    QList<db::ColumnDef> list;
    for (const QString& v : variables)
        list << db::column(v, db::ColumnType::Currency);
    for (const char* f : feeColumns)
        list << db::column(QString::fromUtf8(f), db::ColumnType::Currency);
    list << db::column(QString::fromUtf8(ownItemColumn), db::ColumnType::YesNo);
    return list;
}

void createTable(db::Connection& file, const QString& name, const QStringList& variables)
{
    const QList<db::ColumnDef> cols = columns(variables);
    file.createTable(name, cols);
    QStringList zeros;
    for (qsizetype i = 0; i < cols.size(); ++i)
        zeros << QStringLiteral("0");
    file.execute(
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::quoteIdentifier(name), zeros.join(QLatin1Char(','))));
}

bool ensureTable(db::Connection& file, db::Connection& pollutants, const Assignment& assignment)
{
    const QString name = tableName(assignment);
    if (file.tableExists(name))
        return false;
    const QStringList variables = formulaVariables(readFormulaTokens(pollutants, assignment.pollutant));
    db::inTransaction(file, [&] { createTable(file, name, variables); });
    return true;
}

int buildTemplate(db::Connection& enterprises, db::Connection& pollutants)
{
    const QList<Assignment> all = assignmentsInOrder(enterprises);
    const QString transient = files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplateTransient));
    const QString target = files::dataFile(QString::fromLatin1(dataFiles::dischargeTemplate));
    // A template a later version of the program made is not replaced: said before the build, not after.
    files::refuseChange(target);
    if (files::exists(transient))
        files::remove(transient);
    files::copy(files::dataFile(QString::fromLatin1(dataFiles::blankDatabase)), transient);

    VariableCache variables(pollutants);
    int made = 0;
    {
        db::Connection out;
        const Assignment* at = nullptr;
        try {
            out.openPath(transient);
            // Every table made rewrites the schema, which for thousands of tables outgrows the default
            // page cache; without room for it each creation reads the schema back from the file.
            out.execute(QStringLiteral("PRAGMA cache_size = -65536"));
            db::Transaction build(out);
            for (const Assignment& a : all) {
                at = &a;
                createTable(out, tableName(a), variables.of(a.pollutant));
                ++made;
            }
            at = nullptr;
            build.commit();
            out.close();
        } catch (const std::exception& e) {
            try {
                out.close();
                files::remove(transient);
            } catch (const std::exception&) {
                // The transient file is no template; the next build starts it afresh.
                platform::warnDropped("discharge template: removing the unfinished build");
            }
            const QString why = platform::describe(e);
            if (at)
                throw BuildError(QStringLiteral("创建数据库停在%1：%2").arg(describeAssignment(*at), why));
            throw BuildError(QStringLiteral("创建数据库未完成：%1").arg(why));
        }
    }
    files::replace(transient, target);
    settings::save(QStringLiteral("ModifyDataGS"), QStringLiteral("0"));
    return made;
}

} // namespace discharge
