/*
 * Loads the sums of a packed staging pair and turns each way the read can fail into one message to
 * the user and a false result.
 */
#include "backup/core/staging_sums.h"

#include "common/run/sums_file.h"
#include "common/ui/messages.h"

namespace mero {

bool ReadStagingSums(const std::string& program_dir, UserInterface& ui, FileSystem& fs,
                     SetSums& out) {
  const std::string path = program_dir + kStagingSumsName;
  std::string text;
  int cause = 0;
  switch (ReadSumsFile(fs, path, out, &cause)) {
    case SumsRead::kRead:
      return true;
    case SumsRead::kMissing:
      text = backup_msg::Text(backup_msg::kNoFile);
      break;
    // Returns at once because the system's cause belongs in this message; the other failures share
    // the one below, text followed by path.
    case SumsRead::kCannotOpen:
      ui.ShowMessage(WithCause(backup_msg::Text(backup_msg::kOpenError) + path, cause));
      return false;
    case SumsRead::kDamaged:
    case SumsRead::kUnfinished:
    case SumsRead::kNewer:
      text = kDamagedSums;
      break;
  }
  ui.ShowMessage(text + path);
  return false;
}

}  // namespace mero
