#pragma once

namespace mero {

// True when the process's standard error is a terminal.
bool StderrIsTerminal();

// For the window: a program started from the file manager gets a console window of its
// own on Windows, which an office user would only close by mistake; it is let go. A
// console shared with a shell that started the program stays. Nothing elsewhere.
void LeaveOwnConsole();

// False when no display is set up for a window to open on (no X or Wayland display and
// no platform chosen for the toolkit); always true on Windows.
bool DisplayConfigured();

}  // namespace mero
