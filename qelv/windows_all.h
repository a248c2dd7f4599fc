#pragma once
// The list of the program's windows: every window the main window's commands open is registered
// here, and only here.

namespace qelv {
// Registers every window that the main window can open (once; later calls do nothing).
void registerAllWindows();
} // namespace qelv
