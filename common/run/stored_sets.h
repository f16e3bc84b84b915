#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "common/platform/file_system.h"

namespace mero {

// What a look at a set's files says of it.
enum class SetVerdict {
  kLengthsMatch,  // its sums read, and its index and volume are as long as they say
  kBytesMatch,    // ... and every byte of them matches the sums (the full look only)
  kNoSums,        // a set of an earlier version, without sums: it cannot be checked
  kNewerSums,     // sums of a later version than this one knows: not checked
  kDamaged,       // `problem` says what is wrong
};

// One set stored in a backup folder: the latest or a generation.
struct StoredSet {
  std::string name;             // kLatestSetName for the latest, else the generation's folder name
  std::string dir;              // its folder, ending in a separator
  std::optional<SetInfo> info;  // none where its sums do not record it
  SetVerdict verdict = SetVerdict::kDamaged;
  std::string problem;  // in Polish, for kDamaged
};

// How the messages name generation `name`: its folder in the backup folder.
std::string GenerationLabel(const std::string& name);

// The folder of the set called `name` in backup folder `dir` (ending in a separator): `dir`
// itself for the latest.
std::string SetFolder(const std::string& dir, const std::string& name);

// The sets of backup folder `dir` (ending in a separator), the latest first where its index
// is there, then the generations, newest first. Quick by default: the sums are read and the
// lengths compared; `every_byte` reads all of the index and the volume too. Reads only, and
// a file that cannot be read makes its set damaged, never the listing fail.
std::vector<StoredSet> ListStoredSets(FileSystem& fs, const std::string& dir,
                                      bool every_byte = false);

}  // namespace mero
