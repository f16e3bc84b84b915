#pragma once

#include <QString>
#include <string>

namespace mero {

// The title a program has until it sets its own: the program file's name without its
// extension, the first letter upper-case and the rest lower-case ("Zabezpiecz").
QString DefaultAppTitle(const std::string& program_file);

}  // namespace mero
