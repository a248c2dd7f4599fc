#include "qelv/core/Form.h"

#include "platform/convert/convert.h"
#include "qelv/core/Module1.h"

#include <QKeyEvent>

Form::Form(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      session_(Module1::session())
{
    connect(&Module1::sessionEvents(), &Module1::SessionEvents::changed, this, &Form::markOwnMonth);
}

bool Form::event(QEvent* e)
{
    // A window that sets its caption after a login changed the month still says whose month it is.
    if (e->type() == QEvent::WindowTitleChange && !captionNote_.isEmpty() && !windowTitle().endsWith(captionNote_)) {
        const QString note = captionNote_;
        captionNote_.clear();
        setWindowTitle(windowTitle() + note);
        captionNote_ = note;
    }
    return QDialog::event(e);
}

bool Form::isHeldEscape(const QKeyEvent* event)
{
    return event->isAutoRepeat() && event->key() == Qt::Key_Escape;
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // The box that the press closed hands the keyboard back to this window while the key is still
    // down; the repeats that then arrive here are not the operator's asking to close it.
    if (isHeldEscape(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form::markOwnMonth()
{
    QString title = windowTitle();
    if (!captionNote_.isEmpty() && title.endsWith(captionNote_))
        title.chop(captionNote_.size());
    captionNote_.clear();
    if (!session_.sameMonthAs(Module1::session()))
        captionNote_ =
            QStringLiteral("（操作月份:%1，开票日期:%2）")
                .arg(convert::formatYearMonth(session_.workMonth), convert::formatIsoDate(session_.invoiceDate));
    setWindowTitle(title + captionNote_);
}
