#pragma once
// The request record the bank's PM22 program reads and the first field of its answer, which is the
// collection document's password (委托密码). The record is one fixed-width line in the Chinese code page,
// its fields those of pm22_fields.h; starting PM22 with it is the collection window's (pm22_exchange.h).
#include "platform/error/error.h"
#include "qelv/domain/pm22_fields.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

namespace pm22 {

// A request that cannot be written, a second exchange while one waits.
class Error : public platform::Error {
public:
    using platform::Error::Error;
};

// A value that does not fit its field of the record; field() is the field's name for the operator.
class FieldError : public Error {
public:
    FieldError(QString field, const QString& description)
        : Error(description),
          field_(std::move(field))
    {
    }
    const QString& field() const { return field_; }

private:
    QString field_;
};

// What one request carries, as the collection window and the payee's details hold it. The record's
// order, widths and paddings are those of `fields` alone; fieldText() ties each value to its field.
struct Request {
    QString invoiceNumber;
    QDate invoiceDate;
    QString payeeAccount;
    QString payerAccount;
    std::int32_t amountFen = 0;
    QString agreementNumber;
    QString collectionId;
};

// The text of a field of the request, before its padding: a field of `fields` gets its value here, and
// the record takes the fields in the table's order.
inline QString fieldText(const Request& r, FieldId id)
{
    switch (id) {
    case InvoiceNumber:
        return r.invoiceNumber;
    case InvoiceDate:
        return r.invoiceDate.toString(QStringLiteral("yyyyMMdd"));
    case PayeeAccount:
        return r.payeeAccount;
    case PayerAccount:
        return r.payerAccount;
    case AmountInFen:
        return QString::number(r.amountFen);
    case AgreementNumber:
        return r.agreementNumber;
    case CollectionId:
        return r.collectionId;
    case fieldCount:
        break;
    }
    return QString();
}

// The record in GB18030 bytes: the fields of `fields` in their order, recordLength bytes, and a carriage
// return alone. A value whose bytes exceed its field's width, an amount not above zero and an invalid
// date are refused with FieldError, naming the field: the record is never longer than recordLength bytes,
// and nothing is cut.
QByteArray requestRecord(const Request& request);

// The amount in fen of an amount as the list shows it ("1234.5"): the text with two decimals, halves
// away from zero, times 100. Throws convert::Error for a text that is no number, FieldError for an
// amount outside 32 bits.
std::int32_t amountInFen(const QString& amountText);

// The first field of an answer as a sequential read takes it: leading blanks skipped, up to the first
// comma or line end, a field in double quotes taken without them (a comma inside the quotes belongs to
// the field, a line end ends it, closed or not); an unquoted field loses its trailing blanks. Empty for
// an empty answer. Throws
// convert::Error when the field's bytes are no GB18030 text.
QString firstField(const QByteArray& answer);

} // namespace pm22
