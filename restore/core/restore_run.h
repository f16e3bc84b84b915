#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/run/backup_sets.h"
#include "common/run/rclone.h"
#include "common/run/recovery.h"
#include "common/run/run_support.h"
#include "common/ui/user_interface.h"

namespace mero {

// What one Start of the restore asks for.
struct RestoreRequest {
  std::string program_dir;  // the folder whose files are replaced, ending in a separator
  Location source;
  bool confirmed = false;  // the user agreed beforehand: the warning is not asked
  // From a folder: the set to read, "" or kLatestSetName for the latest, else the name of
  // one of its generations; from a remote, the newest complete set or one of its folders.
  std::string set = {};
  // The rclone program a restore from a remote runs.
  std::string rclone = kRcloneProgram;
};

// One whole restore, as the window's Start and the command line run it: holds the
// program folder, checks the source folder, and recreates the set's files straight from
// the folder, or from the archive it rebuilds from the media. The warning comes before
// anything of the program folder's data is replaced: from a folder once the set is found
// and read whole and its files are written beside their names, so that a folder without
// a set or with a damaged one is said first; from media before the first medium. Tells the user
// every failure, the success and the outcome itself. An IoError leaves it with the program folder
// released.
RunOutcome RunRestore(const RestoreRequest& request, Env& env, UserInterface& ui);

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

// The sets of the backup folder the request names, newest first, one line each: its name for
// --set, when and where it was made, how much it holds and whether its sums check, quickly
// (the lengths) or, with `every_byte`, reading all of it. Holds the folder, changes
// nothing. False, after telling the user, when the folder holds no set or cannot be used.
bool RunList(const RestoreRequest& request, bool every_byte, Env& env, UserInterface& ui);
// One line of that listing.
std::string SetLine(const BackupSet& set, const std::string& program_dir, Machine& machine);

}  // namespace mero
