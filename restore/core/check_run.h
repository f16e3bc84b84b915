#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/run/recovery.h"
#include "common/run/run_support.h"
#include "common/ui/user_interface.h"
#include "restore/core/restore_request.h"

namespace mero {

// A check without restoring, as the command line runs it: holds the program folder and
// the source folder, says what an interrupted run left in them for the next one, reads
// the whole set as a restore would, through every test the restore runs before it
// changes anything, and names the files of the program folder that differ from it.
// Changes nothing anywhere and writes nothing. Its last line is the verdict, also after
// an IoError, which it reports itself. `done` when the set passed and the program
// folder matches it.
RunOutcome RunCheck(const RestoreRequest& request, Env& env, UserInterface& ui);

// Says what an interrupted backup or restore left in `dir` and what the next run that
// takes the folder does about it; changes nothing there.
void ReportWaitingWork(const std::string& dir, FolderRole role, FileSystem& fs, UserInterface& ui);

}  // namespace mero
