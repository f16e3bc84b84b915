#include "restore/core/undo_run.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "common/commit/replace_files.h"
#include "common/format/generations.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/undo_folders.h"
#include "common/run/work_clock.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

const char* const kNothingToUndo =
    " nie ma czego cofnąć: żadne odtwarzanie nie zachowało tu zastąpionych plików (folder ";
const char* const kUndoStopped =
    "Cofanie odtwarzania przerwane. Dane w folderze programu nie zostały zmienione.";

// "2026-12-16 15:30" of an undo folder's name, as people read it.
std::string WhenOf(const std::string& name) {
  std::string text = name.substr(0, 15);
  text[10] = ' ';
  text.insert(13, ":");
  return text;
}

}  // namespace

bool CanUndoRestore(const std::string& program_dir, FileSystem& fs) {
  return LatestUndoFolder(program_dir, fs).has_value();
}

RunOutcome RunUndo(const std::string& program_dir, Env& env, UserInterface& user) {
  WorkClock clock(user);
  RunOutcome outcome;
  RememberingUi ui(clock);
  const auto stopped = [&](bool refused) {
    outcome.end = refused ? RunEnd::kRefused : RunEnd::kFailed;
    outcome.error = ui.last_error();
    ui.ShowOutcome(kUndoStopped, outcome.error);
    return outcome;
  };
  RunPreamble preamble(program_dir, env, ui);
  if (!preamble.ready()) return stopped(true);
  const std::optional<std::string> from = LatestUndoFolder(program_dir, env.fs);
  if (!from) {
    ui.ShowMessage("W folderze programu " + program_dir + kNothingToUndo +
                   UndoFoldersDir(program_dir) + ").");
    return stopped(true);
  }
  const std::string from_dir = UndoFoldersDir(program_dir) + *from + kSeparator;
  // Every name the restore put in place: the earlier file comes back where it was kept,
  // and the restore's own goes aside, also where no earlier file was.
  std::vector<Replacement> set;
  std::vector<std::string> names;
  std::int64_t back = 0;
  std::string kept;
  try {
    for (const std::string& name : KeptNames(program_dir, *from, env.fs)) {
      const bool there = env.fs.FileExists(from_dir + name);
      if (!there && !env.fs.FileExists(program_dir + name)) continue;
      set.push_back({name, there ? name : "", name});
      names.push_back(name);
      back += there ? 1 : 0;
    }
    const std::int64_t now = env.machine.Now();
    const KeepAside keep = PrepareUndoFolder(
        program_dir, GenerationStamp(now, env.machine.UtcOffsetMinutes(now)), names, env.fs);
    kept = keep.kept;
    const TakeFrom take{kBeforeRestoreFolder, *from};
    try {
      ReplaceFiles(program_dir, ReplaceKind::kUndo, set, env.fs, &keep, &take);
    } catch (const ReplaceError&) {
      throw;
    } catch (...) {
      DropUndoAssembling(program_dir, keep, env.fs);
      throw;
    }
  } catch (IoError& error) {
    // A stop is seen only at a read or a write, and the undo reads and writes before it
    // moves the first file: stopped, it has moved none, and the folder it takes the files
    // from stays for another try. A window tells this after its Anuluj.
    if (error.Stopped()) {
      error.AddAdvice(
          "Cofanie odtwarzania przerwane. W folderze programu pozostały pliki odtworzone; "
          "pliki sprzed odtwarzania czekają nadal w folderze " +
          from_dir + ", więc cofnięcie można powtórzyć.");
    }
    ui.SetStatus(DescribeIoError(error));
    throw;
  }
  outcome.end = RunEnd::kDone;
  outcome.files = back;
  std::string text = "Cofnięto odtwarzanie w folderze " + program_dir + ": wróciły pliki sprzed " +
                     WhenOf(*from) + " (" + std::to_string(back) + " " +
                     PluralForm(back, "plik", "pliki", "plików") +
                     "), czas: " + Duration(clock.Seconds()) + ".";
  text += " Pliki odtworzone czekają w folderze " + UndoFoldersDir(program_dir) + kept +
          "; cofnięcie można cofnąć, uruchamiając Odtworz --undo ponownie.";
  ui.ShowOutcome(text, "");
  // The folder the files came back from, with its list, goes: one level is kept.
  DropOtherUndoFolders(program_dir, kept, env.fs);
  return outcome;
}

}  // namespace mero
