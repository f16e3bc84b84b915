#pragma once

#include <iosfwd>

namespace mero {

// True when the process's standard error is a terminal.
bool StderrIsTerminal();

// The width in columns of the terminal standard error is, 80 when it cannot be told.
int StderrColumns();

// For the window: a program started from the file manager gets a console window of its
// own on Windows, which an office user would only close by mistake; it is let go. A
// console shared with a shell that started the program stays. Nothing elsewhere.
void LeaveOwnConsole();

// False when no display is set up for a window to open on (no X or Wayland display and
// no platform chosen for the toolkit); always true on Windows.
bool DisplayConfigured();

// For the command line of a program built for the window, which Windows starts without
// a console: what was not redirected goes to the console of the program that started
// it, when it has one, so that scripts see the messages. Nothing elsewhere.
void UseParentConsole();

// The process's standard output and error for UTF-8 text. A Windows console is written
// UTF-16, which shows every letter whatever its code page; files and pipes get the UTF-8
// bytes, as everywhere else.
std::ostream& StandardOutput();
std::ostream& StandardError();

}  // namespace mero
