/*
 * Keeps the single current session in a function-local static and announces every replacement
 * through one shared SessionEvents object. changeSession edits a copy and passes it to setSession,
 * so a partial change also emits changed().
 */
#include "qelv/core/Module1.h"

#include "platform/calendar/calendar.h"

namespace Module1 {

namespace {
Session& current()
{
    static Session s;
    return s;
}
} // namespace

const Session& session()
{
    return current();
}

void setSession(const Session& session)
{
    current() = session;
    emit sessionEvents().changed();
}

void changeSession(const std::function<void(Session&)>& change)
{
    Session s = current();
    change(s);
    setSession(s);
}

SessionEvents& sessionEvents()
{
    static SessionEvents events;
    return events;
}

void setStartupDefaults()
{
    Session s;
    s.workMonth = calendar::today();
    s.invoiceDate = calendar::today();
    setSession(s);
}

} // namespace Module1
