// Writes the bundled sample program folder: make_sample DIR [TOTAL_BYTES]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/process.h"
#include "common/platform/utf8_path.h"
#include "scripts/sample_set.h"

// Exits with 2 for a wrong number of arguments and 1 when the folder or a file cannot be written.
int main(int argc, char** argv) {
  const std::vector<std::string> args = mero::ProgramArguments(argc, argv);
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: make_sample DIR [TOTAL_BYTES]\n");
    return 2;
  }
  try {
    // WriteSampleProgramDir needs an existing folder; one that is already there is accepted.
    std::filesystem::create_directories(mero::PathFromUtf8(args[0]));
    // A total of 0 still gives non-empty files, from the bytes added per position.
    const std::uint64_t total =
        args.size() == 2 ? std::strtoull(args[1].c_str(), nullptr, 10) : mero::kDefaultSampleBytes;
    mero::WriteSampleProgramDir(args[0], total);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
