/*
 * Refuses text typed into a grid's key columns that has leading or trailing whitespace. The check
 * is installed on the model as its edit check and throws platform::Refusal carrying the message.
 */
#include "qelv/core/typed_keys.h"

#include "platform/error/error.h"
#include "platform/ui/recordset_model.h"

namespace typedKeys {

QString blanksProblem(const QString& field, const QString& typed)
{
    const QString trimmed = typed.trimmed();
    // Text that trimming leaves unchanged returns the null string, which means no problem.
    // Whitespace-only text gets the "cannot be empty" message; other padded text is quoted as
    // typed.
    if (typed == trimmed)
        return QString();
    if (trimmed.isEmpty())
        return QStringLiteral("%1不能为空（输入的只有空格）。").arg(field);
    return QStringLiteral("%1“%2”的前后有空格：%1前后不能有空格，请去掉空格后再输入。").arg(field, typed);
}

bool isKeyField(const QString& field)
{
    // Field names match case-insensitively, so "danweibianhao" counts as a key field too.
    for (const char* key : {"DanWeiBianHao", "WuRanWuBianHao", "PaiWuKou"})
        if (field.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void guardKeyColumns(ui::RecordsetModel& model)
{
    model.setEditCheck([&model](int column, const QString& text) {
        const QList<ui::GridColumn> columns = model.columns();
        // An out-of-range column, or one that is not a key field, passes unchecked.
        if (column < 0 || column >= columns.size() || !isKeyField(columns[column].field))
            return;
        const QString caption = columns[column].caption.trimmed();
        // The message names the column by its trimmed caption, and by its field name only when
        // that caption is blank.
        const QString problem = blanksProblem(caption.isEmpty() ? columns[column].field : caption, text);
        if (!problem.isEmpty())
            throw platform::Refusal(problem);
    });
}

} // namespace typedKeys
