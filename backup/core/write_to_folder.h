#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "common/platform/file_system.h"
#include "common/run/records_guard.h"
#include "common/run/retention.h"
#include "common/ui/user_interface.h"

namespace mero {

// Reports every failure to the user itself and returns false; an IoError from a read,
// write or close it does not test itself leaves it, with every file it opened closed.
// Folder paths end in a separator.

// What a set being written takes.
struct PackedSet {
  std::int64_t files = 0;
  std::int64_t data = 0;
  std::int64_t all = 0;  // the index, the data and the sums
  // Something of the new set was written at the destination, and removed again if the
  // run failed.
  bool started = false;
  bool no_room = false;  // the destination had no room for it, which the user was told
  // The destination held an earlier set when the writing began.
  bool earlier = false;
  std::string identity{};  // the set's, once packed
  // The older sets the backup removed, by the rules kept or to make room: their folders.
  std::vector<std::string> dropped_sets{};
};

// What to do when the latest set of a backup folder came from another program folder or
// another machine: ask the user (the window), refuse (a command line without its flag)
// or go on (with it).
enum class OtherSource { kAsk, kRefuse, kAllow };

// What a backup into a folder does with the sets there besides the new one.
struct FolderBackup {
  // Which sets of the same program folder stay, the new one counted as the latest; with
  // none the earlier set is removed once the new one is in place, and the generations
  // already there are left as they are.
  std::optional<RetentionPolicy> keep{};
  OtherSource other_source = OtherSource::kAsk;
  // Keeps the set packed to one moment of the files, as for PackBackupSet; may be null.
  RecordsGuard* guard = nullptr;
  // The folder (ending in a separator) of a verified set to copy, index, volume and sums
  // as they are, instead of packing the program folder: a backup's second copy, whose
  // `info` is what those sums say the set is. "" packs.
  std::string copy_of = {};
};

// Packs the files of `backup_set` from `program_dir` straight into `backup_dir` as a
// transfer set of one volume, replacing an earlier set there only once the new one is
// verified on the medium. No staging pair is made. `packed`, when given, gets what the
// set takes: as its files are found before the packing, as written once it is packed.
// `info` as for PackBackupSet. The earlier set becomes a generation (see
// common/format/generations.h) when `options` keeps any, and always when it came from
// another program folder or machine (which is asked about first, see OtherSource). With
// generations kept, those of this program folder that `options.keep` keeps no more go
// once the new set is in place, each named in a note, and sooner, the oldest first, one
// at a time, where the folder has no room for it.
bool WriteToFolder(const std::string& program_dir, const std::vector<std::string>& backup_set,
                   const std::string& backup_dir, UserInterface& ui, FileSystem& fs,
                   PackedSet* packed = nullptr, const SetInfo* info = nullptr,
                   const FolderBackup& options = {});

}  // namespace mero
