// The restore program's Qt window, as the module its program file loads when the window
// opens.
#include "common/gui/run_window.h"
#include "restore/gui/zdysku.h"
#include "restore/window/restore_window.h"

extern "C" __attribute__((visibility("default"))) int MeroWindowMain(int* argc, char** argv) {
  return mero::RunWindow<mero::TOdtwForm>(*argc, argv, mero::kRestoreAboutLayout);
}
