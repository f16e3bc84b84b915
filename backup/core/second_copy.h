#pragma once

#include <optional>
#include <string>

#include "backup/core/write_to_folder.h"
#include "common/platform/env.h"
#include "common/run/rclone.h"
#include "common/run/retention.h"
#include "common/settings/settings.h"
#include "common/ui/user_interface.h"

namespace mero {

// Where a backup puts its second copy, and how.
struct SecondCopyRequest {
  // As the user gave it: a folder (a share, a NAS) or "rclone:REMOTE:path".
  std::string target;
  std::string rclone = kRcloneProgram;    // the program run for a remote
  std::optional<RetentionPolicy> keep{};  // the sets kept there, as in the first
  OtherSource other_source = OtherSource::kRefuse;
};

// How the second copy ended.
struct SecondCopyResult {
  bool done = false;
  std::string where;       // "w folderze X" or "w rclone:REMOTE:path/2026-12-16_1530"
  std::string place = {};  // the folder, or "rclone:REMOTE:path/2026-12-16_1530"
};

// The second copy a folder backup makes: to `target` when given, else to where the
// settings' DrugaKopia says, through the rclone the settings name; none when neither
// names a destination.
std::optional<SecondCopyRequest> SecondCopyOf(const std::optional<std::string>& target,
                                              FileSystem& fs, const SettingsLocation& settings,
                                              const std::optional<RetentionPolicy>& keep,
                                              OtherSource other_source);

// Copies the latest set of `first_dir`, verified there, with its sums file to the second
// destination: into a folder exactly as into the first (the latest at its place, the
// earlier one into Poprzednie, through the same plan and rules); to a remote into a folder
// of its own, `path/<when>/`, its index and volume first and its sums file last, each read
// back after it went up, then the incomplete folders an earlier copy left and the sets
// beyond the rules removed. The first copy is never touched. Tells the user every failure
// itself; an IoError of the first destination's files passes on.
SecondCopyResult WriteSecondCopy(const std::string& program_dir, const std::string& first_dir,
                                 const SecondCopyRequest& request, Env& env, UserInterface& ui);

}  // namespace mero
