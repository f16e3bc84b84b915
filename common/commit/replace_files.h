#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "common/commit/plan_codec.h"
#include "common/platform/file_system.h"

namespace mero {

// A replacement that failed and could not be undone either. Its text names the first
// error, the error of the undo and the state of every file not as it was; the plan
// stays in the folder for the next run to complete or roll back.
class ReplaceError : public std::runtime_error {
 public:
  explicit ReplaceError(const std::string& text) : std::runtime_error(text) {}
};

// Puts every new file in place of its name in `dir` (ending in a separator), all or
// none. A replaced file's permission bits and owner pass to the new one. Before the
// first rename the plan is flushed to the journal, so that a kill at any moment leaves
// what RecoverReplacement completes or rolls back; the earlier files wait aside until
// the last new one is in place, and the first file of `set` is the last to arrive.
// On failure raises the IoError of the failing step, naming the user's file, once every
// file is as it was and the temporaries are gone (and the folder of `keep` is removed);
// or a ReplaceError when the undo failed. With `keep`, its renaming is part of the plan:
// a recovery that completes the plan finishes it, one that rolls back removes the folder.
// With `from`, the new files wait in that folder instead, where they stay on any failure,
// and an entry without one ("" for its temp) only puts its file aside.
void ReplaceFiles(const std::string& dir, ReplaceKind kind, const std::vector<Replacement>& set,
                  FileSystem& fs, const KeepAside* keep = nullptr, const TakeFrom* from = nullptr);

// Puts the new file `temp` in place of `name` in `dir` by one rename, which needs no
// journal; the replaced file's permission bits and owner pass to the new one. On failure
// raises the IoError, with the temporary removed; once the rename is done, the folder is
// flushed as far as it can be and the replacement counts as done.
void ReplaceFile(const std::string& dir, const std::string& name, const std::string& temp,
                 FileSystem& fs);

}  // namespace mero
