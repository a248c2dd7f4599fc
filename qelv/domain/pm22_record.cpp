#include "qelv/domain/pm22_record.h"

#include "platform/convert/convert.h"

#include <limits>

namespace pm22 {

namespace {

QString nameOf(FieldId id)
{
    return QString::fromUtf8(fields[id].name);
}

// One field of the record, in the code page's bytes: padded up to its width, refused beyond it.
QByteArray field(FieldId id, const QString& value)
{
    const Field& f = fields[id];
    QByteArray bytes = convert::toGb(value);
    if (bytes.size() > f.width)
        throw FieldError(nameOf(id),
                         QStringLiteral("%1“%2”占 %3 个字节，超过了这一栏的 %4 个字节")
                             .arg(nameOf(id), value)
                             .arg(bytes.size())
                             .arg(f.width));
    const QByteArray pad(f.width - bytes.size(), f.padding == Padding::ZerosLeft ? '0' : ' ');
    return f.padding == Padding::ZerosLeft ? pad + bytes : bytes + pad;
}

} // namespace

QByteArray requestRecord(const Request& r)
{
    if (!r.invoiceDate.isValid())
        throw FieldError(nameOf(InvoiceDate), QStringLiteral("开票日期不是有效的日期"));
    if (r.amountFen <= 0)
        throw FieldError(nameOf(AmountInFen), QStringLiteral("委托金额必须大于零"));
    QByteArray record;
    record.reserve(recordLength + 1);
    for (std::size_t id = 0; id < fieldCount; ++id)
        record += field(FieldId(id), fieldText(r, FieldId(id)));
    record += '\r';
    return record;
}

std::int32_t amountInFen(const QString& amountText)
{
    // The text as "0.00" shows it (halves away from zero), read back exactly.
    const convert::Currency shown = convert::Currency::fromText(convert::format0_00(convert::toDouble(amountText)));
    const std::int64_t fen = shown.units() / 100;
    if (fen > std::numeric_limits<std::int32_t>::max() || fen < std::numeric_limits<std::int32_t>::min())
        throw FieldError(nameOf(AmountInFen), QStringLiteral("委托金额 %1 超出范围").arg(amountText));
    return static_cast<std::int32_t>(fen);
}

QString firstField(const QByteArray& answer)
{
    qsizetype at = 0;
    while (at < answer.size() && (answer[at] == ' ' || answer[at] == '\t'))
        ++at;
    QByteArray value;
    if (at < answer.size() && answer[at] == '"') {
        // The field ends at its closing quote, or at the end of its line when the quote is not closed
        // there: a password never runs on into the lines after it.
        qsizetype end = at + 1;
        while (end < answer.size() && answer[end] != '"' && answer[end] != '\r' && answer[end] != '\n')
            ++end;
        value = answer.mid(at + 1, end - at - 1);
    } else {
        qsizetype end = at;
        while (end < answer.size() && answer[end] != ',' && answer[end] != '\r' && answer[end] != '\n')
            ++end;
        value = answer.mid(at, end - at);
        while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
            value.chop(1);
    }
    return convert::fromGb(value);
}

} // namespace pm22
