#include <io.h>
#include <windows.h>

#include <cstdio>

#include "common/platform/terminal.h"

namespace mero {

bool StderrIsTerminal() {
  return ::_isatty(::_fileno(stderr)) != 0;
}

bool DisplayConfigured() {
  return true;
}

void LeaveOwnConsole() {
  DWORD processes[2];
  if (::GetConsoleProcessList(processes, 2) == 1) ::FreeConsole();
}

}  // namespace mero
