/*
 * Lists the sets of a backup folder, or hands the request to ListRemote when it names a remote
 * source. For a folder, the run takes it, locks it, reports interrupted work, reads the sets and
 * prints a line for each. With every byte read, the marks are brought up to date before the lines
 * are built, so the listing shows the new state. Messages pass through a RememberingUi, from which
 * a run that stops early takes its error text.
 */
#include "restore/core/list_run.h"

#include "common/format/generations.h"
#include "common/run/backup_status.h"
#include "common/run/damage_mark.h"
#include "common/run/stored_sets.h"
#include "common/ui/messages.h"
#include "restore/core/check_run.h"
#include "restore/core/remote_source.h"

namespace mero {
namespace {

std::string VerdictText(const StoredSet& set) {
  switch (set.verdict) {
    case SetVerdict::kLengthsMatch:
      return "sumy kontrolne zgodne (długości plików)";
    case SetVerdict::kBytesMatch:
      return "sumy kontrolne zgodne (każdy bajt)";
    case SetVerdict::kNoSums:
      return "bez sum kontrolnych: nie można jej sprawdzić";
    case SetVerdict::kNewerSums:
      return "sumy kontrolne nowszej wersji programu: nie sprawdzono";
    case SetVerdict::kDamaged:
      // Damage leaves the switch for the return below, the one text that carries the set's own
      // problem.
      break;
  }
  return "USZKODZONA: " + set.problem;
}

// Leaves a mark in each damaged set's folder, and takes away the marks of sets found whole.
void Mark(std::vector<StoredSet>& sets, Env& env, UserInterface& ui) {
  for (StoredSet& set : sets) {
    // Only a full read clears a mark; matching lengths would not disprove damage found inside a
    // file. The copy in memory is cleared too, or SetLine would still report it.
    if (set.verdict == SetVerdict::kBytesMatch) {
      RemoveDamageMark(env.fs, set.dir);
      set.mark.reset();
      continue;
    }
    if (set.verdict != SetVerdict::kDamaged) continue;
    // A mark that already tells of this problem is left alone and so keeps the time of the earlier
    // check.
    if (set.mark && set.mark->problem == set.problem) continue;
    const DamageMark mark{LocalTimeOf(env.machine), set.identity, set.problem};
    if (const std::string why = WriteDamageMark(env.fs, set.dir, mark); !why.empty()) {
      ui.ShowMessage("Nie udało się oznaczyć uszkodzonej kopii " + set.name + ": " + why);
      // A mark that cannot be written does not end the listing; the remaining sets are still
      // handled.
      continue;
    }
    set.mark = mark;
  }
}

}  // namespace

std::string SetLine(const StoredSet& set, const std::string& program_dir, Machine& machine) {
  std::string line = set.name + " - ";
  if (set.info) {
    const SetInfo& info = *set.info;
    line += LocalShortText(info.made, info.utc_offset_minutes) + ", z foldera " + info.source +
            " (komputer " + (info.machine.empty() ? "bez nazwy" : info.machine) + "), " +
            FilesAndBytes(info.files, info.bytes);
    // A set of another program folder restores all the same, but over other data.
    if (info.machine != machine.Name()) {
      // The machine is compared first, because the same path on another computer is another
      // folder. Only on this computer are the resolved paths compared, so a link to the program
      // folder raises no warning.
      line += ", uwaga: z innego komputera";
    } else if (info.source_resolved != machine.ResolvedFolder(program_dir)) {
      line += ", uwaga: z innego foldera programu niż " + program_dir;
    }
  } else {
    line += set.verdict == SetVerdict::kNoSums
                ? "bez opisu (kopia zapisana przez starszą wersję programu)"
                : "bez opisu";
  }
  line += " - " + VerdictText(set);
  // A damaged verdict already states its problem, so the mark is added only where this look found
  // no damage, for example when the lengths match but an earlier full read failed.
  if (set.mark && set.verdict != SetVerdict::kDamaged) {
    line += " - OZNACZONA JAKO USZKODZONA przy sprawdzeniu " + set.mark->checked + ": " +
            set.mark->problem;
  }
  return line;
}

RunOutcome RunList(const RestoreRequest& request, bool every_byte, Env& env, UserInterface& user) {
  RunOutcome outcome;
  RememberingUi ui(user);
  // Call this right after the message that explains the stop, since the outcome's error is taken
  // from what `ui` remembered.
  const auto stopped = [&] {
    outcome.error = ui.last_error();
    return outcome;
  };
  if (!request.source.remote.empty()) {
    outcome.end = DoneOrFailed(
        ListRemote(request.source.remote, request.rclone, request.program_dir, env, ui));
    return outcome.done() ? outcome : stopped();
  }
  if (!request.source.folder || !TakeFolder(*request.source.folder, restore_msg::kFolderRequired,
                                            kPathMissingText, ui, env.fs, outcome)) {
    outcome.end = RunEnd::kRefused;
    return stopped();
  }
  // A backup that moves the sets meanwhile would show some twice or not at all.
  RunLock lock;
  // The lock is a local of this function, so it covers the reading, the marking and the printing
  // up to the return.
  if (!env.locks.TryTake(lock, outcome.folder)) {
    ui.ShowMessage(kTransferBusy + outcome.folder);
    outcome.end = RunEnd::kRefused;
    return stopped();
  }
  // What the next run there will settle first: the sets may show as it left them.
  ReportWaitingWork(outcome.folder, FolderRole::kTransfer, env.fs, ui);
  std::vector<StoredSet> sets = ListStoredSets(env.fs, outcome.folder, every_byte);
  if (sets.empty()) {
    ui.ShowMessage("W folderze " + outcome.folder + " nie ma żadnej kopii danych.");
    return stopped();
  }
  if (every_byte) Mark(sets, env, ui);
  ui.ShowMessage("Kopie w folderze " + outcome.folder + ", od najnowszej (" +
                 (every_byte ? "sprawdzony każdy bajt"
                             : "sprawdzone sumy i długości plików; "
                               "każdy bajt sprawdza --list --check") +
                 "); nazwę podaj w --set:");
  for (const StoredSet& set : sets) ui.ShowMessage(SetLine(set, request.program_dir, env.machine));
  std::string damaged;
  for (const StoredSet& set : sets) {
    if (set.verdict != SetVerdict::kDamaged) continue;
    damaged += (damaged.empty() ? "" : ", ") + set.name + " (" + set.problem + ")";
  }
  // One damaged set among three still ends a quick listing as done, with the damage shown in its
  // line; after a full read the same set makes the run fail, and this closing message names it for
  // the error.
  if (every_byte && !damaged.empty()) {
    ui.ShowMessage("Uszkodzone kopie w folderze " + outcome.folder + ": " + damaged);
    return stopped();
  }
  outcome.end = RunEnd::kDone;
  return outcome;
}

}  // namespace mero
