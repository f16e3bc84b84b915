#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "common/platform/file_system.h"
#include "common/run/damage_mark.h"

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
  std::string problem;     // in Polish, for kDamaged
  std::string identity{};  // from its sums, where they can be read
  // What a check that found it damaged left in its folder: kept even where a quick look
  // finds nothing wrong, as only reading every byte finds a changed one.
  std::optional<DamageMark> mark{};
};

// How the messages name generation `name`: its folder in the backup folder.
std::string GenerationLabel(const std::string& name);

// The folder of the set called `name` in backup folder `dir` (ending in a separator): `dir`
// itself for the latest.
std::string SetFolder(const std::string& dir, const std::string& name);

// The sets of backup folder `dir` (ending in a separator), the latest first where its index
// is there, then the generations, newest first. Quick by default: the sums are read and the
// lengths compared; `every_byte` reads all of the index and the volume too. Reads only, and
// a file that cannot be read makes its set damaged, never the listing fail. A set's damage
// mark counts only while it names the set's identity.
std::vector<StoredSet> ListStoredSets(FileSystem& fs, const std::string& dir,
                                      bool every_byte = false);

// One set, called `name`, in its folder `dir`, looked at as ListStoredSets does.
StoredSet LookAtSet(FileSystem& fs, const std::string& name, const std::string& dir,
                    bool every_byte);

}  // namespace mero
