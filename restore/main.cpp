#include <cstdio>

int main() {
  std::fprintf(stderr, "Odtworz: not yet available\n");
  return 2;
}
