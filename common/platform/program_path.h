#pragma once

#include <string>

namespace mero {

// The full path of the running program file.
std::string ProgramFilePath();
// The folder of the running program file, ending in a separator.
std::string ProgramDirectory();

}  // namespace mero
