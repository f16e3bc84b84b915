#pragma once

#include <string>

#include "common/run/rclone.h"
#include "common/run/run_support.h"
#include "restore/core/read_from_folder.h"

namespace mero {

// What one Start of the restore asks for.
struct RestoreRequest {
  std::string program_dir;  // the folder whose files are replaced, ending in a separator
  Location source;
  bool confirmed = false;  // the user agreed beforehand: the warning is not asked
  // From a folder: the set to read, "" or kLatestSetName for the latest, else the name of
  // one of its generations; from a remote, the newest complete set or one of its folders.
  std::string set = {};
  // A set in the folder that an earlier version most likely wrote over one of ours.
  WithoutSums without_sums = WithoutSums::kAsk;
  // The rclone program a restore from a remote runs.
  std::string rclone = kRcloneProgram;
  // From a folder: where the set is recreated instead of the program folder, a new or an
  // empty folder, with nothing of the program folder touched and no warning; "" for none.
  std::string into = {};
};

}  // namespace mero
