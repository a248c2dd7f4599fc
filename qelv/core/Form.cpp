#include "qelv/core/Form.h"

#include "platform/convert/convert.h"
#include "qelv/core/Module1.h"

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
