#include "backup/cli/command_line.h"
#include "common/cli/program_main.h"

#ifdef MERO_WITH_GUI
#include "backup/gui/backup_main.h"
#include "backup/window/backup_window.h"
#include "common/gui/run_window.h"
#endif
#ifdef MERO_WITH_WIN32_GUI
#include "backup/window/backup_window.h"
#include "common/win32/run_window.h"
#endif

int main(int argc, char** argv) {
  mero::ProgramEntry window;
#ifdef MERO_WITH_GUI
  window = [](int& n, char** args) {
    return mero::RunWindow<mero::TBackupFrm>(n, args, mero::kBackupAboutLayout);
  };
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
