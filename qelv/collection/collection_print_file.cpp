/*
 * Makes the WTDW table of the collection print files from the layout's field rows.
 * readCollectionFields reads the rows, collectionFieldProblems checks them and collectionColumns
 * turns them into column definitions. RebuildCollectionPrintTables runs these in that order and
 * refuses before any print file is touched when the check finds a problem. It then hands the file
 * names and a table-making callback to printFiles::rebuild. Each failure, whether reading, refusal
 * or rebuild, is thrown with the same closing sentence appended.
 */
#include "qelv/collection/collection_print_file.h"

#include "platform/convert/convert.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/error/error.h"
#include "platform/files/files.h"
#include "qelv/core/program_data.h"
#include "qelv/domain/data_files.h"
#include "qelv/domain/print_file_rebuild.h"

#include <QSet>
#include <exception>

namespace collection {

const char* const replaceDocumentsQuestion =
    "本月的委托单打印文件中有已生成的委托单。重新生成委托单结构将删除这些委托单，之后需要重新生成。是否继续？";

namespace {

// The leading newline puts this closing sentence on a line of its own after whatever description
// precedes it.
const char* const notBuilt = "\n委托单结构没有生成。";

using printFiles::textColumn;

// A Null Name becomes an empty string, so the check's blank-name test catches a missing name and a
// whitespace-only name alike.
QString nameOf(const CollectionField& f)
{
    return f.name.isNull() ? QString() : f.name.toString();
}

} // namespace

QList<CollectionField> readCollectionFields(db::Connection& layoutFile)
{
    QList<CollectionField> fields;
    auto rs = layoutFile.openRecordset(QStringLiteral("Select * from wt Where ZiDuanBiaoQian = ? Order by ID"),
                                       {QStringLiteral("字段")}, db::LockType::ReadOnly);
    for (; !rs->isEOF(); rs->moveNext()) {
        // ID is converted through a double, so any numeric ID type converts. A Null ID becomes 0,
        // and the id is only shown in the message for a nameless field.
        const QVariant id = rs->value(QStringLiteral("ID"));
        fields << CollectionField{id.isNull() ? 0 : convert::toInt32(convert::toDouble(id)),
                                  rs->value(QStringLiteral("Name"))};
    }
    return fields;
}

QStringList collectionFieldProblems(const QList<CollectionField>& fields)
{
    if (fields.isEmpty())
        return {QStringLiteral("委托单格式中没有“字段”类型的行。")};
    QStringList problems;
    QSet<QString> seen;
    for (const CollectionField& f : fields) {
        const QString name = nameOf(f);
        if (name.trimmed().isEmpty()) {
            problems << QStringLiteral("委托单格式第 %1 号字段没有名称。").arg(f.id);
            // A nameless field is never recorded in seen, so several nameless fields each get
            // their own message and none of them counts as a duplicate.
            continue;
        }
        // Names are compared in lower case. For example, "Amount" after "amount" gives one
        // duplicate message, for the second. The reserved-name test comes first, so a second
        // DanWeiBianHao field gets the reserved-name message again rather than the duplicate one.
        const QString lower = name.toLower();
        if (lower == QLatin1String("danweibianhao"))
            problems << QStringLiteral("委托单格式的字段不能叫“%1”：这一列由程序自己加上。").arg(name);
        else if (seen.contains(lower))
            problems << QStringLiteral("委托单格式的字段中“%1”出现了不止一次。").arg(name);
        seen.insert(lower);
    }
    return problems;
}

QList<db::ColumnDef> collectionColumns(const QList<CollectionField>& fields)
{
    // Columns follow the list's order, so fields passed in ID order, as readCollectionFields
    // returns them, give WTDW's columns in ID order.
    QList<db::ColumnDef> columns{textColumn(QStringLiteral("DanWeiBianHao"), 50)};
    for (const CollectionField& f : fields)
        columns << textColumn(nameOf(f), 100);
    return columns;
}

bool RebuildCollectionPrintTables(db::Connection& layoutFile, const QDate& workMonth,
                                  const printFiles::Confirm& confirmReplace)
{
    QList<CollectionField> fields;
    try {
        fields = readCollectionFields(layoutFile);
    } catch (const std::exception& e) {
        throw printFiles::NotRebuilt(platform::describe(e) + QString::fromUtf8(notBuilt));
    }
    const QStringList problems = collectionFieldProblems(fields);
    // This check runs before the rebuild opens any file, so refused fields leave the month's file
    // and the template as they were. Refusal, not NotRebuilt, marks this as a layout to correct.
    if (!problems.isEmpty())
        throw platform::Refusal(problems.join(QLatin1Char('\n')) + QString::fromUtf8(notBuilt));
    try {
        printFiles::Rebuild r;
        const dataFiles::Folder folder = programData();
        r.blank = folder.file(dataFiles::blankDatabase);
        r.month = folder.file(dataFiles::monthCollections(workMonth));
        r.templ = folder.file(dataFiles::collectionTemplate);
        r.transient = folder.file(dataFiles::collectionTablesTransient);
        r.kept = folder.file(dataFiles::collectionFileKept);
        r.documentTables = {QStringLiteral("WTDW")};
        r.replaceQuestion = QString::fromUtf8(replaceDocumentsQuestion);
        // The lambda holds fields by reference, and fields is declared before r in this function,
        // so it outlives every use r can make of the lambda.
        r.makeTables = [&fields](db::Connection& conn) {
            conn.createTable(QStringLiteral("WTDW"), collectionColumns(fields));
        };
        return printFiles::rebuild(r, confirmReplace);
    } catch (const std::exception& e) {
        throw printFiles::NotRebuilt(platform::describe(e) + QString::fromUtf8(notBuilt));
    }
}

} // namespace collection
