#pragma once
// The program's current session: the one the login, the main window's load and the payee and late-fee
// settings windows make, and under which every window opened from then on works. A window takes it
// when it opens (Form::session()) and keeps it until it closes, so a new login never makes an open
// window mix two months; nothing reads the current session at the moment of a command. The entry
// procedure that fills it at start-up is beside main.cpp (qelv/startup.h), because it needs the login,
// splash and main windows.
#include "qelv/domain/session.h"

#include <QObject>
#include <functional>

class QMainWindow;

namespace Module1 {

// The session windows opened now work under.
const Session& session();
// Replaces it (a login) or changes part of it (the settings windows); open windows keep their own and
// hear of the change through sessionEvents().
void setSession(const Session& session);
void changeSession(const std::function<void(Session&)>& change);

// Tells of every change of the current session.
class SessionEvents : public QObject {
    Q_OBJECT
signals:
    void changed();
};
SessionEvents& sessionEvents();

// Sets the session to its start-up values (steps before the login): today as operating month and
// invoice date, nobody logged in, the payee's bank "农行", late fees off.
void setStartupDefaults();

inline QMainWindow* gMainForm = nullptr;

} // namespace Module1
