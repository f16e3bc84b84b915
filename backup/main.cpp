#include <cstdio>

int main() {
  std::fprintf(stderr, "Zabezpiecz: not yet available\n");
  return 2;
}
