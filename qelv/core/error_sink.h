#pragma once
// Where logic reports the failure of one item that it goes on past (a formula's group, an enterprise's
// detail sheet, a printer's recorded paper), and where the print run, which holds its window while it
// waits, reports its own; any other failure of logic without a window is thrown. A window passes the
// message-box sink.
#include <QString>
#include <functional>

class QWidget;

using ErrorSink = std::function<void(const QString& description)>;

// Shows each error in a message box (OK only, the program's title), as the windows do.
ErrorSink messageBoxSink(QWidget* owner = nullptr);
