// Placeholder until the window is built.
#include "restore/gui/window_main.h"

#include <cstdio>

namespace mero {

int RunRestoreWindow(int&, char**) {
  std::fprintf(stderr, "okno nie jest jeszcze dostępne\n");
  return 2;
}

}  // namespace mero
