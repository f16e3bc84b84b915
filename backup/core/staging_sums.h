#pragma once

#include <string>

#include "common/format/set_sums.h"
#include "common/platform/file_system.h"
#include "common/ui/user_interface.h"

namespace mero {

// Reads the sums the packing left beside the staging pair in `program_dir` into `out`.
// False after telling the user why they cannot be had.
bool ReadStagingSums(const std::string& program_dir, UserInterface& ui, FileSystem& fs,
                     SetSums& out);

}  // namespace mero
