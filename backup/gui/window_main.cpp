/*
 * Opens the backup window in Qt and runs its event loop until the application quits, returning the
 * loop's exit code.
 */
#include "backup/gui/window_main.h"

#include "backup/gui/backup_main.h"
#include "common/gui/application.h"
#include "common/gui/frm_about.h"
#include "common/platform/program_path.h"
#include "common/system_env.h"

namespace mero {

int RunBackupWindow(int& argc, char** argv) {
  // Qt needs the application object before any widget; declared first, it is also destroyed last.
  const auto app = StartApplication(argc, argv);
  QtDialogs dialogs;
  SystemEnv system;
  TBackupFrm window(WindowEnv{ProgramDirectory(), ProgramFilePath(), system.env(), dialogs});
  TAboutBox about(kBackupAboutLayout, &window);
  window.SetAboutBox(&about);
  window.show();
  return app->exec();
}

}  // namespace mero
