/*
 * Converts between twips and pixels at the fixed rate, and uses that to place, size and centre
 * widgets. It also keeps top-level windows inside the free area of a screen. Frame geometry is
 * used for moving and centring, so the title bar and borders count as part of the window.
 */
#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ui {

int px(double twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}
double twips(int pixels)
{
    return static_cast<double>(pixels) * twipsPerPixel;
}

QRect rectTwips(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

void placeTwips(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(rectTwips(left, top, width, height));
}

void clientSizeTwips(QWidget* w, double width, double height)
{
    w->resize(px(width), px(height));
}

// Centres the whole frame, title bar included, on the area's centre.
static void centreIn(QWidget* w, const QRect& area)
{
    QRect frame = w->frameGeometry();
    frame.moveCenter(area.center());
    w->move(frame.topLeft());
}

void centreOnScreen(QWidget* w)
{
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (screen)
        centreIn(w, screen->availableGeometry());
}

// The right and bottom edges are pulled in before the left and top edges are pushed out, so the
// last push wins. A rectangle 150 wide at x 10, in an area from 0 to 99, first moves to right 99
// (left -50) and then to left 0, ending at 0 to 149.
QRect moveInto(const QRect& rect, const QRect& area)
{
    QRect moved = rect;
    if (moved.right() > area.right())
        moved.moveRight(area.right());
    if (moved.bottom() > area.bottom())
        moved.moveBottom(area.bottom());
    if (moved.left() < area.left())
        moved.moveLeft(area.left());
    if (moved.top() < area.top())
        moved.moveTop(area.top());
    return moved;
}

void keepOnScreen(QWidget* w)
{
    // Maximized or full-screen windows are left where they are.
    if (w->isMaximized() || w->isFullScreen())
        return;
    // Takes the screen under the frame's centre, then the widget's own screen, then the primary
    // screen.
    QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!screen)
        screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = w->frameGeometry();
    const QRect moved = moveInto(frame, screen->availableGeometry());
    if (moved != frame)
        w->move(moved.topLeft());
}

void centreOnOwner(QWidget* w)
{
    // The owner is the top-level window of the parent; a hidden or missing owner falls back to the
    // screen.
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        centreIn(w, owner->frameGeometry());
    else
        centreOnScreen(w);
}

} // namespace ui
