// Writes the bundled sample program folder: make_sample DIR [TOTAL_BYTES]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "scripts/sample_set.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_sample DIR [TOTAL_BYTES]\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    const std::uint64_t total =
        argc == 3 ? std::strtoull(argv[2], nullptr, 10) : mero::kDefaultSampleBytes;
    mero::WriteSampleProgramDir(argv[1], total);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
