#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mero {

// A program run as a child of this one, to its end, with no input.
struct ChildCommand {
  // The program first, as a path or as a name looked for on the PATH; then its arguments,
  // each handed over as it is, through no shell, so that no character of one splits it
  // or starts another command.
  std::vector<std::string> argv;
  // Gets the child's standard output piece by piece as it comes; may be empty, and then
  // the output is dropped. What it raises stops the child and leaves Run.
  std::function<void(const char* bytes, std::size_t n)> on_output{};
};

// How a child ended.
struct ChildEnd {
  bool missing = false;  // the program is not there, or is no program
  int start_error = 0;   // the system's code when it could not be started, 0 when it was
  int exit_code = -1;    // its exit code; -1 when a signal ended it
  bool stopped = false;  // a request to stop this run ended it
  std::string errors;    // the end of its standard error
};

// Starts programs. A request to stop the run (see StopOnSignals) stops the child too.
class ChildPrograms {
 public:
  virtual ~ChildPrograms() = default;
  virtual ChildEnd Run(const ChildCommand& command) = 0;

  // The system's.
  static ChildPrograms& Default();
  // Starts nothing: every program is missing. For an Env that runs no other program.
  static ChildPrograms& None();
};

}  // namespace mero
