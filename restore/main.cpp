#include "restore/cli/command_line.h"

#ifdef MERO_WITH_GUI
#include "common/platform/terminal.h"
#include "restore/gui/window_main.h"
#endif

// Without arguments the window; with them the command line.
int main(int argc, char** argv) {
#ifdef MERO_WITH_GUI
  if (argc == 1) {
    mero::LeaveOwnConsole();
    return mero::RunRestoreWindow(argc, argv);
  }
#endif
  return mero::RestoreCommandLine(argc, argv);
}
