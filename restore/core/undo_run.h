#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/run/run_support.h"
#include "common/ui/user_interface.h"

namespace mero {

// Takes the last restore into `program_dir` (ending in a separator) back: the files it
// replaced return from the folder they were kept in (kBeforeRestoreFolder), the files it
// put there (and one it made where none was) go aside into a new such folder in turn, all
// through one plan, so that the undo can itself be undone; the folder it took them from
// goes once it is done. Holds the program folder and settles an interrupted run first, as
// the restore does; asks nothing. Tells the user a refusal, a failure and the outcome.
RunOutcome RunUndo(const std::string& program_dir, Env& env, UserInterface& ui);

// Whether `program_dir` holds a restore that can be undone.
bool CanUndoRestore(const std::string& program_dir, FileSystem& fs);

}  // namespace mero
