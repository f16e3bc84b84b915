#include "backup/core/backup_run.h"

#include <chrono>

#include "backup/core/backup.h"
#include "backup/core/second_copy.h"
#include "common/format/archive_format.h"
#include "common/format/backup_set.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/run/backup_status.h"
#include "common/run/damage_mark.h"
#include "common/run/records_guard.h"
#include "common/run/recovery.h"
#include "common/run/sums_file.h"
#include "common/run/work_clock.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

const char* const kNoSetFileHere =
    " - w tym folderze nie ma żadnego z 63 plików programu Merolinta. Czy to na pewno folder "
    "programu?";

// The bytes of the staging file `name`, 0 when it is not there.
std::int64_t StagingSize(const std::string& program_dir, const char* name, FileSystem& fs) {
  const auto found = fs.Find(program_dir, name);
  return found ? found->size : 0;
}

// The room the media's packing needs in the program folder: the set's files once more.
std::int64_t PackingNeeds(const std::string& program_dir, FileSystem& fs) {
  std::int64_t bytes = 0;
  for (const auto& name : BackupSet()) {
    if (const auto found = fs.Find(program_dir, name)) bytes += found->size;
    bytes += static_cast<std::int64_t>(kRecordSize);
  }
  return bytes;
}

// A folder that holds none of the set is most likely not the program folder at all.
bool HoldsAnyOfTheSet(const std::string& program_dir, UserInterface& ui, FileSystem& fs) {
  for (const auto& name : BackupSet()) {
    if (fs.Find(program_dir, name)) return true;
  }
  ui.ShowMessage(backup_msg::Text(backup_msg::kNoFile) + program_dir + BackupSet().front() +
                 kNoSetFileHere);
  return false;
}

// What the set being written onto media takes, measured from the staging pair the
// packing left.
PackedSet MeasurePacked(const std::string& program_dir, FileSystem& fs) {
  PackedSet set;
  const std::int64_t index = StagingSize(program_dir, kStagingIndexName, fs);
  set.files = index / static_cast<std::int64_t>(kRecordSize);
  set.data = StagingSize(program_dir, kStagingDataName, fs);
  set.all = index + set.data + StagingSize(program_dir, kStagingSumsName, fs);
  return set;
}

// What the new set is: made now, here, from this program folder.
SetInfo DescribeNewSet(const std::string& program_dir, Machine& machine) {
  SetInfo info;
  info.made = machine.Now();
  info.utc_offset_minutes = machine.UtcOffsetMinutes(info.made);
  info.source = program_dir;
  info.source_resolved = machine.ResolvedFolder(program_dir);
  info.machine = machine.Name();
  info.program = "Zabezpiecz";
  info.version = kVersionNumber;
  return info;
}

// The identity of the set the packing left for the media; "" when it cannot be read,
// which only the history misses.
std::string StagingIdentity(const std::string& program_dir, FileSystem& fs) {
  try {
    SetSums sums;
    if (ReadSumsFile(fs, program_dir + kStagingSumsName, sums) == SumsRead::kRead) {
      return sums.set.Hex();
    }
  } catch (const IoError&) {
  }
  return "";
}

// Makes the second copy of the set just written into `outcome.folder` and records how it
// went; the sentence the outcome line ends with.
std::string SecondCopy(const BackupRequest& request, RunOutcome& outcome, Env& env,
                       RememberingUi& ui) {
  const SecondCopyRequest& second = *request.second_copy;
  outcome.second_copy = second.target;
  SecondCopyResult result;
  try {
    result = WriteSecondCopy(request.program_dir, outcome.folder, second, env, ui);
  } catch (const IoError& error) {
    ui.ShowMessage(DescribeIoError(error));
  }
  outcome.second_copy_done = result.done;
  outcome.second_copy_place = result.place;
  if (result.done) return "Druga kopia zapisana " + result.where + ".";
  // What went wrong, as the copy told it.
  outcome.second_copy_error = ui.last_error();
  const std::string failed =
      std::string(backup_msg::kSecondCopyFailed) + " (" + second.target + ")";
  ui.ShowMessage(failed + "; kopia w folderze " + outcome.folder + " jest zapisana i sprawdzona.");
  return failed + ".";
}

enum class Destination { kElsewhere, kProgramDisk, kProgramFolder };

// Where the destination folder stands to the program folder, whatever paths name them.
Destination PlaceOf(const std::string& folder, const std::string& program_dir, Machine& machine) {
  const auto destination = machine.IdentifyFolder(folder);
  const auto program = machine.IdentifyFolder(program_dir);
  if (!destination || !program) return Destination::kElsewhere;
  if (*destination == *program) return Destination::kProgramFolder;
  return destination->volume == program->volume ? Destination::kProgramDisk
                                                : Destination::kElsewhere;
}

}  // namespace

