#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "common/platform/terminal.h"

namespace mero {

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void LeaveOwnConsole() {}

bool DisplayConfigured() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace mero
