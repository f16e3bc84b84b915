#pragma once

namespace mero {

// Runs the program's window until it is closed; the program's exit code.
int RunRestoreWindow(int& argc, char** argv);

}  // namespace mero
