#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "common/platform/file_system.h"
#include "common/ui/user_interface.h"

namespace mero {

// The plan of an unfinished replacement, beside the files it replaces.
inline constexpr const char* kJournalName = "Merolinta#.jrn";

// What a replacement is for; a recovery names it to the user.
enum class ReplaceKind : char { kRestore = 'R', kBackup = 'B' };

// One file of a set replaced in one folder; all three are bare names in that folder (the
// aside one in the folder of KeepAside, when given).
struct Replacement {
  std::string name;   // the file replaced, as the folder stores it; it may not exist yet
  std::string temp;   // the new file, already written and flushed beside it
  std::string aside;  // where the current file waits until the whole set is in place
};

// Where a replacement keeps the earlier files instead of removing them: they go aside
// into `parent`/`assembling` (sub-folders of the replacement's folder, made and flushed
// before), and once every new file is in place that folder is renamed `parent`/`kept`,
// so that the earlier set appears under that name whole or not at all. All three are
// bare names.
struct KeepAside {
  std::string parent;
  std::string assembling;
  std::string kept;
};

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
void ReplaceFiles(const std::string& dir, ReplaceKind kind, const std::vector<Replacement>& set,
                  FileSystem& fs, const KeepAside* keep = nullptr);

// Puts the new file `temp` in place of `name` in `dir` by one rename, which needs no
// journal; the replaced file's permission bits and owner pass to the new one. On failure
// raises the IoError, with the temporary removed; once the rename is done, the folder is
// flushed as far as it can be and the replacement counts as done.
void ReplaceFile(const std::string& dir, const std::string& name, const std::string& temp,
                 FileSystem& fs);

// Flushes the entries of folder `dir` where it can. For the flushes after a step is done:
// one that fails only means the next run may find the plan again, or the leftovers, and
// see that nothing is left to do.
void TrySyncDir(const std::string& dir, FileSystem& fs);

enum class Recovery {
  kNone,        // no unfinished plan
  kCompleted,   // every new file is in place
  kRolledBack,  // every file is as before the plan
  kRefused,     // neither could be done; the user was told what to do
};

// Finds an unfinished plan in `dir` and completes it, or rolls it back where the new
// files are no longer whole; says which in one line through `ui`. A plan cut short
// before its first rename is dropped without a word, as nothing had changed. Where it
// can do neither, or a file call fails, shows what stands where and what to do.
Recovery RecoverReplacement(const std::string& dir, UserInterface& ui, FileSystem& fs);

// What RecoverReplacement would do in `dir` now, found without changing anything.
struct ForeseenRecovery {
  Recovery recovery = Recovery::kNone;  // kNone also for a plan that changed nothing yet
  bool plan = false;                    // something stands at the plan's name
  ReplaceKind kind = ReplaceKind::kRestore;
};
ForeseenRecovery ForeseeRecovery(const std::string& dir, FileSystem& fs);

}  // namespace mero
