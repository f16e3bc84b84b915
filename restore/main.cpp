#include <cstdio>

#ifdef MERO_WITH_GUI
#include "restore/gui/window_main.h"
#endif

int main(int argc, char** argv) {
#ifdef MERO_WITH_GUI
  if (argc == 1) return mero::RunRestoreWindow(argc, argv);
#endif
  (void)argv;
  std::fprintf(stderr, "Odtworz: not yet available\n");
  return 2;
}
