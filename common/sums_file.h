#pragma once

#include <string>

#include "common/format/set_sums.h"
#include "common/platform/file_system.h"

namespace mero {

// Leads the path of a sums file that cannot be read as one.
extern const char* const kDamagedSums;
// Leads the path of a staging file that no longer holds the bytes that were packed.
extern const char* const kChangedSincePacking;

enum class SumsRead {
  kRead,
  kMissing,     // no file of that name: a set written without sums
  kCannotOpen,  // there, but it cannot be opened
  kDamaged,     // not a sums file this program can read, or one that lost bytes
};

// Reads the sums file at `path` into `out`. Raises IoError when a read fails.
SumsRead ReadSumsFile(FileSystem& fs, const std::string& path, SetSums& out);

}  // namespace mero
