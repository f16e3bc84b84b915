// The backup program's Qt window, as the module its program file loads when the window
// opens.
#include "backup/gui/backup_main.h"
#include "backup/window/backup_window.h"
#include "common/gui/run_window.h"

extern "C" __attribute__((visibility("default"))) int MeroWindowMain(int* argc, char** argv) {
  return mero::RunWindow<mero::TBackupFrm>(*argc, argv, mero::kBackupAboutLayout);
}
