#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/restore_check.h"

// One transfer set per input, restored from a folder; a broken promise stops the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mero::fuzz;
  const std::string problem = RestoreChecked(Source::kFolder, DecodeTransferSet(data, size)).broken;
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
