/*
 * Runs the backup window directly on Win32. RunBackupWindow fills a table of event handlers that
 * share local state by reference: the window pointers, the last folder and the drive list.
 * Activation loads texts, settings and drives into the controls; Start reads the controls back
 * into a Location and passes it to RunBackup. The pointers are null until the objects are built
 * near the end, so no handler may fire before then.
 */
#include "backup/win32/backup_window.h"

#include "backup/core/backup_run.h"
#include "common/drive_ready.h"
#include "common/messages.h"
#include "common/platform/io_error.h"
#include "common/platform/program_path.h"
#include "common/settings/settings.h"
#include "common/system_env.h"
#include "common/win32/about_box.h"
#include "common/win32/main_window.h"
#include "common/win32/window_ui.h"

namespace mero {

namespace {

using win32::Control;

const win32::WindowSpec kSpec = {
    .class_name = L"TBackupFrm",
    .client_w = 429,
    .client_h = 174,
    .left = 152,
    .top = 207,
    .choice = {6, 6, 259, 67},
    .drive_box = {176, 20, 78, 21},
    .label_x = 8,
    .label_y = 80,
    .edit = {6, 95, 256, 21},
    .progress = {7, 128, 257, 16},
    .start = {288, 12, 129, 25},
    .exit = {288, 48, 129, 25},
    .about = {288, 85, 129, 25},
    .status_top = 155,
    .tab_order = {Control::kStart, Control::kChoice, Control::kLabel, Control::kEdit,
                  Control::kBrowse, Control::kExit, Control::kDriveBox, Control::kAbout}};

const win32::AboutSpec kAbout = {
    "Archiwizacja danych", 386, 249, 217, 135, 369, 204, 168, 13, 27, 38, 115, 302, 219};

std::string Msg(backup_msg::Id id) {
  return backup_msg::Text(id);
}

// Turns the program's path into a box title: "C:\X\ZABEZPIECZ.EXE" gives "Zabezpiecz". With no
// separator, find_last_of returns npos and adding 1 wraps to 0, so the whole name is kept; with no
// dot, substr also keeps everything. Only ASCII letters change case.
std::string DefaultTitle(const std::string& program_file) {
  std::string name = program_file.substr(program_file.find_last_of("\\/") + 1);
  name = name.substr(0, name.find_last_of('.'));
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == 0 && c >= 'a' && c <= 'z') name[i] = static_cast<char>(c - 32);
    if (i > 0 && c >= 'A' && c <= 'Z') name[i] = static_cast<char>(c + 32);
  }
  return name;
}

// Rethrows the stored exception to find its type, so error must not be null. IoError comes first
// to get its own description; anything not derived from std::exception gets the fixed text.
std::string ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const IoError& e) {
    return DescribeIoError(e);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Nieoczekiwany błąd.";
  }
}

}  // namespace

int RunBackupWindow() {
  SystemEnv system;
  const std::string program_dir = ProgramDirectory();
  const std::string title = DefaultTitle(ProgramFilePath());
  std::string backup_dir;
  DriveBoxState drives;
  win32::MainWindow* window = nullptr;
  win32::AboutBox* about = nullptr;
  win32::WindowUi* ui = nullptr;

  // Shows the controls that belong to the chosen destination: item 0 is diskettes, anything else
  // the folder. The drive box appears only with at least two drives, since one leaves nothing to
  // choose.
  auto update = [&] {
    const bool diskettes = window->Choice() == 0;
    window->SetVisible(Control::kLabel, !diskettes);
    window->SetVisible(Control::kEdit, !diskettes);
    window->SetVisible(Control::kBrowse, !diskettes);
    window->SetVisible(Control::kDriveBox, diskettes && window->DriveItems().size() > 1);
  };
  win32::WindowEvents events;
  // Resets the whole form, including the choice and the folder, each time the event comes.
  events.activated = [&] {
    window->SetCaption(Msg(backup_msg::kAppCaption));
    window->SetText(Control::kStatus, Msg(backup_msg::kSourceFolder) + ": " + program_dir);
    window->SetText(Control::kStart, Msg(backup_msg::kStart));
    window->SetText(Control::kChoice, Msg(backup_msg::kDestination));
    window->SetText(Control::kItem0, Msg(backup_msg::kToDiskettes));
    window->SetText(Control::kItem1, Msg(backup_msg::kToFolder));
    window->SetChoice(0);
    window->SetText(Control::kLabel, Msg(backup_msg::kFolderLabel));
    window->SetVisible(Control::kProgress, false);
    window->SetText(Control::kExit, Msg(backup_msg::kExit));
    backup_dir = LoadBackupDir(system.env().fs, system.settings(), kDefaultBackupDirBackup);
    window->SetText(Control::kEdit, backup_dir);
    drives = FillDriveBox(system.env().drives);
    window->SetDriveItems(drives.items, drives.selected);
    // Must follow SetChoice and SetDriveItems, because update reads both back from the window.
    update();
    window->Focus(Control::kStart);
  };
  events.choice_clicked = update;
  events.start_clicked = [&] {
    Location location;
    // Built from what the window shows now, not from drives, which holds the selection as it was
    // at activation.
    DriveBoxState chosen{window->DriveItems(), window->DriveSelected(), false};
    location.drive = ChosenDriveLetter(chosen);
    // The folder stays unset for diskettes; its presence is what marks a run to a folder.
    if (window->Choice() != 0) location.folder = window->Text(Control::kEdit);
    const RunOutcome outcome = RunBackup({program_dir, location}, system.env(), *ui);
    // A run that names no folder leaves the earlier one in place, so the save below never writes
    // an empty result over it.
    if (!outcome.folder.empty()) backup_dir = outcome.folder;
    if (outcome.folder_usable) SaveBackupDir(system.env().fs, system.settings(), backup_dir);
  };
  events.exit_clicked = [&] { window->Close(); };
  events.browse_clicked = [&] {
    std::string caption = window->Text(Control::kLabel);
    // The label's text may hold & as the Win32 mark for an access key, which would show as a plain
    // character in the folder dialog's caption.
    std::erase(caption, '&');
    const std::string chosen = window->ChooseFolder(caption, window->Text(Control::kEdit));
    // An empty answer keeps the text already in the edit box.
    if (!chosen.empty()) window->SetText(Control::kEdit, chosen);
  };
  events.about_clicked = [&] { about->ShowModal(); };
  events.failed = [&](std::exception_ptr error) {
    window->ShowBox(win32::BoxKind::kError, title, ErrorText(error));
  };

  // The handlers are all set before the window receives them. The window, about box and UI live in
  // this frame until Run returns, which keeps the pointers captured by the handlers valid
  // throughout the loop.
  win32::MainWindow main_window(kSpec, events);
  window = &main_window;
  win32::AboutBox about_box(kAbout, main_window.hwnd());
  about = &about_box;
  win32::WindowUi window_ui(
      main_window,
      {[&] { return title; }, Msg(backup_msg::kConfirmCaption), Msg(backup_msg::kErrorCaption)},
      /*events_on_progress=*/true);
  ui = &window_ui;
  return main_window.Run(&about_box);
}

}  // namespace mero
