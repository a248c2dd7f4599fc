/*
 * Builds the ordered list of collection document field captions on the first call and returns that
 * same list on every later call. The list holds eleven fixed captions, then the names that
 * amountDigits::columnNames gives, then three closing captions.
 */
#include "qelv/collection/collection_fields.h"

#include "qelv/domain/amount_digits.h"

namespace collection {

const QStringList& fieldNames()
{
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

} // namespace collection
