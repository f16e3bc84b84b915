/*
 * Starts the Qt application, builds the restore window with its about box and runs the event loop
 * for the exit code.
 */
#include "restore/gui/window_main.h"

#include "common/gui/application.h"
#include "common/gui/frm_about.h"
#include "common/platform/program_path.h"
#include "common/system_env.h"
#include "restore/gui/zdysku.h"

namespace mero {

int RunRestoreWindow(int& argc, char** argv) {
  const auto app = StartApplication(argc, argv);
  QtDialogs dialogs;
  SystemEnv system;
  TOdtwForm window(WindowEnv{ProgramDirectory(), ProgramFilePath(), system.env(), dialogs});
  // Declared after the window, so it is destroyed first, while the window it points to still
  // exists.
  TAboutBox about(kRestoreAboutLayout, &window);
  window.SetAboutBox(&about);
  window.show();
  return app->exec();
}

}  // namespace mero
