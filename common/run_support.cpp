/*
 * Takes what a run must have before it works: the program folder, a medium, the user's folder.
 * Each step that fails tells the user why and returns false.
 */
#include "common/run_support.h"

#include "common/messages.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

const char* const kNotAFolder = "Podana ścieżka wskazuje plik, a nie folder: ";

}  // namespace

bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui) {
  if (lock.TryTake(program_dir)) return true;
  ui.ShowMessage(kRunBusy);
  return false;
}

bool MediumLock::Take(const std::string& root, const std::string& program_dir, UserInterface& ui) {
  // Destroys the lock on the previous medium first, so that one is let go even when the new one is
  // refused.
  lock_.emplace();
  if (lock_->TryTake(root, program_dir)) return true;
  lock_.reset();
  ui.ShowMessage(kTransferBusy + root);
  return false;
}

bool TakeFolder(const std::string& given, const char* empty_text, const char* missing_text,
                UserInterface& ui, FileSystem& fs, RunOutcome& outcome) {
  if (given.empty()) {
    ui.ShowMessage(empty_text);
    return false;
  }
  // Stored before the check, so a caller can find the folder filled in although this returned
  // false.
  outcome.folder = WithTrailingSeparator(given);
  if (!fs.DirExists(outcome.folder)) {
    // "Does not exist" would send the user looking for a folder that is there as a file.
    const std::string bare = outcome.folder.substr(0, outcome.folder.size() - 1);
    ui.ShowMessage(fs.FileExists(bare) ? kNotAFolder + given : std::string(missing_text));
    return false;
  }
  outcome.folder_usable = true;
  return true;
}

}  // namespace mero
