#include "restore/core/list_run.h"

#include "common/format/generations.h"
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
      break;
  }
  return "USZKODZONA: " + set.problem;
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
      line += ", uwaga: z innego komputera";
    } else if (info.source_resolved != machine.ResolvedFolder(program_dir)) {
      line += ", uwaga: z innego foldera programu niż " + program_dir;
    }
  } else {
    line += set.verdict == SetVerdict::kNoSums
                ? "bez opisu (kopia zapisana przez starszą wersję programu)"
                : "bez opisu";
  }
  return line + " - " + VerdictText(set);
}

bool RunList(const RestoreRequest& request, bool every_byte, Env& env, UserInterface& ui) {
  if (!request.source.remote.empty()) {
    return ListRemote(request.source.remote, request.rclone, request.program_dir, env, ui);
  }
  RunOutcome outcome;
  if (!request.source.folder || !TakeFolder(*request.source.folder, restore_msg::kFolderRequired,
                                            kPathMissingText, ui, env.fs, outcome)) {
    return false;
  }
  // A backup that moves the sets meanwhile would show some twice or not at all.
  RunLock lock;
  if (!lock.TryTake(outcome.folder)) {
    ui.ShowMessage(kTransferBusy + outcome.folder);
    return false;
  }
  // What the next run there will settle first: the sets may show as it left them.
  ReportWaitingWork(outcome.folder, FolderRole::kTransfer, env.fs, ui);
  const std::vector<StoredSet> sets = ListStoredSets(env.fs, outcome.folder, every_byte);
  if (sets.empty()) {
    ui.ShowMessage("W folderze " + outcome.folder + " nie ma żadnej kopii danych.");
    return false;
  }
  ui.ShowMessage("Kopie w folderze " + outcome.folder + ", od najnowszej (" +
                 (every_byte ? "sprawdzony każdy bajt"
                             : "sprawdzone sumy i długości plików; "
                               "każdy bajt sprawdza --list --check") +
                 "); nazwę podaj w --set:");
  for (const StoredSet& set : sets) ui.ShowMessage(SetLine(set, request.program_dir, env.machine));
  return true;
}

}  // namespace mero
