#include "restore/core/restore_run.h"

#include <chrono>
#include <optional>
#include <utility>

#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/records_guard.h"
#include "common/run/recovery.h"
#include "common/run/stored_sets.h"
#include "common/run/undo_folders.h"
#include "common/run/work_clock.h"
#include "common/ui/messages.h"
#include "restore/core/chosen_set.h"
#include "restore/core/into_folder.h"
#include "restore/core/read_from_diskettes.h"
#include "restore/core/read_from_folder.h"
#include "restore/core/remote_source.h"
#include "restore/core/unpack.h"

namespace mero {
namespace {

// The room a restore from `folder` wants in the program folder: the set's data once,
// written out beside the files it replaces (the files it replaces are only renamed).
// 0 when not known, as from media before the first is read.
std::int64_t RestoreNeeds(const std::optional<std::string>& folder, const std::string& taken,
                          FileSystem& fs) {
  if (!folder) return 0;
  const auto volume = fs.Find(taken, kFirstVolumeName);
  return volume ? volume->size : 0;
}

// " Odtwarzanie można cofnąć: …", for the folder `kept` that holds the replaced files.
std::string UndoableText(const std::string& kept) {
  return " Odtwarzanie można cofnąć poleceniem Odtworz --undo (w oknie: „" +
         std::string(restore_msg::kUndoButton) + "”); zastąpione pliki czekają w folderze " + kept +
         ".";
}

// Removes an empty folder made for the run when the run ends without keeping it.
class MadeFolderGuard {
 public:
  MadeFolderGuard(FileSystem& fs, std::string dir) : fs_(fs), dir_(std::move(dir)) {}
  ~MadeFolderGuard() {
    if (!dir_.empty()) fs_.RemoveDir(dir_.substr(0, dir_.size() - 1));
  }
  MadeFolderGuard(const MadeFolderGuard&) = delete;
  MadeFolderGuard& operator=(const MadeFolderGuard&) = delete;
  void Keep() { dir_.clear(); }

