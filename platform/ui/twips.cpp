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

QRect fitInto(const QRect& rect, const QRect& area)
{
    QRect fitted(rect.topLeft(), rect.size().boundedTo(area.size()));
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    return fitted;
}

void keepOnScreen(QWidget* w)
{
    if (w->isMaximized() || w->isFullScreen())
        return;
    QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!screen)
        screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QRect fitted = fitInto(frame, area);
    if (fitted == frame)
        return;
    // The frame keeps its borders: the window itself gives up what the frame must lose.
    if (fitted.size() != frame.size())
        w->resize(w->size() - (frame.size() - fitted.size()));
    w->move(fitInto(w->frameGeometry(), area).topLeft());
}

void centreOnOwner(QWidget* w)
{
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        centreIn(w, owner->frameGeometry());
    else
        centreOnScreen(w);
}

} // namespace ui
