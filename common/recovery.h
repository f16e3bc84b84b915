#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/user_interface.h"

namespace mero {

// Finishes or undoes a replacement of a set of files that an earlier run left half done
// (a crash, a power cut) over `program_dir`, so that this run starts from whole files.
// Called by each run once it holds the program folder.
void RecoverInterruptedCommit(const std::string& program_dir, Env& env, UserInterface& ui);

}  // namespace mero
