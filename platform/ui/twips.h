#pragma once
// Window geometry in twips, at a fixed 15 twips a pixel, so windows keep their designed proportions.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

inline constexpr int twipsPerPixel = 15;
int px(double twips); // twips -> pixels, rounded
double twips(int pixels); // pixels -> twips
QRect rectTwips(double left, double top, double width, double height);
// Places a widget at left, top with size width x height, all in twips.
void placeTwips(QWidget* w, double left, double top, double width, double height);
// Sets a top-level window's client size in twips.
void clientSizeTwips(QWidget* w, double width, double height);
// Centres a window on the screen, or on its owner.
void centreOnScreen(QWidget* w);
void centreOnOwner(QWidget* w);
// The rectangle moved so that it lies wholly in the area; one larger than the area from the area's top
// left corner, its size kept.
QRect moveInto(const QRect& rect, const QRect& area);
// Moves a top-level window so that it lies wholly on the free part of the screen it is on: a design or
// an owner may place it partly off the screen, where the operator could not reach its title bar or its
// buttons. A window larger than the screen keeps its size, its title bar on the screen: its controls sit
// where its design put them, and a smaller window would cut off those past its new edge for good.
void keepOnScreen(QWidget* w);

} // namespace ui