RunOutcome RunBackup(const BackupRequest& request, Env& env, UserInterface& user,
                     const LockWait& wait) {
  // The time the outcome line tells leaves out the user's.
  WorkClock clock(user, [&] { return env.machine.Monotonic(); });
  RunOutcome outcome;
  RememberingUi ui(clock);
  const auto stopped = [&](const char* what) {
    outcome.error = ui.last_error();
    ui.ShowOutcome(what, outcome.error);
    return outcome;
  };
  const auto refused = [&] {
    outcome.end = RunEnd::kRefused;
    return stopped(backup_msg::kStoppedBeforeWriting);
  };
  RunPreamble preamble(request.program_dir, env, ui, wait);
  if (!preamble.ready()) return refused();

  const Location& to = request.destination;
  RunLock destination_lock;
  Destination place = Destination::kElsewhere;
  if (to.folder) {
    if (!TakeFolder(*to.folder, backup_msg::kFolderRequired,
                    backup_msg::Text(backup_msg::kPathMissing).c_str(), ui, env.fs, outcome)) {
      return refused();
    }
    // A copy beside the records is lost with them.
    place = PlaceOf(outcome.folder, request.program_dir, env.machine);
    if (place == Destination::kProgramFolder) {
      ui.ShowMessage(backup_msg::kIntoProgramFolder + outcome.folder +
                     backup_msg::kIntoProgramFolderNext);
      return refused();
    }
    if (!TakeTransferFolder(destination_lock, outcome.folder, request.program_dir, env, ui)) {
      return refused();
    }
    preamble.clean_up().Watch(outcome.folder, FolderRole::kTransfer);
  }
  bool packed = false;              // the media's staging pair is whole
  std::optional<SetDamage> damage;  // of the latest set the folder held before
  PackedSet set;
  int media = 0;
  RecordsGuard guard(HoldPurpose::kRead, env.holders, ui, preamble.wait());
  // What a run that ended short of its end left as it was.
  const auto what_stayed = [&] {
    if (!to.folder) {
      return packed ? backup_msg::kStoppedOnDiskettes : backup_msg::kStoppedBeforeWriting;
    }
    if (!set.started) return backup_msg::kStoppedBeforeWriting;
    return set.earlier ? backup_msg::kStoppedInFolder : backup_msg::kStoppedInFolderWithoutSet;
  };
  // Another program in the way stops the run before its work, whatever was tried.
  const auto held = [&] {
    outcome.holders = guard.refused_for();
    return !outcome.holders.empty();
  };
  try {
    // Refused, not failed: nothing was tried.
    if (!HoldsAnyOfTheSet(request.program_dir, ui, env.fs)) {
      outcome.end = RunEnd::kRefused;
    } else {
      const SetInfo info = DescribeNewSet(request.program_dir, env.machine);
      if (to.folder) {
        damage = LatestSetDamage(env.fs, outcome.folder);
        outcome.end =
            DoneOrFailed(WriteToFolder(request.program_dir, BackupSet(), outcome.folder, ui, env.fs,
                                       &set, &info, {request.keep, request.other_source, &guard}));
        outcome.dropped_sets = set.dropped_sets;
      } else if (PackBackupSet(request.program_dir, BackupSet(), ui, env.fs, &info, &guard)) {
        packed = true;
        set = MeasurePacked(request.program_dir, env.fs);
        set.identity = StagingIdentity(request.program_dir, env.fs);
        ui.ShowProgressBar(true);
        outcome.end = DoneOrFailed(
            WriteToDiskettes(request.program_dir, to.drive, ui, env.drives, env.fs, &media));
      }
    }
  } catch (IoError& error) {
    // A window tells what stayed after its Anuluj; the same as a run that ends so says.
    if (error.Stopped()) error.AddAdvice(what_stayed());
    // The error box says what failed; a full program folder also needs saying how much
    // room the packing wants there, and that the earlier backup is untouched. Only the
    // media's packing writes there.
    if (error.NoSpace() && !to.folder && !packed &&
        error.path().rfind(request.program_dir, 0) == 0) {
      error.AddAdvice(ProgramDirNoSpaceText(request.program_dir,
                                            PackingNeeds(request.program_dir, env.fs), false));
    }
    // The window's status bar shows the error, not the file last copied.
    ui.SetStatus(DescribeIoError(error));
    throw;
  }
  ui.ShowProgressBar(false);
  if (outcome.done()) {
    outcome.files = set.files;
    outcome.bytes = set.data;
    outcome.set_identity = set.identity;
    const std::string where =
        to.folder ? "w folderze " + outcome.folder : backup_msg::MediaWhere(media, to.drive);
    std::string line = backup_msg::SuccessOutcome(where, set.files, set.data, clock.Seconds());
    if (damage) {
      MarkMovedSet(env.fs, outcome.folder, *damage, LocalTimeOf(env.machine));
      line += " Uwaga: poprzednia najnowsza kopia w tym folderze była uszkodzona (" +
              damage->problem + ").";
    }
    if (place == Destination::kProgramDisk) line += backup_msg::kOnTheProgramDisk;
    if (to.folder && request.second_copy) {
      line += " " + SecondCopy(request, outcome, env, ui);
      ui.ShowProgressBar(false);
    }
    ui.ShowOutcome(line, outcome.second_copy_error);
    return outcome;
  }
  if (held()) return refused();
  if (!to.folder) return stopped(what_stayed());
  // Nothing written: refused before the work began, as another program folder's set is.
  if (!set.started) {
    outcome.end = RunEnd::kRefused;
    return stopped(what_stayed());
  }
  outcome.error = ui.last_error();
  if (set.no_room) {
    outcome.no_room = true;
    ui.ShowMessage(DestinationNoSpaceText(outcome.folder, set.all, set.earlier));
  }
  ui.ShowOutcome(what_stayed(), outcome.error);
  return outcome;
}

}  // namespace mero
