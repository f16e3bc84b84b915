/*
 * Tells whether stderr is a terminal; leaving a console does nothing here.
 */
#include <unistd.h>

#include "common/terminal_ui.h"

namespace mero {

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void LeaveOwnConsole() {}

}  // namespace mero