 private:
  FileSystem& fs_;
  std::string dir_;
};

}  // namespace

RunOutcome RunRestore(const RestoreRequest& request, Env& env, UserInterface& user,
                      const LockWait& wait) {
  // The time the outcome line tells leaves out the user's.
  WorkClock clock(user, [&] { return env.machine.Monotonic(); });
  RunOutcome outcome;
  RememberingUi ui(clock);
  const auto ended = [&](const char* what, const std::string& error) {
    outcome.error = error;
    ui.ShowOutcome(what, error);
    return outcome;
  };
  // Stopped before anything was read: refused, not failed.
  const auto refused = [&] {
    outcome.end = RunEnd::kRefused;
    return ended(restore_msg::kStopped, ui.last_error());
  };
  const auto declined = [&] {
    outcome.end = RunEnd::kDeclined;
    return ended(restore_msg::kDeclined, "");
  };
  // Nothing is replaced beside the records: nothing to warn of.
  const auto confirmed = [&] {
    return request.confirmed || !request.into.empty() ||
           ui.AskWarning(restore_msg::kWarningCaption, restore_msg::kWarning);
  };
  const Location& from = request.source;
  // A set that is not there is said before anything is touched.
  if (from.folder && !SetLooksThere(request.set, *from.folder, env.fs, ui)) return refused();
  if (!from.remote.empty() && !IsSetName(request.set)) {
    ui.ShowMessage(NotASetNameText(request.set, from.remote));
    return refused();
  }
  // Recreated beside the records, the set goes into a folder of its own, which the run
  // holds, settles and cleans as it would the program folder.
  std::optional<IntoFolder> into;
  if (!request.into.empty()) {
    if (!from.folder) {
      ui.ShowMessage("Obok bieżących danych można odtworzyć tylko kopię z foldera.");
      return refused();
    }
    into = TakeIntoFolder(request.into, request.program_dir, WithTrailingSeparator(*from.folder),
                          ui, env.fs, env.machine);
    if (!into) return refused();
  }
  // The folder made for the set goes again when nothing came into it; after the preamble
  // has removed the working files there.
  MadeFolderGuard made(env.fs, into && into->made ? into->dir : "");
  const std::string target = into ? into->dir : request.program_dir;
  RunPreamble preamble(target, env, ui, wait);
  if (!preamble.ready()) return refused();
  RecordsGuard guard(HoldPurpose::kReplace, env.holders, ui, preamble.wait());
  // The files this restore replaces are kept for its undo, in a folder named by now; the
  // folders kept by earlier restores go once it is done.
  std::optional<UndoKeeping> undo;
  if (!into) {
    const std::int64_t now = env.machine.Now();
    undo = UndoKeeping{GenerationStamp(now, env.machine.UtcOffsetMinutes(now))};
  }
  UndoKeeping* const keeping = undo ? &*undo : nullptr;

  // Nothing of a set on media can be read before its first medium: the warning comes
  // first there.
  if (!from.folder && from.remote.empty() && !confirmed()) return declined();
  RunLock source_lock;
  // The folder of the set read: the backup folder, or one of its generations, where
  // nothing is ever written; the backup folder is the one held, settled and cleaned.
  std::string set_dir;
  // A set on a remote is downloaded first, and then read as from a folder.
  std::optional<DownloadedSet> downloaded;
  RemoteSet fetched;
  if (!from.remote.empty()) {
    downloaded.emplace(env.fs, request.program_dir);
    const auto dir = downloaded->Fetch(request.set, from.remote, request.rclone, source_lock,
                                       request.program_dir, env, ui, fetched);
    if (!dir) return ended(restore_msg::kStopped, ui.last_error());
    set_dir = *dir;
  } else if (from.folder) {
    // A backup cut short in the source folder is settled before its set is read.
    if (!TakeFolder(*from.folder, restore_msg::kFolderRequired, kPathMissingText, ui, env.fs,
                    outcome) ||
        !TakeTransferFolder(source_lock, outcome.folder, request.program_dir, env, ui)) {
      return refused();
    }
    preamble.clean_up().Watch(outcome.folder, FolderRole::kTransfer);
    const auto taken = TakeSetFolder(request.set, outcome.folder, env.fs, ui);
    if (!taken) return refused();
    set_dir = *taken;
    const std::string index_copy = set_dir + kIndexCopyName;
    if (!env.fs.FileExists(index_copy)) {
      ui.ShowMessage(restore_msg::Text(restore_msg::kNoFile) + index_copy + kNoSetInFolder);
      return refused();
    }
  }
  SetReading reading;
  bool said_no = false;
  try {
    if (from.folder || !from.remote.empty()) {
      // The set is checked and its files written out beside their names before the user
      // is asked to replace the data with it; a No removes them, leaving the program
      // folder as it was.
      const auto agreed = [&] {
        said_no = !confirmed();
        return !said_no;
      };
      outcome.end = DoneOrFailed(RestoreFromFolder(set_dir, target, ui, env.fs, agreed, &reading,
                                                   request.without_sums, &guard, keeping));
    } else if (ReadFromDiskettes(from.drive, request.program_dir, ui, env.drives, env.fs, &reading,
                                 request.without_sums)) {
      // The unpacking shows no progress; the bar of the fetch goes.
      ui.ShowProgressBar(false);
      outcome.end = DoneOrFailed(UnpackArchive(request.program_dir, ui, env.fs, &guard, keeping));
    }
    if (said_no) return declined();
    outcome.holders = guard.refused_for();
    if (!outcome.holders.empty()) return refused();
    if (!outcome.done()) {
      const std::string error = ui.last_error();
      if (reading.no_room) {
        outcome.no_room = true;
        ui.ShowMessage(
            ProgramDirNoSpaceText(target, RestoreNeeds(from.folder, set_dir, env.fs), true));
      } else if (from.folder && !StopRequested() &&
                 LookAtSet(env.fs, request.set, set_dir, true).verdict == SetVerdict::kDamaged) {
        // Read once more, as a listing would: a set found damaged points to the others.
        ui.ShowMessage(OtherWholeSetsText(request.set, outcome.folder, env.fs));
      }
      return ended(restore_msg::kStopped, error);
    }
  } catch (IoError& error) {
    // A window tells what stayed after its Anuluj; the same as a run that ends so says.
    if (error.Stopped()) error.AddAdvice(restore_msg::kStopped);
    if (error.NoSpace() && error.path().rfind(target, 0) == 0) {
      error.AddAdvice(
          ProgramDirNoSpaceText(target, RestoreNeeds(from.folder, set_dir, env.fs), true));
    }
    // The window's status bar shows the error, not the file last copied.
    ui.SetStatus(DescribeIoError(error));
    throw;
  }
  std::int64_t bytes = 0;
  for (const auto& file : reading.files) bytes += file.size;
  outcome.files = static_cast<std::int64_t>(reading.files.size());
  outcome.bytes = bytes;
  outcome.set_identity = reading.identity;
  const std::string source =
      !from.remote.empty() ? RemoteRestoredText(fetched.name, reading.info, from.remote)
      : from.folder        ? RestoredSetText(request.set, reading.info, outcome.folder)
                           : std::string("z dyskietek w stacji ") + from.drive;
  made.Keep();
  std::string text = restore_msg::SuccessOutcome(
      target, source, static_cast<std::int64_t>(reading.files.size()), bytes, clock.Seconds());
  if (into) text += " Dane w folderze programu " + request.program_dir + " pozostały bez zmian.";
  if (undo && !undo->kept.empty()) text += UndoableText(UndoFoldersDir(target) + undo->kept);
  ui.ShowOutcome(text, "");
  // One level is kept: the older folders go once this restore is done and said so.
  if (undo) DropOtherUndoFolders(target, undo->kept, env.fs);
  return outcome;
}

}  // namespace mero
