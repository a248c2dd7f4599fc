/*
 * Record navigation shared by the record windows: moves that beep and stop at either end, the
 * "Record:" caption, the key-to-move mapping, and the layout of the record bar. RecordBar asks its
 * callback for the current recordset on every click and refuses with the given message when there
 * is none.
 */
#include "qelv/core/navigation.h"

#include "platform/db/recordset.h"
#include "platform/error/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QPushButton>

namespace navigation {

void moveNextOrBeep(db::Recordset& rs)
{
    // With 3 rows on the last, moveNext reaches EOF, so it beeps and goes back to row 3; an empty
    // recordset stays at EOF without a beep.
    if (!rs.isEOF())
        rs.moveNext();
    if (rs.isEOF() && rs.recordCount() > 0) {
        ui::beep();
        rs.moveLast();
    }
}

void movePreviousOrBeep(db::Recordset& rs)
{
    if (!rs.isBOF())
        rs.movePrevious();
    if (rs.isBOF() && rs.recordCount() > 0) {
        ui::beep();
        rs.moveFirst();
    }
}

QString recordCaption(const db::Recordset& rs)
{
    // A position of 0 or less, as with no current row, shows "Record: " with no number.
    const int position = rs.absolutePosition();
    return QStringLiteral("Record: ") + (position > 0 ? QString::number(position) : QString());
}

KeyAction keyAction(int keyCode, Qt::KeyboardModifiers shift)
{
    // True only for Ctrl without Shift or Alt, so Ctrl+Shift+Up still moves to the previous row.
    const bool ctrlOnly = (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
    switch (keyCode) {
    case Qt::Key_Escape:
        return KeyAction::Close;
    case Qt::Key_End:
        return KeyAction::Last;
    case Qt::Key_Home:
        return KeyAction::First;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return ctrlOnly ? KeyAction::First : KeyAction::Previous;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        return ctrlOnly ? KeyAction::Last : KeyAction::Next;
    default:
        return KeyAction::None;
    }
}

bool runKey(const KeyMoves& moves, int keyCode, Qt::KeyboardModifiers shift)
{
    // Each action but None sets handler, so the dereference below is only reached with it set.
    const std::function<void()>* handler = nullptr;
    switch (keyAction(keyCode, shift)) {
    case KeyAction::Close:
        handler = &moves.close;
        break;
    case KeyAction::First:
        handler = &moves.first;
        break;
    case KeyAction::Previous:
        handler = &moves.previous;
        break;
    case KeyAction::Next:
        handler = &moves.next;
        break;
    case KeyAction::Last:
        handler = &moves.last;
        break;
    case KeyAction::None:
        return false;
    }
    // An empty handler counts as not handled, letting the caller pass the key on.
    if (!*handler)
        return false;
    (*handler)();
    return true;
}

std::optional<double> fitRecordBar(const QWidget* window, double margin, QLabel* status, QPushButton* next,
                                   QPushButton* last)
{
    // The bar's buttons and label are one bar high, as the windows make them.
    constexpr double barHeight = 300;
    // For a 6000-twip window and a margin of 2000, the label gets 4000, Next sits at 4700 and Last
    // at 5040; a negative width moves nothing and gives nullopt.
    const double statusWidth = ui::twips(window->frameGeometry().width()) - margin;
    if (statusWidth < 0)
        return std::nullopt;
    status->setGeometry(ui::px(690), 0, ui::px(statusWidth), ui::px(barHeight));
    next->move(ui::px(statusWidth + 700), 0);
    last->move(ui::px(statusWidth + 700 + 340), 0);
    return statusWidth;
}

RecordBar::RecordBar(QWidget* window, std::function<db::Recordset*()> rows, const char* noRows)
    : window_(window),
      rows_(std::move(rows)),
      noRows_(noRows)
{
}

void RecordBar::connectRecordBar()
{
    // window_ is the context, so these connections end when the window is destroyed.
    QObject::connect(cmdFirst, &QPushButton::clicked, window_, [this] { cmdFirst_Click(); });
    QObject::connect(cmdPrevious, &QPushButton::clicked, window_, [this] { cmdPrevious_Click(); });
    QObject::connect(cmdNext, &QPushButton::clicked, window_, [this] { cmdNext_Click(); });
    QObject::connect(cmdLast, &QPushButton::clicked, window_, [this] { cmdLast_Click(); });
}

void RecordBar::navigate(void (*move)(db::Recordset&))
{
    ui::showingErrors(window_, [&] {
        // Called on every click, so a recordset reopened since is the one moved.
        db::Recordset* rs = rows_();
        if (!rs)
            throw platform::Refusal(QString::fromUtf8(noRows_));
        move(*rs);
    });
}

void RecordBar::cmdFirst_Click()
{
    // First and Last move without a beep, even on an empty recordset.
    navigate([](db::Recordset& rs) { rs.moveFirst(); });
}

void RecordBar::cmdPrevious_Click()
{
    navigate(movePreviousOrBeep);
}

void RecordBar::cmdNext_Click()
{
    navigate(moveNextOrBeep);
}

void RecordBar::cmdLast_Click()
{
    navigate([](db::Recordset& rs) { rs.moveLast(); });
}

} // namespace navigation
