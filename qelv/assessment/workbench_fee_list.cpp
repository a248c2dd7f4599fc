// The workbench's print of the month's fee list.
#include "qelv/assessment/frmKaiPiao.h"

#include "platform/ui/dialogs.h"
#include "qelv/assessment/fee_list.h"

#include <QLabel>
#include <QPushButton>

void frmKaiPiao::Command7_Click()
{
    panels_[0]->setText(QStringLiteral("请稍等..."));
    try {
        writePendingMonthRow();
        writePendingBillingRow();
    } catch (const std::exception& e) {
        ui::showError(e, this);
    }
    // The run refuses a second print and the window's closing while it waits for the job.
    feeList::printFeeList(this, session().workMonth, {Command5, Command6, Command7, Command8});
    panels_[0]->setText(QStringLiteral("状态"));
}
