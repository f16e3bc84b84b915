#pragma once

#include <string>

namespace mero {

// Where the window is a toolkit of its own (Qt on Linux), it is built as a module beside
// the program file, loaded only when the window opens: the command line, which scheduled
// backups and scripts use, starts without loading the toolkit's libraries (0.07 s
// from a cold disk) and works where they are not installed.

// The one function a window module exports, under this name: runs the program's window
// until it is closed; the program's exit code.
using WindowModuleEntry = int (*)(int* argc, char** argv);
inline constexpr const char* kWindowModuleEntry = "MeroWindowMain";

// Runs the window of the module `file_name` beside the program file. Where no display is
// set up or the module cannot be loaded, says so in Polish on standard error and returns
// 2, as a usage error of the command line does.
int RunWindowModule(const std::string& file_name, int& argc, char** argv);

}  // namespace mero
