// The workbench's moves: the enterprise buttons and the assignment bar, and the keys of the window and
// of the figures grid.
#include "qelv/assessment/frmKaiPiao.h"

#include "platform/ui/dialogs.h"
#include "qelv/core/navigation.h"

#include <QApplication>
#include <QKeyEvent>

void frmKaiPiao::navigate(db::Recordset* rs, void (*move)(db::Recordset&))
{
    if (!rs)
        return;
    try {
        move(*rs);
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
    DataGrid2->setFocus();
}

void frmKaiPiao::Command1_Click()
{
    navigate(enterprises(), [](db::Recordset& rs) { rs.moveLast(); });
}

void frmKaiPiao::Command2_Click()
{
    navigate(enterprises(), navigation::moveNextOrBeep);
}

void frmKaiPiao::Command3_Click()
{
    navigate(enterprises(), navigation::movePreviousOrBeep);
}

void frmKaiPiao::Command4_Click()
{
    navigate(enterprises(), [](db::Recordset& rs) { rs.moveFirst(); });
}

void frmKaiPiao::cmdFirst_Click()
{
    navigate(assignments(), [](db::Recordset& rs) { rs.moveFirst(); });
}

void frmKaiPiao::cmdPrevious_Click()
{
    navigate(assignments(), navigation::movePreviousOrBeep);
}

void frmKaiPiao::cmdNext_Click()
{
    navigate(assignments(), navigation::moveNextOrBeep);
}

void frmKaiPiao::cmdLast_Click()
{
    navigate(assignments(), [](db::Recordset& rs) { rs.moveLast(); });
}

bool frmKaiPiao::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    // Esc is not one of this window's keys.
    return navigation::runKey(navigation::barMoves(this), keyCode, shift);
}

void frmKaiPiao::keyPressEvent(QKeyEvent* event)
{
    // Only the window's own keys: a key that a control passed up is not the window's.
    if (QApplication::focusWidget() == this && Form_KeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

void frmKaiPiao::DataGrid2_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    // The arrows move through the assignments, the page keys through the enterprises.
    if (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down)
        navigation::runKey(navigation::barMoves(this), keyCode, shift);
    else if (keyCode == Qt::Key_PageUp || keyCode == Qt::Key_PageDown)
        navigation::runKey({.first = [this] { Command4_Click(); },
                            .previous = [this] { Command3_Click(); },
                            .next = [this] { Command2_Click(); },
                            .last = [this] { Command1_Click(); }},
                           keyCode, shift);
}

bool frmKaiPiao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid2 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        DataGrid2_KeyDown(key->key(), key->modifiers());
    }
    return Form::eventFilter(watched, event);
}
