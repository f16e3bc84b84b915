/*
 * Lists the backup sets found in a folder, turns the user's pick into a restore request, and runs
 * restores and undos with a record in the history. `LocationChanged` fills `sets_` and
 * `sets_folder_` together, and the rows it shows follow the order of `sets_`, so a row number
 * serves as an index. `Start` and `Into` build requests with the help of `PickedSet` and hand them
 * to `Run`; `Undo` goes its own way, without the list. Both kinds of run hide the two extra
 * buttons first and let `ShowButtons` decide afresh afterwards.
 */
#include "restore/window/restore_window.h"

#include <algorithm>

#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/platform/paths.h"
#include "common/run/history.h"
#include "common/run/interrupted_runs.h"
#include "common/run/stored_sets.h"
#include "common/settings/settings.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"
#include "restore/core/undo_run.h"

namespace mero {

// The two buttons share their place with the progress bar: they cover heights 124 to 146, the bar
// 128 to 144, so they must be hidden while it shows. The note ends at 220 + 52 = 272, just above
// the status bar at 276; a taller note needs a taller window.
const WindowLayout kRestoreWindowLayout = {
    .name = "OdtwForm",
    .client = {420, 295},
    .position = {127, 221},
    .choice_name = "OdtworzSrc",
    .choice = {4, 1, 273, 62},
    .drive_box = {188, 16, 78, 21},
    .label = {8, 72},
    .edit = {6, 89, 265, 21},
    .progress = {4, 128, 409, 16},
    .start = {296, 8, 113, 25},
    .exit_name = "CloseBtn",
    .exit = {296, 40, 113, 25},
    .about = {297, 72, 113, 25},
    .status_top = 276,
    .tab_order = {Control::kChoice, Control::kEdit, Control::kBrowse, Control::kStart,
                  Control::kExit, Control::kDriveBox, Control::kAbout},
    .default_button = Control::kStart,
    .edit_placeholder = "EdLok",
    .item_placeholders = {"Item1", "Item2"},
    .progress_in_form = false,
    // Below the progress bar and its figures, as wide as the window, to read each set.
    .set_box = {4, 193, 409, 21},
    // Below the folder, where the progress bar shows during a run.
    .into = {6, 124, 186, 22},
    .undo = {198, 124, 212, 22},
    // Below the list of sets.
    .note = {4, 220, 412, 52},
    .progress_text = {4, 150, 288, 13},
    // Below the progress bar, under the column of buttons.
    .cancel = {297, 150, 113, 25},
    .set_label = {6, 178}};

const AboutBoxLayout kRestoreAboutLayout = {.module_name = "Odtwarzanie danych",
                                            .client = {388, 247},
                                            .first_position = {217, 162},
                                            .panel = {372, 200},
                                            .module_label = {167, 13},
                                            .heading_x = 11,
                                            .caption_x = 22,
                                            .value_x = 90,
                                            .ok_button = {303, 215}};

// Builds the line from left to right, and the first finding that applies ends it: damage seen now,
// then a mark left by an earlier check, then the verdict. An older set with neither description
// nor sums reads "bez daty (poprzednia); bez sum kontrolnych, nie do sprawdzenia".
std::string SetLine(const StoredSet& set, const std::string& program_dir_resolved,
                    const std::string& machine) {
  std::string line = set.info ? LocalShortText(set.info->made, set.info->utc_offset_minutes)
                              : std::string("bez daty");
  line += set.name == kLatestSetName ? " (najnowsza)" : " (poprzednia)";
  if (set.info) {
    line += " - z " + set.info->source + ", komputer " + set.info->machine;
    // Compares the resolved paths although the line shows `source`, so the caller must pass the
    // program folder resolved too, as `LocationChanged` does.
    if (set.info->source_resolved != program_dir_resolved) line += " [INNY FOLDER PROGRAMU]";
    if (set.info->machine != machine) line += " [INNY KOMPUTER]";
    line += "; " + FilesAndBytes(set.info->files, set.info->bytes);
  }
  line += "; ";
  // Must come before the mark and the switch: a mark on a set already seen as damaged would hide
  // the problem found now.
  if (set.verdict == SetVerdict::kDamaged) return line + "USZKODZONA: " + set.problem;
  if (set.mark) return line + "OZNACZONA JAKO USZKODZONA: " + set.mark->problem;
  switch (set.verdict) {
    case SetVerdict::kLengthsMatch:
      return line + "długości zgodne z sumami";
    case SetVerdict::kBytesMatch:
      return line + "sprawdzona w całości";
    case SetVerdict::kNoSums:
      return line + "bez sum kontrolnych, nie do sprawdzenia";
    case SetVerdict::kNewerSums:
      return line + "sumy nowszej wersji, niesprawdzona";
    // Already answered above; the case is here only so that the switch names this verdict too.
    case SetVerdict::kDamaged:
      break;
  }
  return line;
}

RestoreWindow::RestoreWindow(const WindowEnv& env, WindowView& view)
    : ProgramWindowLogic(env, view, kRestoreWindowLayout,
                         restore_msg::Text(restore_msg::kConfirmCaption),
                         // Only the backup writes to diskettes, where the error box is used.
                         kErrorCaptionText,
                         // A long copy takes its Anuluj and its repaints at every block.
                         /*events_on_progress=*/true) {
  // The restore learns its program folder when it is first activated.
  program_dir_.clear();
}

// Built anew on each call, so the status text follows `program_dir_`; `ShowPickedSet` relies on
// this to put the current folder back.
WindowTexts RestoreWindow::Texts() const {
  using restore_msg::Text;
  return {.app_title = Text(restore_msg::kAppTitle),
          .caption = restore_msg::kWindowCaption,
          .choice = restore_msg::kSourceCaption,
          .first_item = Text(restore_msg::kFromDiskette),
          .second_item = Text(restore_msg::kFromFolder),
          .label = Text(restore_msg::kSourceFolder),
          .start = Text(restore_msg::kStart),
          .exit = Text(restore_msg::kClose),
          .status = Text(restore_msg::kTargetFolder) + ": " + program_dir_,
          .default_backup_dir = env_.defaults.restore};
}

std::string RestoreWindow::CloseQuestion() const {
  return "Odtwarzanie jeszcze trwa. Przerwać je i zamknąć okno? Dane w folderze programu "
         "pozostaną bez zmian.";
}

std::string RestoreWindow::StoppedNote() const {
  return "Odtwarzanie przerwane. Dane w folderze programu pozostały bez zmian; pliki robocze "
         "usunięto.";
}

// Leaves `into` empty, which `Run` takes to mean that the program folder's own files are replaced.
void RestoreWindow::Start(const Location& location) {
  RestoreRequest request{program_dir_, location};
  request.set = PickedSet(location);
  Run(request);
}

void RestoreWindow::Into() {
  // Choice 0 is the diskettes, which have no list of sets to take one from.
  if (view_.Choice() == 0) return;
  const Location location{view_.EditText(), 'A'};
  // Where the user may also make the new folder.
  const std::string chosen =
      view_.PickFolder("Folder, w którym odtworzyć kopię obok bieżących danych", program_dir_);
  // Without a folder there is nowhere to restore to, so it ends before any button is hidden or
  // anything recorded.
  if (chosen.empty()) return;
  RestoreRequest request{program_dir_, location};
  request.set = PickedSet(location);
  request.into = chosen;
  Run(request);
}

// Turns the selected row into a name only if the list belongs to `location` and the row exists.
// With two sets, rows 0 and 1 give their names, while -1 or 2 gives "". Without the folder test, a
// row left from another folder's list could name the wrong set.
std::string RestoreWindow::PickedSet(const Location& location) const {
  const int picked = view_.SelectedSet();
  // The list was made for the folder the edit shows; for any other, the latest.
  if (location.folder && *location.folder == sets_folder_ && picked >= 0 &&
      picked < static_cast<int>(sets_.size())) {
    return sets_[static_cast<std::size_t>(picked)].name;
  }
  return "";
}

void RestoreWindow::Run(const RestoreRequest& request) {
  const Location& location = request.source;
  // The progress bar takes their place while the run goes on.
  view_.SetVisible(Control::kInto, false);
  // Both stay hidden until `ShowButtons` at the end, which may keep them so if the run changed
  // what they can do.
  view_.SetVisible(Control::kUndo, false);
  // The warning names what it replaces with what.
  std::string what = "danymi z dyskietek";
  if (location.folder) {
    // An empty name stands for the latest set, so it is replaced by that set's name before the
    // search.
    const auto set = std::find_if(sets_.begin(), sets_.end(), [&](const StoredSet& s) {
      return s.name == (request.set.empty() ? std::string(kLatestSetName) : request.set);
    });
    // Gives the date only when the set is found, has a description and was listed from this very
    // folder; otherwise the warning falls back on the folder's path. The test against `end()` must
    // stay first, since the next one reads through `set`.
    what = set != sets_.end() && set->info && *location.folder == sets_folder_
               ? "kopią z " + LocalShortText(set->info->made, set->info->utc_offset_minutes)
               : "kopią z foldera " + *location.folder;
  }
  // Beside the records nothing is replaced.
  if (request.into.empty())
    SetWarningDetail("Dane w folderze programu " + program_dir_ + " zostaną zastąpione " + what +
                     ".");
  const RunRecord record{.fs = env_.env.fs,
                         .where = HistoryBeside(env_.settings),
                         .program = "Odtworz",
                         .mode = ModeOf(location),
                         .front = kFrontWindow,
                         .place = PlaceOf(location),
                         .unwritten = {},
                         .program_dir = program_dir_,
                         .set_name = SetNameOf(location, request.set)};
  const RunOutcome outcome = RecordedRun(record, [&](UserInterface& ui) {
    return RunRestore(request, env_.env, ui, LockWait{.ask = true});
  });
  // An outcome that names no folder leaves the remembered one as it was.
  if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
  ShowButtons();
}

// Asks the disk again each time, since a restore or an undo can change whether there is something
// to take back. The test for an empty `program_dir_` comes first, so no lookup is made before the
// folder is known.
void RestoreWindow::ShowButtons() {
  view_.SetVisible(Control::kInto, view_.Choice() != 0 && !sets_.empty());
  view_.SetVisible(Control::kUndo,
                   !program_dir_.empty() && CanUndoRestore(program_dir_, env_.env.fs));
}

// Works on the program folder alone, so neither the chosen source nor the list matters.
// `ShowButtons` then offers the button again if this undo can itself be taken back.
void RestoreWindow::Undo() {
  // It asks nothing: what it replaces waits for the next undo in turn.
  view_.SetVisible(Control::kInto, false);
  view_.SetVisible(Control::kUndo, false);
  const RunRecord record{.fs = env_.env.fs,
                         .where = HistoryBeside(env_.settings),
                         .program = "Odtworz",
                         .mode = kModeUndo,
                         .front = kFrontWindow,
                         .place = program_dir_,
                         .unwritten = {},
                         .program_dir = program_dir_,
                         .set_name = ""};
  RecordedRun(record, [&](UserInterface& ui) { return RunUndo(program_dir_, env_.env, ui); });
  ShowButtons();
}

void RestoreWindow::LocationChanged(const std::optional<std::string>& folder) {
  sets_.clear();
  // Kept exactly as given, without an added separator, because `PickedSet` and `Run` compare it
  // with the location's text character by character.
  sets_folder_ = folder.value_or("");
  if (folder && !folder->empty() && env_.env.fs.DirExists(WithTrailingSeparator(*folder))) {
    sets_ = ListStoredSets(env_.env.fs, WithTrailingSeparator(*folder));
  }
  std::vector<std::string> lines;
  const std::string here = env_.env.machine.ResolvedFolder(program_dir_);
  const std::string machine = env_.env.machine.Name();
  for (const StoredSet& set : sets_) lines.push_back(SetLine(set, here, machine));
  // Selects the first row, or none (-1) when the list is empty. It must precede `ShowPickedSet`,
  // which reads the selection back from the view.
  view_.SetSets(lines, sets_.empty() ? -1 : 0);
  view_.SetText(Control::kSetLabel, "Kopia do odtworzenia");
  view_.SetVisible(Control::kSetLabel, !sets_.empty());
  view_.SetVisible(Control::kSetBox, !sets_.empty());
  ShowButtons();
  ShowPickedSet();
}

void RestoreWindow::SetListPicked() {
  // During a run the status bar belongs to the run, and `ShowPickedSet` would overwrite it with
  // the program folder.
  if (!Running()) ShowPickedSet();
}

void RestoreWindow::ShowPickedSet() {
  // The set is told in the note, which has room for all of it; the status bar keeps the
  // program folder.
  view_.SetText(Control::kStatus, Texts().status);
  const int picked = view_.SelectedSet();
  // Guards the index below; the list may be empty or have no row selected.
  if (sets_.empty() || picked < 0 || picked >= static_cast<int>(sets_.size())) {
    const std::string dir = WithTrailingSeparator(sets_folder_);
    // Says there is no copy only for a folder that exists, so a path still being typed, or the
    // diskettes, leaves the note blank.
    view_.SetText(Control::kNote, !sets_folder_.empty() && env_.env.fs.DirExists(dir)
                                      ? "W tym folderze nie ma kopii danych."
                                      : "");
    return;
  }
  const StoredSet& set = sets_[static_cast<std::size_t>(picked)];
  std::string text = set.name == kLatestSetName ? std::string("Najnowsza kopia: ")
                                                : "Kopia " + GenerationLabel(set.name) + ": ";
  if (set.info) {
    text += LocalShortText(set.info->made, set.info->utc_offset_minutes) + ", z foldera " +
            set.info->source + " (komputer " + set.info->machine + ")";
  } else {
    text += "bez opisu";
  }
  // The same precedence as in `SetLine`: damage seen now hides an earlier mark. Other verdicts add
  // nothing here, as the list's line already tells them.
  if (set.verdict == SetVerdict::kDamaged) {
    text += " - USZKODZONA: " + set.problem;
  } else if (set.mark) {
    // Found by a check that read every byte, which the quick look here does not.
    text += " - OZNACZONA JAKO USZKODZONA: " + set.mark->problem;
  }
  view_.SetText(Control::kNote, text);
}

}  // namespace mero
