/*
 * Prepares the process first, then runs the window when there are no arguments and one was given,
 * otherwise the command line.
 */
#include "common/cli/program_main.h"

#include "common/platform/process.h"
#include "common/platform/terminal.h"

namespace mero {

int ProgramMain(int argc, char** argv, const ProgramEntry& window,
                const ProgramEntry& command_line) {
  PrepareProcess();
  if (argc == 1 && window) {
    LeaveOwnConsole();
    return window(argc, argv);
  }
  UseParentConsole();
  return command_line(argc, argv);
}

}  // namespace mero
