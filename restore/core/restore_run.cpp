#include "restore/core/restore_run.h"

#include "common/messages.h"
#include "common/platform/stop_request.h"
#include "common/recovery.h"
#include "restore/core/wczytaj.h"

namespace mero {

RunOutcome RunRestore(const RestoreRequest& request, Env& env, UserInterface& ui) {
  // Before the first file is touched: a request to stop ends the run by its failure path.
  const StopOnSignals stop_on_signals;
  RunOutcome outcome;
  RunLock lock;
  if (!TakeRunLock(lock, request.program_dir, ui)) return outcome;
  if (!RecoverInterruptedCommit(request.program_dir, FolderRole::kProgram, env, ui)) {
    return outcome;
  }
  if (!request.confirmed && !ui.AskWarning(restore_msg::kWarningCaption, restore_msg::kWarning)) {
    return outcome;
  }
  WorkingFilesCleanUp clean_up(env.fs);
  clean_up.Watch(request.program_dir, FolderRole::kProgram);
  const RunUnderWay running(ui);

  const Location& from = request.source;
  RunLock source_lock;
  if (from.folder) {
    // A backup cut short in the source folder is settled before its set is read.
    if (!TakeFolder(*from.folder, restore_msg::kFolderRequired, kPathMissingText, ui, env.fs,
                    outcome) ||
        !TakeTransferFolder(source_lock, outcome.folder, request.program_dir, env, ui)) {
      return outcome;
    }
    clean_up.Watch(outcome.folder, FolderRole::kTransfer);
  }
  if (from.folder) {
    outcome.done = RestoreFromFolder(outcome.folder, request.program_dir, ui, env.fs);
    return outcome;
  }
  if (!ReadFromDiskettes(from.drive, request.program_dir, ui, env.drives, env.fs)) return outcome;
  // The unpacking shows no progress; the bar of the fetch goes.
  ui.ShowProgressBar(false);
  outcome.done = UnpackArchive(request.program_dir, ui, env.fs);
  return outcome;
}

}  // namespace mero
