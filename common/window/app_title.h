#pragma once

#include <string>

namespace mero {

// The title a program has until it sets its own: the program file's name without its
// folder and last extension, the first letter upper-case and the rest lower-case
// ("Zabezpiecz"). Letters beyond ASCII keep their case.
std::string DefaultAppTitle(const std::string& program_file);

}  // namespace mero
