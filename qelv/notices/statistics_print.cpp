/*
 * Builds the yearly statistics report and prints it through the print run. renderReport loads the
 * data environment for the session's month, takes Command6's rows, sets the header's title and
 * condition captions on frmBB and renders over those rows. PrintReport wraps that rendering in a
 * print-run request: check renders into a shared document, and render hands the finished document
 * to the run. A progress window stays up while the run lasts.
 */
#include "qelv/notices/statistics_print.h"

#include "platform/report/report_data.h"
#include "qelv/core/data_env.h"
#include "qelv/core/error_sink.h"
#include "qelv/core/frmMsgBox.h"
#include "qelv/notices/frmBB.h"

#include <memory>

namespace statistics {

QString reportTitle(const QString& orgName, const QDate& workMonth)
{
    // For a month of 2026 this gives the bureau's name, then "2026", then "报表", with no separator
    // between them.
    return orgName + QString::number(workMonth.year()) + QStringLiteral("报表");
}

report::Document renderReport(const Session& session, const QString& conditionText)
{
    DataEnv::Loaded env(session.workMonth);
    // rows is declared after env, so it is destroyed first and the rows are released before the
    // data environment unloads.
    const std::unique_ptr<report::RowSource> rows = env->Command6.rows();
    frmBB form;
    form.control(QStringLiteral("ReportHeader"), QStringLiteral("lBiaoTou")).caption =
        reportTitle(session.orgName, session.workMonth);
    form.control(QStringLiteral("ReportHeader"), QStringLiteral("Ltj")).caption =
        QStringLiteral("条件为 ") + conditionText;
    return form.render(*rows);
}

printRun::Outcome PrintReport(QWidget* window, const Session& session, const QList<QWidget*>& commands,
                              const QString& conditionText)
{
    const QString progressText = QStringLiteral("正在打印报表...");
    // Closed however the run ends, a cancelled print dialog included.
    std::unique_ptr<frmMsgBox> progress(new frmMsgBox(window));
    progress->showText(progressText);

    // check and render are separate callables, so they share the document through this pointer;
    // render moves it out, which leaves nothing for a second render.
    auto document = std::make_shared<report::Document>();
    printRun::Request request;
    request.paper = {1, QStringLiteral("UserDefineA4"), 2100, 2970, 9};
    request.check = [document, session, conditionText] { *document = renderReport(session, conditionText); };
    request.render = [document] { return std::move(*document); };
    request.showPrintDialog = true;
    // progress is captured by reference, which holds only because printRun::run returns before
    // this function does.
    request.progress = [&progress](int pending) {
        progress->setText(QStringLiteral("正在打印报表 ") + QString::number(pending));
    };
    request.window = window;
    request.commands = commands;
    request.errors = messageBoxSink(window);
    const printRun::Outcome outcome = printRun::run(request);
    // This is reached only when run returns; if run throws, the unique_ptr destroys the window
    // instead.
    progress->close();
    return outcome;
}

} // namespace statistics
