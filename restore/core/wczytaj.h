#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"
#include "common/run/records_guard.h"
#include "common/ui/user_interface.h"
#include "restore/core/set_check.h"

namespace mero {

// Each operation reports every failure to the user itself and returns false; an
// IoError from a read, write or close it does not test itself leaves it, with every
// file it opened closed. Folder paths end in a separator.

// What reading a set found out about it.
struct SetReading {
  bool checked = false;  // the set carried sums, and everything read matched them
  // Every file the index lists, with the checksum of its bytes as read.
  std::vector<FileSum> files;
  // What the set is, where its sums record it.
  std::optional<SetInfo> info;
  std::string identity{};  // the set's, from its sums; "" for a set without them
};

// The readers check a set that carries sums as they read it, and refuse what does not
// match them before the staging pair is complete; a set without sums is read as
// before, after a note. On true, `reading`, when given, says what was read.

// Rebuilds the staging pair in `program_dir` from the media in drive `letter`. A
// medium that is not the one asked for, or whose files differ from its sums, is
// refused and asked for again.
bool ReadFromDiskettes(char letter, const std::string& program_dir, UserInterface& ui,
                       DriveServices& drives, FileSystem& fs, SetReading* reading = nullptr);

// Rebuilds the staging pair in `program_dir` from the transfer set in `backup_dir`, for a
// check that reads a set as a whole.
bool ReadFromFolder(const std::string& backup_dir, const std::string& program_dir,
                    UserInterface& ui, FileSystem& fs, SetReading* reading = nullptr);

// Recreates every file the transfer set in `backup_dir` lists in `program_dir`, all or
// nothing, straight from the set: no staging pair is made. What is cheap to check (the
// index, the sums, the lengths) is checked before anything is written; the files are
// then written beside their names, the set checked against its sums as it is read, and
// `agreed` asked only once all of it matched them. Nothing is replaced unless it says
// yes; a No, as any failure, removes what was written and returns false. On true,
// `reading`, when given, says what was read.
bool RestoreFromFolder(const std::string& backup_dir, const std::string& program_dir,
                       UserInterface& ui, FileSystem& fs, const std::function<bool()>& agreed,
                       SetReading* reading = nullptr, RecordsGuard* guard = nullptr);

// Recreates every file the staging pair lists in `program_dir`, all or nothing, then
// deletes the staging pair. With `guard`, the files are replaced only while no other
// program holds them (see RecordsGuard), for both.
bool UnpackArchive(const std::string& program_dir, UserInterface& ui, FileSystem& fs,
                   RecordsGuard* guard = nullptr);

}  // namespace mero
