#include "restore/gui/window_main.h"

#include <QApplication>

#include "common/gui/frm_about.h"
#include "common/platform/program_path.h"
#include "restore/gui/zdysku.h"

namespace mero {

int RunRestoreWindow(int& argc, char** argv) {
  QApplication app(argc, argv);
  QtDialogs dialogs;
  TOdtwForm window(WindowEnv{ProgramDirectory(), ProgramFilePath(), DriveServices::Default(),
                             FileSystem::Default(), dialogs});
  TAboutBox about(kRestoreAboutLayout, &window);
  window.SetAboutBox(&about);
  window.show();
  return app.exec();
}

}  // namespace mero
