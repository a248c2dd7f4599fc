/*
 * Turns one discharge-data row into the "name:value," text. text() walks the column names and
 * values side by side, isFigure() drops the unnamed and fee-related columns, and valueText()
 * renders what remains.
 */
#include "qelv/domain/discharge_figures.h"

#include "platform/convert/convert.h"

namespace dischargeFigures {

namespace {

QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    // Currency is tested before the general number test, so it prints through its own plain form
    // rather than through a double.
    if (v.userType() == qMetaTypeId<convert::Currency>())
        return v.value<convert::Currency>().toPlainString();
    if (convert::isNumber(v))
        return convert::plainNumber(convert::toDouble(v));
    return v.toString();
}

bool isFigure(const QString& column)
{
    if (column.isEmpty())
        return false;
    // These exact names are the fee columns that feeItems reads; they are matched whole, while the
    // three parts below are matched anywhere in a name.
    for (const char* fixed : {"是否单独列为收费项目", "提高收费", "加倍收费", "收费金额"})
        if (column.compare(QString::fromUtf8(fixed), Qt::CaseInsensitive) == 0)
            return false;
    for (const char* part : {"修正", "当量", "标准"})
        if (column.contains(QString::fromUtf8(part), Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace

QString text(const QStringList& names, const QVariantList& values)
{
    QString text;
    // A name without a value, or a value without a name, is dropped silently.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        if (isFigure(names[i]))
            text += names[i] + QLatin1Char(':') + valueText(values[i]) + QLatin1Char(',');
    return text;
}

} // namespace dischargeFigures
