#pragma once

#include <string>
#include <vector>

namespace mero {

// The 63 files of the application that a backup packs, in the order of the index.
const std::vector<std::string>& BackupSet();

}  // namespace mero
