// Placeholder until the window is built.
#include "backup/gui/window_main.h"

#include <cstdio>

namespace mero {

int RunBackupWindow(int&, char**) {
  std::fprintf(stderr, "okno nie jest jeszcze dostępne\n");
  return 2;
}

}  // namespace mero
