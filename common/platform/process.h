#pragma once

#include <string>
#include <vector>

namespace mero {

// Called first in each program's main, once for the whole process, before anything that
// could load a library. On Windows libraries are from then on loaded from the system
// folder only, never from the program's folder; and a drive without a medium answers
// with an error code instead of the system's own "no disk" box, so that the programs'
// question is the one the user sees.
void PrepareProcess();

// The arguments after the program name, in UTF-8. Windows hands them over as UTF-16
// text; `argv` there holds them in the system's code page, which lacks most letters.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace mero
