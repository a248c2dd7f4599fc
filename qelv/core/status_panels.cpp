/*
 * Builds the sunken label panels of a run window's status bar and writes the session's user,
 * invoice date and operating month into three of them, each after its Chinese label.
 */
#include "qelv/core/status_panels.h"

#include "platform/convert/convert.h"
#include "platform/ui/twips.h"

namespace statusPanels {

QStatusBar* make(QWidget* window, double top, double width, QLabel** panels, int count, int firstStretch)
{
    auto* bar = new QStatusBar(window);
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    ui::placeTwips(bar, 0, top, width, 420);
    for (int i = 0; i < count; ++i) {
        panels[i] = new QLabel(bar);
        panels[i]->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        panels[i]->setFrameShape(QFrame::Panel);
        panels[i]->setFrameShadow(QFrame::Sunken);
        // Stretch factors split the bar's width: with four panels and firstStretch 3, the first
        // takes 3/6 and each other 1/6.
        bar->addWidget(panels[i], i == 0 ? firstStretch : 1);
    }
    // This runs after the loop, so `count` must be at least one and `panels` at least that long.
    panels[0]->setText(QStringLiteral("状态"));
    return bar;
}

void showSession(const Session& session, QLabel* user, QLabel* invoiceDate, QLabel* workMonth)
{
    user->setText(QStringLiteral("用户:") + session.userName);
    invoiceDate->setText(QStringLiteral("开票日期:") + convert::formatIsoDate(session.invoiceDate));
    workMonth->setText(QStringLiteral("操作月份:") + convert::formatYearMonth(session.workMonth));
}

} // namespace statusPanels
