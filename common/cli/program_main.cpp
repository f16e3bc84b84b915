#include "common/cli/program_main.h"

#include "common/platform/terminal.h"

namespace mero {

int ProgramMain(int argc, char** argv, const ProgramEntry& window,
                const ProgramEntry& command_line) {
  if (argc == 1 && window) {
    LeaveOwnConsole();
    return window(argc, argv);
  }
  return command_line(argc, argv);
}

}  // namespace mero
