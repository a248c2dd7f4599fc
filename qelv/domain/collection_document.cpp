/*
 * Lists the columns of a collection document and turns a Document into a row in that order.
 * fieldNames places the amount's digit columns between the capitals and 款项内容, and columns() puts
 * the enterprise key in front. values() must push its values in exactly this order.
 */
#include "qelv/domain/collection_document.h"

#include "platform/convert/currency.h"
#include "qelv/domain/amount_digits.h"

namespace collectionDocument {

const QStringList& fieldNames()
{
    // Built once, on the first call.
    static const QStringList names = [] {
        QStringList n{QStringLiteral("委托号码"),
                      QStringLiteral("年"),
                      QStringLiteral("月"),
                      QStringLiteral("日"),
                      QStringLiteral("付款人单位"),
                      QStringLiteral("付款人账号"),
                      QStringLiteral("付款人开户银行"),
                      QStringLiteral("收款人单位"),
                      QStringLiteral("收款人账号"),
                      QStringLiteral("收款人开户银行"),
                      QStringLiteral("委托金额大写合计")};
        for (const QString& d : amountDigits::columnNames())
            n << d;
        n << QStringLiteral("款项内容") << QStringLiteral("协议号") << QStringLiteral("委托密码");
        return n;
    }();
    return names;
}

const QStringList& columns()
{
    static const QStringList all = QStringList{QStringLiteral("DanWeiBianHao")} + fieldNames();
    return all;
}

QVariantList values(const Document& d)
{
    QVariantList row;
    row << d.enterprise << d.invoiceNumber << QString::number(d.invoiceDate.year())
        << QString::number(d.invoiceDate.month()) << QString::number(d.invoiceDate.day()) << d.payerName
        << d.payerAccount << d.payerBank << d.payeeName << d.payeeAccount << d.payeeBank << d.amountInCapitals;
    // amountFen is in fen and Currency units are hundredths of a fen: 1,005.50 yuan is 100550 fen
    // and becomes 10055000 units. The widening before the multiplication keeps the product out of
    // 32 bits.
    for (const QString& digit : amountDigits::digits(convert::Currency::fromUnits(std::int64_t(d.amountFen) * 100)))
        row << digit;
    // 款项内容 is the same literal on every document.
    row << QStringLiteral("排污费") << d.agreementNumber << d.password;
    return row;
}

} // namespace collectionDocument
