/*
 * Supplies what the shared window logic leaves to the backup program: its layouts, its Polish
 * texts, the destination offered first and the run itself. Start turns the chosen location into a
 * request, runs it through RecordedRun, and then saves the folder and mode for the next window.
 * Note reads the history from the same place that Start hands to the run record, and joins it with
 * the schedule into the lines shown in the form. The settings path ties these together, since the
 * history, the retention rules and the remembered folder and mode are looked up through it.
 */
#include "backup/window/backup_window.h"

#include "backup/core/backup_run.h"
#include "common/run/backup_status.h"
#include "common/run/history.h"
#include "common/run/interrupted_runs.h"
#include "common/run/retention_settings.h"
#include "common/settings/settings.h"
#include "common/ui/messages.h"
#include "common/window/schedule_dialog.h"

namespace mero {

// Rectangles are left, top, width, height. The progress text spans x 7 to 287, just short of the
// buttons at 288, and the note ends at 188 + 78 = 266, above the status line at 270; moving one
// means checking its neighbours.
const WindowLayout kBackupWindowLayout = {
    .name = "BackupFrm",
    .client = {429, 289},
    .position = {152, 207},
    .choice_name = "DiskDest",
    .choice = {6, 6, 259, 67},
    .drive_box = {176, 20, 78, 21},
    .label = {8, 80},
    .edit = {6, 95, 256, 21},
    .progress = {7, 128, 257, 16},
    .start = {288, 12, 129, 25},
    .exit_name = "ExitBtn",
    .exit = {288, 48, 129, 25},
    .about = {288, 85, 129, 25},
    .status_top = 270,
    .tab_order = {Control::kStart, Control::kChoice, Control::kEdit, Control::kBrowse,
                  Control::kExit, Control::kDriveBox, Control::kAbout},
    .default_button = Control::kStart,
    .edit_placeholder = "C:\\",
    .item_placeholders = {"", ""},
    .progress_in_form = true,
    // Below the progress bar, the line of its figures and "Harmonogram…".
    .note = {6, 188, 417, 78},
    // Under the bar and up to the column of buttons, for the speed and the time left too.
    .progress_text = {7, 147, 280, 13},
    // Below "O programie ...", beside the progress bar.
    .cancel = {288, 121, 129, 25},
    .schedule = {288, 157, 129, 25}};

const AboutBoxLayout kBackupAboutLayout = {.module_name = "Archiwizacja danych",
                                           .client = {386, 249},
                                           .first_position = {217, 135},
                                           .panel = {369, 204},
                                           .module_label = {168, 13},
                                           .heading_x = 27,
                                           .caption_x = 38,
                                           .value_x = 115,
                                           .ok_button = {302, 219}};

// Later entries overwrite earlier ones in a single pass, so the history must come oldest first.
// Without a finished backup the result is empty.
std::string LastBackupNote(const std::vector<HistoryEntry>& history) {
  const HistoryEntry* last = nullptr;
  const HistoryEntry* scheduled = nullptr;
  for (const HistoryEntry& entry : history) {
    // A run without its end line is still under way, or was cut off: no result to tell.
    if (entry.program != "Zabezpiecz" || entry.result == HistoryResult::kStarted) continue;
    last = &entry;
    // Kept apart from `last`, so that a newer run started another way does not hide how the latest
    // scheduled one ended.
    if (entry.front == kFrontScheduled) scheduled = &entry;
  }
  // This covers `scheduled` too, which is set only together with `last`.
  if (last == nullptr) return "";
  // Minutes are enough to know the run.
  const auto when = [](const HistoryEntry& entry) { return entry.time.substr(0, 16); };
  const auto failure = [](const HistoryEntry& entry) {
    return entry.message.empty() ? std::string() : ": " + entry.message;
  };
  // A scheduled backup that failed is what the user must not miss, even after others.
  if (scheduled != nullptr && scheduled->result != HistoryResult::kSuccess) {
    // Anything but success lands here, a cancelled run included. A later success replaces this
    // line only if that run was scheduled as well.
    return "Ostatnia zaplanowana archiwizacja (" + when(*scheduled) + ") nie powiodła się" +
           failure(*scheduled);
  }
  std::string note = "Ostatnia archiwizacja: " + when(*last);
  switch (last->result) {
    case HistoryResult::kSuccess:
      return note + ", zakończona pomyślnie";
    case HistoryResult::kCancelled:
      return note + ", przerwana" + failure(*last);
    case HistoryResult::kRefused:
    case HistoryResult::kFailure:
    // Cannot occur here, as the loop skips started entries; it is listed so that the switch names
    // the value.
    case HistoryResult::kStarted:
      break;
  }
  return note + ", nie powiodła się" + failure(*last);
}

// Gives up to three lines: the last result, the schedule and, when copies are overdue, their
// state. Without a schedule only the first can appear.
std::string BackupWindowNote(const std::vector<HistoryEntry>& history,
                             const std::optional<DailyRun>& schedule, const std::string& now) {
  std::string note = LastBackupNote(history);
  if (!schedule) return note;
  // The line break goes in only after a first line, so a schedule with no backup yet does not
  // start with a blank one.
  note = (note.empty() ? "" : note + "\n") + ScheduleNote(schedule);
  // The state of the copies, which the line above already tells unless they are overdue.
  if (!BackupsOverdue(history, schedule, now)) return note;
  return note + "\n" + BackupStatusLine(history, schedule, now);
}

BackupWindow::BackupWindow(const WindowEnv& env, WindowView& view)
    : ProgramWindowLogic(env, view, kBackupWindowLayout,
                         backup_msg::Text(backup_msg::kConfirmCaption),
                         backup_msg::Text(backup_msg::kErrorCaption),
                         /*events_on_progress=*/true) {}

WindowTexts BackupWindow::Texts() const {
  using backup_msg::Text;
  return {.app_title = "",
          .caption = Text(backup_msg::kAppCaption),
          .choice = Text(backup_msg::kDestination),
          .first_item = Text(backup_msg::kToDiskettes),
          .second_item = Text(backup_msg::kToFolder),
          .label = Text(backup_msg::kFolderLabel),
          .start = Text(backup_msg::kStart),
          .exit = Text(backup_msg::kExit),
          .status = Text(backup_msg::kSourceFolder) + ": " + program_dir_,
          .default_backup_dir = env_.defaults.backup};
}

// Compares what the machine identifies, not the path text, so another spelling of the program
// folder is still recognised and offered as empty. A folder that cannot be identified is offered
// as loaded.
std::string BackupWindow::OfferedFolder(const std::string& loaded) const {
  const auto folder = env_.env.machine.IdentifyFolder(loaded);
  return folder && folder == env_.env.machine.IdentifyFolder(program_dir_) ? "" : loaded;
}

// 1 selects the folder, 0 the media. Without a removable drive the saved mode is not even read;
// with one, media win unless the folder mode was remembered.
int BackupWindow::FirstChoice(bool removable_drive) const {
  const bool folder = !removable_drive || LoadBackupMode(env_.env.fs, env_.settings) ==
                                              std::optional(BackupMode::kFolder);
  return folder ? 1 : 0;
}

std::string BackupWindow::CloseQuestion() const {
  return "Archiwizacja jeszcze trwa. Przerwać ją i zamknąć okno? Dotychczasowa kopia i dane "
         "w folderze programu pozostaną bez zmian.";
}

std::string BackupWindow::StoppedNote() const {
  return "Archiwizacja przerwana. Dane w folderze programu i dotychczasowa kopia pozostały bez "
         "zmian; pliki robocze usunięto.";
}

// Reads the history and schedule afresh on each call, which lets the schedule dialog's callback
// refresh the text by calling it again.
std::string BackupWindow::Note() const {
  return BackupWindowNote(ReadHistory(env_.env.fs, HistoryBeside(env_.settings)),
                          FindSchedule(env_), LocalTimeOf(env_.env.machine));
}

void BackupWindow::Schedule() {
  RunScheduleDialog(env_, view_, program_dir_, view_.EditText(), AppTitle(),
                    [this] { view_.SetText(Control::kNote, Note()); });
}

// The request is complete before the run begins, and settings are saved only after it returns,
// from what the outcome reports.
void BackupWindow::Start(const Location& location) {
  const RunRecord record{.fs = env_.env.fs,
                         .where = HistoryBeside(env_.settings),
                         .program = "Zabezpiecz",
                         .mode = ModeOf(location),
                         .front = kFrontWindow,
                         .place = PlaceOf(location),
                         .unwritten = {},
                         .program_dir = program_dir_,
                         .set_name = SetNameOf(location, "")};
  BackupRequest request{program_dir_, location,
                        PolicyOf(LoadRetentionRules(env_.env.fs, env_.settings)),
                        OtherSource::kAsk};
  // The settings' second destination, if they name one.
  request.second_copy =
      SecondCopyOf(std::nullopt, env_.env.fs, env_.settings, request.keep, OtherSource::kAsk);
  // The run reports through the `ui` that RecordedRun passes in, not directly through the view.
  const RunOutcome outcome = RecordedRun(record, [&](UserInterface& ui) {
    return RunBackup(request, env_.env, ui, LockWait{.ask = true});
  });
  // Must precede the save below, which writes backup_dir_; an outcome without a folder leaves the
  // earlier value.
  if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
  // Also after a failure the run reported: the folder itself was good.
  if (outcome.folder_usable) SaveBackupDir(env_.env.fs, env_.settings, backup_dir_);
  // The next window opens where this backup went. Media are what it opens on anyway,
  // so a backup onto them writes only over a remembered folder.
  if (outcome.done()) {
    const BackupMode mode = location.folder ? BackupMode::kFolder : BackupMode::kMedia;
    if (mode == BackupMode::kFolder ||
        LoadBackupMode(env_.env.fs, env_.settings) == std::optional(BackupMode::kFolder)) {
      // A folder backup always saves its mode. A media backup saves only when the folder mode was
      // stored, so with nothing stored the settings stay untouched.
      SaveBackupMode(env_.env.fs, env_.settings, mode);
    }
  }
}

}  // namespace mero
