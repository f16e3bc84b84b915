#include "common/run_support.h"

#include "common/messages.h"
#include "common/platform/paths.h"

namespace mero {

bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui) {
  if (lock.TryTake(program_dir)) return true;
  ui.ShowMessage(kRunBusy);
  return false;
}

bool TakeFolder(const std::string& given, const char* empty_text, const char* missing_text,
                UserInterface& ui, FileSystem& fs, RunOutcome& outcome) {
  if (given.empty()) {
    ui.ShowMessage(empty_text);
    return false;
  }
  outcome.folder = WithTrailingSeparator(given);
  if (!fs.DirExists(outcome.folder)) {
    ui.ShowMessage(missing_text);
    return false;
  }
  outcome.folder_usable = true;
  return true;
}

}  // namespace mero
