#pragma once

// Terminal emulators paste the clipboard with Control+Shift+V: to them
// Control+V is a character to insert. This is the one list of the windows
// that get the Shift.

#include <QStringList>

namespace quorvane {

// The WM_CLASS names (instance or class, compared without regard to case)
// of the terminal emulators we know.
const QStringList& terminalWindowClasses();

// Whether a window with these WM_CLASS names is a terminal emulator.
bool isTerminalWindow(const QStringList& wmClassNames);

}  // namespace quorvane
