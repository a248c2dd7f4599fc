#include "qelv/core/other_copy_wait.h"

#include "qelv/core/frmMsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <memory>
#include <optional>

namespace {

// What the window says while the run waits for the other copy's work, as that copy described it.
QString waitingFor(const QString& otherWork)
{
    return otherWork.isEmpty() ? QStringLiteral("正在等待另一个程序完成同样的工作……")
                               : QStringLiteral("正在等待另一个程序%1……").arg(otherWork);
}

} // namespace

OtherCopyWait::OtherCopyWait(frmMsgBox* progress)
{
    const QPointer<frmMsgBox> window(progress);
    // What the window showed before the wait, for as long as a wait lasts, and whether it was hidden:
    // a window kept for the wait alone shows while the run waits.
    const auto before = std::make_shared<std::optional<QString>>();
    const auto hidden = std::make_shared<bool>(false);
    before_ = files::setWorkWaitNotice({
        .waiting =
            [window, before, hidden](const QString& otherWork) {
                if (window) {
                    if (!*before) {
                        *before = window->text1->text();
                        *hidden = !window->isVisible();
                        if (*hidden)
                            window->show();
                    }
                    if (const QString said = waitingFor(otherWork); window->text1->text() != said)
                        window->setText(said);
                }
                // The operator's keys and clicks wait for the run, as they do while it works.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
        .over =
            [window, before, hidden] {
                if (window && *before) {
                    window->setText(**before);
                    if (*hidden)
                        window->hide();
                }
                before->reset();
            },
    });
}

OtherCopyWait::~OtherCopyWait()
{
    files::setWorkWaitNotice(std::move(before_));
}
