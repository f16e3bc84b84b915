#pragma once

#include <functional>
#include <string>

#include "common/platform/file_system.h"
#include "common/run/records_guard.h"
#include "common/run/undo_folders.h"
#include "common/ui/user_interface.h"
#include "restore/core/set_reading.h"

namespace mero {

// Each operation reports every failure to the user itself and returns false; an
// IoError from a read, write or close it does not test itself leaves it, with every
// file it opened closed. Folder paths end in a separator.

// Rebuilds the staging pair in `program_dir` from the transfer set in `backup_dir`, for a
// check that reads a set as a whole.
bool ReadFromFolder(const std::string& backup_dir, const std::string& program_dir,
                    UserInterface& ui, FileSystem& fs, SetReading* reading = nullptr,
                    WithoutSums without_sums = WithoutSums::kRefuse);

// Recreates every file the transfer set in `backup_dir` lists in `program_dir`, all or
// nothing, straight from the set: no staging pair is made. What is cheap to check (the
// index, the sums, the lengths) is checked before anything is written; the files are
// then written beside their names, the set checked against its sums as it is read, and
// `agreed` asked only once all of it matched them. Nothing is replaced unless it says
// yes; a No, as any failure, removes what was written and returns false. On true,
// `reading`, when given, says what was read. With `guard`, the files are replaced only
// while no other program holds them (see RecordsGuard). With `undo` the files replaced
// are kept for an undo (see UnpackSource).
bool RestoreFromFolder(const std::string& backup_dir, const std::string& program_dir,
                       UserInterface& ui, FileSystem& fs, const std::function<bool()>& agreed,
                       SetReading* reading = nullptr,
                       WithoutSums without_sums = WithoutSums::kRefuse,
                       RecordsGuard* guard = nullptr, UndoKeeping* undo = nullptr);

}  // namespace mero
