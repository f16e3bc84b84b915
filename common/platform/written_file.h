#pragma once

#include <string>

#include "common/platform/file_system.h"

namespace mero {

// Writes `content` as the new file `path`, synced and closed, ready to be put in place:
// 0, or the error code with nothing left at `path` (ENOSPC for a short write).
int WriteNewFile(FileSystem& fs, const std::string& path, const std::string& content);

}  // namespace mero
