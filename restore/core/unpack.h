#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/platform/file_system.h"
#include "common/run/copy.h"
#include "common/run/records_guard.h"
#include "common/run/undo_folders.h"
#include "common/ui/user_interface.h"

namespace mero {

// Each operation reports every failure to the user itself and returns false; an
// IoError from a read, write or close it does not test itself leaves it, with every
// file it opened closed. Folder paths end in a separator.

// Recreates every file the staging pair lists in `program_dir`, all or nothing, then
// deletes the staging pair. With `guard`, the files are replaced only while no other
// program holds them (see RecordsGuard); with `undo` the files replaced are kept for an
// undo (see UnpackSource).
bool UnpackArchive(const std::string& program_dir, UserInterface& ui, FileSystem& fs,
                   RecordsGuard* guard = nullptr, UndoKeeping* undo = nullptr);

// The unpacking as the staging pair and the folder restore share it.

// Every whole record of `index`; nothing when there are more than an archive holds.
std::optional<std::vector<IndexRecord>> ReadRecords(File& index);

// Where an unpacking takes its files from.
struct UnpackSource {
  std::string index_path;  // named in the messages about the index
  // Read from its position, file after file; may be null when the records list no bytes.
  File* data;
  // Sees every chunk of data as it is written into a file; may be empty.
  CopiedChunk on_data;
  // Runs once every file is written beside its name, before any is put in place; false
  // (after telling the user) refuses the set and removes what was written.
  std::function<bool()> before_commit;
  // Keeps other programs off the files replaced (see RecordsGuard); may be null.
  RecordsGuard* guard = nullptr;
  // Where given, the files replaced are not removed but kept, by the same plan, in a
  // folder of kBeforeRestoreFolder named by its time, whose name it then gets.
  UndoKeeping* undo = nullptr;
  // The user is asked in `before_commit`: until then the files written are the set
  // being checked, not the records being recreated, and the status says so.
  bool asks_before_commit = false;
};

// Recreates every file of `records` in `program_dir` from `source`, all or nothing: each
// is written and flushed beside its name, then all are put in place through the plan.
// False after a reported failure, with the program folder as it was.
bool UnpackRecords(const std::string& program_dir, const std::vector<IndexRecord>& records,
                   UnpackSource& source, UserInterface& ui, FileSystem& fs);

}  // namespace mero
