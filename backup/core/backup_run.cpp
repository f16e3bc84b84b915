#include "backup/core/backup_run.h"

#include "backup/core/backup.h"
#include "common/format/backup_set.h"
#include "common/messages.h"
#include "common/recovery.h"

namespace mero {

RunOutcome RunBackup(const BackupRequest& request, Env& env, UserInterface& ui) {
  RunOutcome outcome;
  RunLock lock;
  if (!TakeRunLock(lock, request.program_dir, ui)) return outcome;
  RecoverInterruptedCommit(request.program_dir, env, ui);
  const RunUnderWay running(ui);

  const Location& to = request.destination;
  if (to.folder &&
      !TakeFolder(*to.folder, backup_msg::kFolderRequired,
                  backup_msg::Text(backup_msg::kPathMissing).c_str(), ui, env.fs, outcome)) {
    return outcome;
  }
  if (PackBackupSet(request.program_dir, BackupSet(), ui, env.fs)) {
    ui.ShowProgressBar(true);
    outcome.done = to.folder
                       ? WriteToFolder(request.program_dir, outcome.folder, ui, env.fs)
                       : WriteToDiskettes(request.program_dir, to.drive, ui, env.drives, env.fs);
  }
  ui.ShowProgressBar(false);
  return outcome;
}

}  // namespace mero
