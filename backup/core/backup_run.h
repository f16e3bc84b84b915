#pragma once

#include <optional>
#include <string>

#include "backup/core/second_copy.h"
#include "backup/core/write_to_folder.h"
#include "common/platform/env.h"
#include "common/run/run_support.h"
#include "common/ui/user_interface.h"

namespace mero {

// What one Start of the backup asks for.
struct BackupRequest {
  std::string program_dir;  // the folder whose files are saved, ending in a separator
  Location destination;
  // What a folder backup does with the sets there besides the new one (FolderBackup).
  std::optional<RetentionPolicy> keep{};
  OtherSource other_source = OtherSource::kAsk;
  // A folder backup's second copy, made once the first is verified.
  std::optional<SecondCopyRequest> second_copy = {};
};

// One whole backup, as the window's Start and the command line run it: holds the program
// folder, checks the destination folder, packs the backup set and writes it into the
// folder or onto the media. Tells the user every failure, the success and the outcome
// (where, how much, how long; or what was left unchanged) itself. A second copy that
// fails leaves the first as it is and is told apart in the outcome. An
// IoError leaves it with the program folder released and the progress bar as it was.
// `wait` is how long it waits for a program folder another run holds.
RunOutcome RunBackup(const BackupRequest& request, Env& env, UserInterface& ui,
                     const LockWait& wait = {});

}  // namespace mero
