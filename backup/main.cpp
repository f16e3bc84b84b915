/*
 * Chooses which window this build can open, Qt module, Win32 or none, and hands it with the backup
 * command line to ProgramMain.
 */
#include "backup/cli/command_line.h"
#include "common/cli/program_main.h"

#ifdef MERO_WITH_GUI
#include "common/cli/window_module.h"
#endif
#ifdef MERO_WITH_WIN32_GUI
#include "backup/window/backup_window.h"
#include "common/win32/run_window.h"
#endif

int main(int argc, char** argv) {
  // Stays default-constructed in a build with neither window.
  mero::ProgramEntry window;
#ifdef MERO_WITH_GUI
  // Nothing is loaded here: the module call runs when this entry is called.
  window = [](int& n, char** args) { return mero::RunWindowModule(MERO_WINDOW_MODULE, n, args); };
#endif
#ifdef MERO_WITH_WIN32_GUI
  // Where both are built, Windows shows its own.
  window = [](int&, char**) {
    return mero::RunWin32Window<mero::BackupWindow>(mero::kBackupWindowLayout,
                                                    mero::kBackupAboutLayout);
  };
#endif
  return mero::ProgramMain(argc, argv, window, mero::BackupCommandLine);
}
