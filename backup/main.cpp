#include "backup/cli/command_line.h"

#ifdef MERO_WITH_GUI
#include "backup/gui/window_main.h"
#include "common/platform/terminal.h"
#endif

// Without arguments the window; with them the command line.
int main(int argc, char** argv) {
#ifdef MERO_WITH_GUI
  if (argc == 1) {
    mero::LeaveOwnConsole();
    return mero::RunBackupWindow(argc, argv);
  }
#endif
  return mero::BackupCommandLine(argc, argv);
}
