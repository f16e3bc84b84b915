#pragma once

#include <functional>

namespace mero {

// A program's entry: without arguments its window, where it was built with one; with
// them its command line.
using ProgramEntry = std::function<int(int& argc, char** argv)>;
int ProgramMain(int argc, char** argv, const ProgramEntry& window,
                const ProgramEntry& command_line);

}  // namespace mero
