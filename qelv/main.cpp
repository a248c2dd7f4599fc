/*
 * Starts the application: names and versions it, registers the windows and data layouts, and
 * starts the UI driver from the environment. It then runs Module1::Main, entering the event loop
 * only when Main returns true; both ways out pass their code through uidriver::exitCode.
 */
#include "platform/ui/application.h"
#include "qelv/core/version.h"
#include "qelv/domain/data_layouts.h"
#include "qelv/startup.h"
#include "qelv/uidriver.h"
#include "qelv/windows_all.h"

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tevrano"));
    QApplication::setApplicationVersion(version::text());
    qelv::registerAllWindows();
    dataLayouts::install();
    uidriver::startFromEnvironment();
    // A false Main ends the program without running the event loop, reporting exit code 0.
    if (!Module1::Main())
        return uidriver::exitCode(0);
    const int rc = app.exec();
    return uidriver::exitCode(rc);
}
