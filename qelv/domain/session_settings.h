#pragma once
// The parts of a session that the settings file holds, read where a session is made or made again: the
// payee (hbj) at login, the late-fee terms (znj) when the main window loads. The settings windows, which
// hold the row they saved, read it through the same row readers (session.h), so a setting is read one way
// wherever it is read.
#include "platform/db/connection.h"
#include "qelv/domain/session.h"

#include <optional>

namespace sessionSettings {

// The payee of the first row of hbj, fields left empty keeping `current`'s; nothing when hbj has no row.
std::optional<Payee> payee(db::Connection& setUp, const Payee& current);

// The late-fee terms of the first row of znj; nothing when znj has no row. Throws convert::Error for a
// value that does not convert (see lateFeeTermsFromRow).
std::optional<LateFeeTerms> lateFeeTerms(db::Connection& setUp);

} // namespace sessionSettings
