#pragma once
// The application's style, with the slider of every scroll bar drawn darker than its groove. Qt's
// Fusion style, the one the program gets on Linux, draws the slider a shade lighter than the groove:
// with a list at its top the light slider reads as groove and the darker groove below it as a slider
// at the bottom, so the operator takes the list to be at its end. The geometry and everything else
// are the base style's.
#include <QProxyStyle>

namespace ui {

class ScrollBarStyle : public QProxyStyle {
public:
    // The style named by key as base (the application's own when Qt knows no such style).
    explicit ScrollBarStyle(const QString& key);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

} // namespace ui
