#include "common/platform/process.h"
#include "common/platform/terminal.h"
#include "restore/cli/command_line.h"

#ifdef MERO_WITH_GUI
#include "restore/gui/window_main.h"
#endif

// Without arguments the window; with them the command line.
int main(int argc, char** argv) {
  mero::PrepareProcess();
#ifdef MERO_WITH_GUI
  if (argc == 1) {
    mero::LeaveOwnConsole();
    return mero::RunRestoreWindow(argc, argv);
  }
#endif
  mero::UseParentConsole();
  return mero::RestoreCommandLine(argc, argv);
}
