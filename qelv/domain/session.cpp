/*
 * Reads the payee from one row of hbj onto a copy of the current payee.
 */
#include "qelv/domain/session.h"

#include "platform/convert/convert.h"

Payee payeeFromRow(const Payee& current, const std::function<QVariant(const QString& field)>& field)
{
    Payee p = current;
    // take reads one named field through the caller's reader and writes only into the copy p,
    // never into current.
    auto take = [&field](const char* name, QString& target) {
        const QVariant v = field(QString::fromLatin1(name));
        if (!v.isNull() && !v.toString().isEmpty())
            target = v.toString();
    };
    take("DanWeiMingCheng", p.name);
    take("ZhangHao", p.account);
    take("KaiHuYingHang", p.bank);
    take("WeiTuoID", p.collectionId);
    return p;
}
