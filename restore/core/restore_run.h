#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/run/run_support.h"
#include "common/ui/user_interface.h"
#include "restore/core/restore_request.h"

namespace mero {

// One whole restore, as the window's Start and the command line run it: holds the
// program folder, checks the source folder, and recreates the set's files straight from
// the folder, or from the archive it rebuilds from the media. The warning comes before
// anything of the program folder's data is replaced: from a folder once the set is found
// and read whole and its files are written beside their names, so that a folder without
// a set or with a damaged one is said first; from media before the first medium. Tells the user
// every failure, the success and the outcome itself. An IoError leaves it with the program folder
// released.
// Another program holding the files it replaces stops it before anything is replaced
// (see RecordsGuard), after asking or waiting as `wait` says.
RunOutcome RunRestore(const RestoreRequest& request, Env& env, UserInterface& ui,
                      const LockWait& wait = {});

}  // namespace mero
