#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/format/checksum.h"
#include "common/format/set_info.h"
#include "common/format/set_sums.h"
#include "common/platform/file_system.h"
#include "common/run/records_guard.h"
#include "common/ui/user_interface.h"

namespace mero {

// Each operation reports every failure to the user itself and returns false; an
// IoError from a read, write or close it does not test itself leaves it, with every
// file it opened closed. Folder paths end in a separator.

// Packs the files of `backup_set` from `program_dir` into the staging pair there, for
// the media. The sums record what the set is when `info` is given; without it, they are
// as earlier versions wrote them. With `guard`, the set is packed as one moment of the
// files (see RecordsGuard), packed again while another program changes them.
bool PackBackupSet(const std::string& program_dir, const std::vector<std::string>& backup_set,
                   UserInterface& ui, FileSystem& fs, const SetInfo* info = nullptr,
                   RecordsGuard* guard = nullptr);

// The steps of a packing that the staging pair and the folder backup share.

// Every file of `backup_set` is in `program_dir` and the index can describe them all;
// false after telling the user. `total` gets the sum of their sizes.
bool SetReadyToPack(const std::string& program_dir, const std::vector<std::string>& backup_set,
                    UserInterface& ui, FileSystem& fs, std::int64_t& total);

// The checksums of a packing, made from the bytes as they pass.
struct PackSums {
  Hasher index;
  Hasher data;
  Hasher file;
  SetSums set;
  // What the set is, when the run says so; its counts are filled in at the end.
  std::optional<SetInfo> info;
};

// Where a packing goes: an open index and data file.
struct PackTarget {
  File& index;
  File& data;
  // Gets the bytes of data written so far after every block; may be empty.
  std::function<void(std::int64_t)> on_data;
};

enum class PackOutcome {
  kPacked,
  kStopped,      // reported
  kIndexBroken,  // reported; the index promises bytes the data file does not hold
  kIndexFull,    // not reported: a record did not fit into the index, for lack of room
};

// Writes a record and the contents of each file of the set into `target`, adding them to
// `sums`. A data file that takes less than it is given raises IoError with "no space".
PackOutcome PackFiles(const std::string& program_dir, const std::vector<std::string>& backup_set,
                      UserInterface& ui, FileSystem& fs, PackTarget& target, PackSums& sums);

// The full paths of the files of `backup_set` as `program_dir` stores them, for watching
// them while they are packed; a file not found there keeps its listed name.
std::vector<std::string> StoredPaths(const std::string& program_dir,
                                     const std::vector<std::string>& backup_set, FileSystem& fs);

// The sums of a finished packing of `index_length` and `data_length` bytes, under a new
// set identity; with `info`, when given, completed with the count of files and bytes.
const SetSums& FinishSums(PackSums& sums, std::int64_t index_length, std::int64_t data_length);

}  // namespace mero
