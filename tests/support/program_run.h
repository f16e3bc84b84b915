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

// `command` run where it sees no other process than its own (a process namespace of its
// own, with its own /proc), where that can be made (as root); else `command` as it is.
// The programs look through every process for one that holds the records: alone, they
// make the same system calls in every run, which a kill at the nth call needs.
std::vector<std::string> AmongItsOwnProcesses(const std::vector<std::string>& command);

// Options of strace that run the traced program without the leak checker of a sanitized
// build: it cannot work under a tracer and would fail every run at its end. The memory
// checks stay on; a plain build ignores the setting.
inline const std::vector<std::string> kStraceWithoutLeakCheck = {"-E",
                                                                 "LSAN_OPTIONS=detect_leaks=0"};

}  // namespace mero::test
