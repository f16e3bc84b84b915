#pragma once

#include <optional>
#include <string>

#include "common/platform/file_system.h"
#include "common/platform/machine.h"
#include "common/ui/user_interface.h"

namespace mero {

// A folder a set is recreated in beside the records, for looking at an older set without
// replacing anything: one made for it, or an empty one.
struct IntoFolder {
  std::string dir;    // ending in a separator
  bool made = false;  // made for this run, and removed again when nothing comes into it
};

// Takes `given` as the folder a restore recreates its set in: made when it is not there
// (in a folder that is), taken when it is an empty folder. Refused, after telling the
// user, when it holds anything, is no folder, cannot be made, is the program folder
// `program_dir` or lies within the backup folder `backup_dir`.
std::optional<IntoFolder> TakeIntoFolder(const std::string& given, const std::string& program_dir,
                                         const std::string& backup_dir, UserInterface& ui,
                                         FileSystem& fs, Machine& machine);

}  // namespace mero
