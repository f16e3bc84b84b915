#include "restore/window/restore_window.h"

#include "common/run/history.h"
#include "common/settings/settings.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"

namespace mero {

const WindowLayout kRestoreWindowLayout = {
    .name = "OdtwForm",
    .client = {420, 167},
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
    .status_top = 148,
    .tab_order = {Control::kChoice, Control::kEdit, Control::kBrowse, Control::kStart,
                  Control::kExit, Control::kDriveBox, Control::kAbout},
    .default_button = Control::kStart,
    .edit_placeholder = "EdLok",
    .item_placeholders = {"Item1", "Item2"},
    .progress_in_form = false};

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
                         /*events_on_progress=*/false) {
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
          .default_backup_dir = kDefaultBackupDirRestore};
}

void RestoreWindow::Start(const Location& location) {
  const RunRecord record{env_.env.fs,
                         HistoryBeside(env_.settings),
                         "Odtworz",
                         ModeOf(location),
                         kFrontWindow,
                         PlaceOf(location),
                         {}};
  const RunOutcome outcome = RecordedRun(record, [&] {
    return RunRestore({program_dir_, location}, env_.env, Ui());
  });
  if (!outcome.folder.empty()) backup_dir_ = outcome.folder;
}

}  // namespace mero
