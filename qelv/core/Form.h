#pragma once
// A window of the program. It works under the session it opened under, whatever logins follow: its
// lists, files, reports and commands are of that session's month (session()). When the current
// session comes to differ from its own in month or invoice date, its caption says which month and
// invoice date it still works on, so an open window never passes for one of the new month.
//
// Its unload steps (Form_Unload) run exactly once, however it closes: its close box, its own Close
// button or Esc, done(), the main window closing it, or its destruction before it was ever shown (a
// subclass's destructor calls unloadOnce()). It opens wholly on the screen, wherever its design or
// its owner would have put it.
//
// Esc held down acts once: the keyboard's repeats of a press that closed something in front of the
// window (a message box, a calendar) do not close the window behind it as well.
#include "platform/ui/twips.h"
#include "qelv/domain/session.h"

#include <QCloseEvent>
#include <QDialog>
#include <QShowEvent>

class QKeyEvent;

class Form : public QDialog {
public:
    explicit Form(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    const Session& session() const { return session_; }

    virtual void Form_Unload() { }

    void done(int result) override
    {
        unloadOnce();
        QDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // Only where it first opens: a window the operator moved later stays where it was put.
        if (!event->spontaneous() && !placed_) {
            placed_ = true;
            ui::keepOnScreen(this);
        }
    }

    void closeEvent(QCloseEvent* event) override
    {
        QDialog::closeEvent(event);
        if (event->isAccepted())
            unloadOnce();
    }

    void unloadOnce()
    {
        if (unloaded_)
            return;
        unloaded_ = true;
        Form_Unload();
    }

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // An Esc press that the keyboard repeats while the key is held: the first press went to whatever
    // was in front, and its repeats are nobody's to act on.
    static bool isHeldEscape(const QKeyEvent* event);

private:
    // Adds or takes back the caption's note of the window's own month.
    void markOwnMonth();

    const Session session_;
    QString captionNote_;
    bool unloaded_ = false;
    bool placed_ = false;
};
