#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/run_support.h"
#include "common/user_interface.h"

namespace mero {

// What one Start of the restore asks for.
struct RestoreRequest {
  std::string program_dir;  // the folder whose files are replaced, ending in a separator
  Location source;
  bool confirmed = false;  // the user agreed beforehand: the warning is not asked
};

// One whole restore, as the window's Start and the command line run it: holds the
// program folder, asks the warning, checks the source folder, rebuilds the archive from
// the folder or the media and recreates its files. Tells the user every failure and the
// success itself. An IoError leaves it with the program folder released.
RunOutcome RunRestore(const RestoreRequest& request, Env& env, UserInterface& ui);

}  // namespace mero
