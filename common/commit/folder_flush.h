#pragma once

#include <string>

#include "common/platform/file_system.h"

namespace mero {

// Flushes the entries of folder `dir` where it can. For the flushes after a step is done:
// one that fails only means the next run may find the plan again, or the leftovers, and
// see that nothing is left to do.
void TrySyncDir(const std::string& dir, FileSystem& fs);

}  // namespace mero
