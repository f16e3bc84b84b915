#include <cstdio>

#ifdef MERO_WITH_GUI
#include "backup/gui/window_main.h"
#endif

int main(int argc, char** argv) {
#ifdef MERO_WITH_GUI
  if (argc == 1) return mero::RunBackupWindow(argc, argv);
#endif
  (void)argv;
  std::fprintf(stderr, "Zabezpiecz: not yet available\n");
  return 2;
}
