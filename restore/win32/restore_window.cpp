/*
 * Runs the restore program's Win32 window from layout tables, a few text helpers and a set of
 * callbacks. RunRestoreWindow fills the event handlers first, then builds the main window, the
 * about box and the user interface, and enters the message loop last. The handlers share its local
 * variables by reference, among them the pointers window, about and ui, which are null until their
 * objects exist. A click on start gathers the drive or folder and passes it to RunRestore.
 */
#include "restore/win32/restore_window.h"

#include "common/drive_ready.h"
#include "common/messages.h"
#include "common/platform/io_error.h"
#include "common/platform/program_path.h"
#include "common/settings/settings.h"
#include "common/system_env.h"
#include "common/win32/about_box.h"
#include "common/win32/main_window.h"
#include "common/win32/window_ui.h"
#include "restore/core/restore_run.h"

namespace mero {

namespace {

using win32::Control;

// Designated initialisers must follow the order in which WindowSpec declares its fields.
const win32::WindowSpec kSpec = {
    .class_name = L"TOdtwForm",
    .client_w = 420,
    .client_h = 167,
    .left = 127,
    .top = 221,
    .choice = {4, 1, 273, 62},
    .drive_box = {188, 16, 78, 21},
    .label_x = 8,
    .label_y = 72,
    .edit = {6, 89, 265, 21},
    .progress = {4, 128, 409, 16},
    .start = {296, 8, 113, 25},
    .exit = {296, 40, 113, 25},
    .about = {297, 72, 113, 25},
    .status_top = 148,
    .tab_order = {Control::kChoice, Control::kLabel, Control::kEdit, Control::kBrowse,
                  Control::kStart, Control::kExit, Control::kDriveBox, Control::kAbout}};

const win32::AboutSpec kAbout = {
    "Odtwarzanie danych", 388, 247, 217, 162, 372, 200, 167, 13, 11, 22, 90, 303, 215};

std::string Msg(restore_msg::Id id) {
  return restore_msg::Text(id);
}

// Takes the file name without folder and last extension, then makes the first letter upper case
// and the rest lower: "C:\APP\RESTORE.EXE" gives "Restore". With no separator, npos + 1 wraps to 0
// and the whole name is used; with no dot, nothing is cut. Letters outside a-z and A-Z stay as
// they are.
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

// Rethrows the stored exception to learn its type, so the pointer must not be null. Handlers are
// tried in order, and IoError stands first to get its own description.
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

int RunRestoreWindow() {
  SystemEnv system;
  const std::string program_dir = ProgramDirectory();
  std::string title = DefaultTitle(ProgramFilePath());
  std::string backup_dir;
  DriveBoxState drives;
  win32::MainWindow* window = nullptr;
  win32::AboutBox* about = nullptr;
  win32::WindowUi* ui = nullptr;

  auto update = [&] {
    const bool diskettes = window->Choice() == 0;
    window->SetVisible(Control::kLabel, !diskettes);
    window->SetVisible(Control::kEdit, !diskettes);
    window->SetVisible(Control::kBrowse, !diskettes);
    // With one drive or none there is nothing to choose, so the box stays hidden even for
    // diskettes.
    window->SetVisible(Control::kDriveBox, diskettes && window->DriveItems().size() > 1);
  };
  win32::WindowEvents events;
  events.activated = [&] {
    // Until this runs, boxes carry the title made from the program's file name.
    title = Msg(restore_msg::kAppTitle);
    window->SetCaption(restore_msg::kWindowCaption);
    window->SetText(Control::kChoice, restore_msg::kSourceCaption);
    window->SetText(Control::kItem0, Msg(restore_msg::kFromDiskette));
    window->SetText(Control::kItem1, Msg(restore_msg::kFromFolder));
    window->SetChoice(0);
    window->SetText(Control::kLabel, Msg(restore_msg::kSourceFolder));
    window->SetText(Control::kStatus, Msg(restore_msg::kTargetFolder) + ": " + program_dir);
    window->SetText(Control::kStart, Msg(restore_msg::kStart));
    window->SetText(Control::kExit, Msg(restore_msg::kClose));
    backup_dir = LoadBackupDir(system.env().fs, system.settings(), kDefaultBackupDirRestore);
    window->SetText(Control::kEdit, backup_dir);
    drives = FillDriveBox(system.env().drives);
    window->SetDriveItems(drives.items, drives.selected);
    // Must follow SetChoice and SetDriveItems, because the visibility it sets depends on the
    // choice and the number of drives.
    update();
    window->Focus(Control::kChoice);
  };
  events.choice_clicked = update;
  events.start_clicked = [&] {
    Location location;
    DriveBoxState chosen{window->DriveItems(), window->DriveSelected(), false};
    location.drive = ChosenDriveLetter(chosen);
    // The drive is filled in for both sources, while the folder stays empty when diskettes are
    // chosen.
    if (window->Choice() != 0) location.folder = window->Text(Control::kEdit);
    const RunOutcome outcome = RunRestore({program_dir, location}, system.env(), *ui);
    if (!outcome.folder.empty()) backup_dir = outcome.folder;
  };
  events.exit_clicked = [&] { window->Close(); };
  events.browse_clicked = [&] {
    std::string caption = window->Text(Control::kLabel);
    // In a Win32 label an ampersand marks the shortcut key; it has no place in the dialog's
    // caption.
    std::erase(caption, '&');
    const std::string chosen = window->ChooseFolder(caption, window->Text(Control::kEdit));
    // An empty result leaves the folder already entered as it was.
    if (!chosen.empty()) window->SetText(Control::kEdit, chosen);
  };
  events.about_clicked = [&] { about->ShowModal(); };
  events.failed = [&](std::exception_ptr error) {
    window->ShowBox(win32::BoxKind::kError, title, ErrorText(error));
  };

  win32::MainWindow main_window(kSpec, events);
  // The handlers dereference this pointer, so none of those that use it may run before this line.
  window = &main_window;
  // Hidden in the form; shown only when a run starts its progress.
  main_window.SetVisible(Control::kProgress, false);
  win32::AboutBox about_box(kAbout, main_window.hwnd());
  about = &about_box;
  // The title is passed as a function, so it is read when needed and follows the change made on
  // activation.
  win32::WindowUi window_ui(
      main_window, {[&] { return title; }, Msg(restore_msg::kConfirmCaption), kErrorCaptionText},
      /*events_on_progress=*/false);
  ui = &window_ui;
  // The objects above live on this stack frame, and the handlers refer to them, so they must
  // outlast the loop.
  return main_window.Run(&about_box);
}

}  // namespace mero
