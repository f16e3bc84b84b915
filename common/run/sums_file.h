#pragma once

#include <string>

#include "common/format/set_sums.h"
#include "common/platform/file_system.h"

namespace mero {

// Leads the path of a sums file that cannot be read as one.
extern const char* const kDamagedSums;
// Follows the path of a sums file of a later version: the set is taken as one without sums.
extern const char* const kNewerSums;
// Leads the path of a staging file that no longer holds the bytes that were packed.
extern const char* const kChangedSincePacking;

enum class SumsRead {
  kRead,
  kMissing,     // nothing of that name: a set written without sums
  kCannotOpen,  // there, but not a plain file, or one that cannot be opened
  kDamaged,     // not a sums file this program can read, or one that lost bytes
  kUnfinished,  // the filler a backup puts there until it knows the sums: it never ended
  kNewer,       // sums of a later version than this program knows: the set is not checked
};

// Reads the sums file at `path` into `out`. For kCannotOpen, `cause` (when given) gets the
// system's code. Raises IoError when a read fails.
SumsRead ReadSumsFile(FileSystem& fs, const std::string& path, SetSums& out, int* cause = nullptr);

}  // namespace mero
