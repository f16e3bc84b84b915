#include "backup/cli/command_line.h"
#include "common/platform/process.h"
#include "common/platform/terminal.h"

#ifdef MERO_WITH_GUI
#include "backup/gui/window_main.h"
#endif

// Without arguments the window; with them the command line.
int main(int argc, char** argv) {
  mero::PrepareProcess();
#ifdef MERO_WITH_GUI
  if (argc == 1) {
    mero::LeaveOwnConsole();
    return mero::RunBackupWindow(argc, argv);
  }
#endif
  mero::UseParentConsole();
  return mero::BackupCommandLine(argc, argv);
}
