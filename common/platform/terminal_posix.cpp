/*
 * Answers questions about the terminal and the display from standard error and the environment;
 * the console calls do nothing here, and text goes to the standard C++ streams.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <iostream>

#include "common/platform/terminal.h"

namespace mero {

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

int StderrColumns() {
  winsize size{};
  // Some terminals report 0 columns, which counts as unknown.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void LeaveOwnConsole() {}

bool DisplayConfigured() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

void UseParentConsole() {}

std::ostream& StandardOutput() {
  return std::cout;
}

std::ostream& StandardError() {
  return std::cerr;
}

}  // namespace mero
