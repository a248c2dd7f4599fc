#pragma once
// The program's version, as the About box and the splash show it.
#include <QString>

namespace version {

// The program's version as shown to the operator: "<major>.<minor>.<revision>".
QString text();

} // namespace version
