#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mero::test {

// How a program started by a test ended.
struct Ran {
  int code = -1;    // the exit code, -1 when a signal ended it
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string err;  // standard output and error, as one text
};

// Runs `command` (the program's path first) with no input; `prepare` runs in the child
// first, to change its environment. Output goes to a file, so nothing can block.
Ran RunProgram(const std::vector<std::string>& command,
               const std::function<void()>& prepare = nullptr);

}  // namespace mero::test
