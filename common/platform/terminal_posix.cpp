#include <unistd.h>

#include <iostream>

#include "common/platform/terminal.h"

namespace mero {

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void LeaveOwnConsole() {}

void UseParentConsole() {}

std::ostream& StandardOutput() {
  return std::cout;
}

std::ostream& StandardError() {
  return std::cerr;
}

}  // namespace mero
