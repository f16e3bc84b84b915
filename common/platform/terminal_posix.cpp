#include <unistd.h>

#include "common/platform/terminal.h"

namespace mero {

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void LeaveOwnConsole() {}

}  // namespace mero
