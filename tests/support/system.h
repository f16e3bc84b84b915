#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mero::test {

// Sets an environment variable for the life of the object (nullptr: unsets it), then
// puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Why a file marked read-only may still be written by this process, or "" when the mark
// holds: root ignores file modes, and Wine keeps the mark as a file mode.
std::string WhyReadOnlyFilesAreWritable();

struct Outcome {
  int code = -1;
  std::string err;
  std::string out;
};

// Runs the program `exe` with `args`, `input` as its standard input (nothing: an input
// that has already ended). Standard error and standard output come back. Both go to
// files, so neither can fill up and block the program.
Outcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                   const std::optional<std::string>& input = std::nullopt);

}  // namespace mero::test
