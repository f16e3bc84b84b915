#include "restore/window/restore_window.h"

#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/platform/paths.h"
#include "common/run/history.h"
#include "common/run/stored_sets.h"
#include "common/settings/settings.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"

namespace mero {

const WindowLayout kRestoreWindowLayout = {
    .name = "OdtwForm",
    .client = {420, 252},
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
    .status_top = 233,
    .tab_order = {Control::kChoice, Control::kEdit, Control::kBrowse, Control::kStart,
                  Control::kExit, Control::kDriveBox, Control::kAbout},
    .default_button = Control::kStart,
    .edit_placeholder = "EdLok",
    .item_placeholders = {"Item1", "Item2"},
    .progress_in_form = false,
    // Below "O programie ...", right of the folder's "…", above the progress bar.
    .set_box = {297, 101, 113, 21},
    // Below the progress bar and the line of its figures.
    .note = {4, 178, 412, 52},
    .progress_text = {4, 150, 288, 13},
    // Below the progress bar, under the column of buttons.
    .cancel = {297, 150, 113, 25}};

const AboutBoxLayout kRestoreAboutLayout = {.module_name = "Odtwarzanie danych",
                                            .client = {388, 247},
                                            .first_position = {217, 162},
                                            .panel = {372, 200},
                                            .module_label = {167, 13},
                                            .heading_x = 11,
                                            .caption_x = 22,
                                            .value_x = 90,
                                            .ok_button = {303, 215}};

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

void RestoreWindow::Start(const Location& location) {
  RestoreRequest request{program_dir_, location};
  const int picked = view_.SelectedSet();
  // The list was made for the folder the edit shows; for any other, the latest.
  if (location.folder && *location.folder == sets_folder_ && picked >= 0 &&
      picked < static_cast<int>(sets_.size())) {
    request.set = sets_[static_cast<std::size_t>(picked)].name;
  }
  const RunRecord record{.fs = env_.env.fs,
                         .where = HistoryBeside(env_.settings),
                         .program = "Odtworz",
                         .mode = ModeOf(location),
                         .front = kFrontWindow,
                         .place = PlaceOf(location),
                         .unwritten = {},
                         .program_dir = program_dir_,
                         .set_name = SetNameOf(location, request.set)};
  const RunOutcome outcome = RecordedRun(record, Ui(), [&](UserInterface& ui) {
    return RunRestore(request, env_.env, ui, LockWait{.ask = true});
  });
  if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
}

void RestoreWindow::LocationChanged(const std::optional<std::string>& folder) {
  sets_.clear();
  sets_folder_ = folder.value_or("");
  if (folder && !folder->empty() && env_.env.fs.DirExists(WithTrailingSeparator(*folder))) {
    sets_ = ListStoredSets(env_.env.fs, WithTrailingSeparator(*folder));
  }
  std::vector<std::string> names;
  for (const StoredSet& set : sets_) names.push_back(set.name);
  view_.SetSets(names, sets_.empty() ? -1 : 0);
  view_.SetVisible(Control::kSetBox, sets_.size() > 1);
  ShowPickedSet();
}

void RestoreWindow::SetListPicked() {
  if (!Running()) ShowPickedSet();
}

void RestoreWindow::ShowPickedSet() {
  // The set is told in the note, which has room for all of it; the status bar keeps the
  // program folder.
  view_.SetText(Control::kStatus, Texts().status);
  const int picked = view_.SelectedSet();
  if (sets_.empty() || picked < 0 || picked >= static_cast<int>(sets_.size())) {
    const std::string dir = WithTrailingSeparator(sets_folder_);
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
  if (set.verdict == SetVerdict::kDamaged) {
    text += " - USZKODZONA: " + set.problem;
  } else if (set.mark) {
    // Found by a check that read every byte, which the quick look here does not.
    text += " - OZNACZONA JAKO USZKODZONA: " + set.mark->problem;
  }
  view_.SetText(Control::kNote, text);
}

}  // namespace mero
