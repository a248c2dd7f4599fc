/*
 * Lists the enterprises due for an invoice by asking monthEnterprises for rows marked billed in
 * the month, narrowed by the caller's filter, with only the month's invoice-number column read,
 * and by copying each match into a DueEnterprise.
 */
#include "qelv/invoicing/due_enterprises.h"

#include "qelv/domain/billing_columns.h"
#include "qelv/domain/month_enterprises.h"

namespace invoicing {

QList<DueEnterprise> dueEnterprises(db::Connection& enterprises, db::Connection& billing, int month,
                                    const ListCondition& filter)
{
    const billingColumns::Month c(month);
    const monthEnterprises::Query query{.billingColumns = {c.invoiceNumber()},
                                        .billingCondition = filter.narrowing(c.billed() + QStringLiteral("=1")),
                                        .billingValues = filter.values};
    QList<DueEnterprise> out;
    for (const monthEnterprises::Enterprise& e :
         monthEnterprises::list(enterprises, billing, query, monthEnterprises::Order::Billing))
        out << DueEnterprise{e.number, e.name, e.billed.value(0)};
    return out;
}

} // namespace invoicing
