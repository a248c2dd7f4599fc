/*
 * Reads the payee and the late-fee terms from the first row of hbj and znj, opened read-only, and
 * hands that row to the row readers of session.h.
 */
#include "qelv/domain/session_settings.h"

#include "platform/db/recordset.h"

namespace sessionSettings {

std::optional<Payee> payee(db::Connection& setUp, const Payee& current)
{
    auto row = setUp.openRecordset(QStringLiteral("Select * from hbj"), {}, db::LockType::ReadOnly);
    // An empty table yields nothing, so the caller keeps what it already holds.
    if (row->isEOF())
        return std::nullopt;
    return payeeFromRow(current, [&row](const QString& field) { return row->value(field); });
}

std::optional<LateFeeTerms> lateFeeTerms(db::Connection& setUp)
{
    auto row = setUp.openRecordset(QStringLiteral("Select * from znj"), {}, db::LockType::ReadOnly);
    if (row->isEOF())
        return std::nullopt;
    return lateFeeTermsFromRow([&row](const QString& field) { return row->value(field); });
}

} // namespace sessionSettings
