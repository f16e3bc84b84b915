/*
 * Passes ProgramMain the command line handler together with a window entry chosen at compile time.
 * The Win32 assignment comes second and so replaces the Qt one when both macros are defined; with
 * neither, no window entry is assigned.
 */
#include "common/cli/program_main.h"
#include "restore/cli/command_line.h"

#ifdef MERO_WITH_GUI
#include "common/cli/window_module.h"
#endif
#ifdef MERO_WITH_WIN32_GUI
#include "common/win32/run_window.h"
#include "restore/window/restore_window.h"
#endif

int main(int argc, char** argv) {
  mero::ProgramEntry window;
#ifdef MERO_WITH_GUI
  window = [](int& n, char** args) { return mero::RunWindowModule(MERO_WINDOW_MODULE, n, args); };
#endif
#ifdef MERO_WITH_WIN32_GUI
  // Where both are built, Windows shows its own.
  window = [](int&, char**) {
    return mero::RunWin32Window<mero::RestoreWindow>(mero::kRestoreWindowLayout,
                                                     mero::kRestoreAboutLayout);
  };
#endif
  return mero::ProgramMain(argc, argv, window, mero::RestoreCommandLine);
}
