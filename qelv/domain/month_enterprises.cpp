#include "qelv/domain/month_enterprises.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/files/files.h"

#include <QHash>
#include <chrono>
#include <thread>

namespace monthEnterprises {

namespace {

// Rows by their number's key, the first row of a key standing for it, and the keys in the order first met.
template <typename Row> struct FirstRows {
    QHash<QString, Row> byKey;
    QStringList keys;

    void add(const QString& number, Row row)
    {
        const QString key = db::nocaseKey(number);
        if (byKey.contains(key))
            return;
        byKey.insert(key, std::move(row));
        keys << key;
    }
};

QString where(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

bool renumberingUnderway(db::Connection& enterprises)
{
    const QString table = QString::fromLatin1(unfinishedRenumberings);
    return enterprises.tableExists(table) &&
        enterprises.scalar(QStringLiteral("select count(*) from %1").arg(db::quoteIdentifier(table))).toInt() > 0;
}

constexpr int retryMs = 20;

QList<Enterprise> listOnce(db::Connection& enterprises, db::Connection& billing, const Query& query, Order order);

} // namespace

QList<Enterprise> list(db::Connection& enterprises, db::Connection& billing, const Query& query, Order order)
{
    for (int waited = 0;; waited += retryMs) {
        {
            // Held until both files are read: the register cannot change meanwhile, nor therefore the
            // billing files, which a renumbering changes only after the register.
            db::ReadTransaction registerAsOfNow(enterprises);
            if (!renumberingUnderway(enterprises))
                return listOnce(enterprises, billing, query, order);
        }
        if (waited == 0)
            files::noticeWait(enterprises.path());
        if (waited >= files::otherProcessWaitMs)
            throw db::Error(QStringLiteral("单位编号正在修改（另一个程序修改单位编号，还没有改完所有年份的开票文件），"
                                           "请稍后再试。"));
        std::this_thread::sleep_for(std::chrono::milliseconds(retryMs));
    }
}

namespace {

QList<Enterprise> listOnce(db::Connection& enterprises, db::Connection& billing, const Query& query, Order order)
{
    // Ties of the number's order are broken by the stored order, so that the first row of a number in
    // either order is the one a search from the top finds.
    FirstRows<Enterprise> registered;
    {
        auto rows = enterprises.openRecordset(
            QStringLiteral("select DanWeiBianHao, DanWeiQuangCheng from dw%1 order by %2")
                .arg(where(query.registerCondition),
                     order == Order::Number ? QStringLiteral("DanWeiBianHao, rowid") : QStringLiteral("rowid")),
            {}, db::LockType::ForwardOnly);
        for (; !rows->isEOF(); rows->moveNext()) {
            const QString number = rows->value(0).toString();
            registered.add(number, Enterprise{number, rows->value(1).toString(), {}});
        }
    }
    FirstRows<QVariantList> billed;
    {
        const QString columns = (QStringList{QStringLiteral("DanWeiBianHao")} + query.billingColumns).join(',');
        auto rows =
            billing.openRecordset(QStringLiteral("select %1 from KPKZK%2").arg(columns, where(query.billingCondition)),
                                  query.billingValues, db::LockType::ForwardOnly);
        for (; !rows->isEOF(); rows->moveNext()) {
            QVariantList values;
            for (int c = 1; c <= query.billingColumns.size(); ++c)
                values << rows->value(c);
            billed.add(rows->value(0).toString(), values);
        }
    }
    QList<Enterprise> out;
    const QStringList& walk = order == Order::Billing ? billed.keys : registered.keys;
    for (const QString& key : walk) {
        const auto enterprise = registered.byKey.constFind(key);
        const auto row = billed.byKey.constFind(key);
        if (enterprise == registered.byKey.constEnd() || row == billed.byKey.constEnd())
            continue;
        out << Enterprise{enterprise->number, enterprise->name, *row};
    }
    return out;
}

} // namespace

} // namespace monthEnterprises
