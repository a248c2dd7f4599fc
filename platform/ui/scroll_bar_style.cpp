#include "platform/ui/scroll_bar_style.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace ui {

ScrollBarStyle::ScrollBarStyle(const QString& key)
    : QProxyStyle(key)
{
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider))
        return;
    const QRect slider = proxy()->subControlRect(control, bar, SC_ScrollBarSlider, widget);
    if (slider.isEmpty())
        return;
    // Over the base style's slider, in its place: a shade the groove never has, darker still while it
    // is pointed at or dragged, so that it answers the mouse as before.
    const bool active = bar->activeSubControls & SC_ScrollBarSlider;
    const bool dragged = active && (bar->state & State_Sunken);
    const bool pointed = active && (bar->state & State_MouseOver);
    const QColor button = bar->palette.color(QPalette::Button);
    painter->save();
    painter->setPen(bar->palette.color(QPalette::Dark));
    painter->setBrush(button.darker(dragged ? 160 : pointed ? 145 : 130));
    painter->drawRect(slider.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace ui
