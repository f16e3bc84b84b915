#include "common/window/program_window_logic.h"

#include <optional>

#include "common/cli/history_report.h"
#include "common/platform/io_error.h"
#include "common/platform/stop_request.h"
#include "common/run/error_text.h"
#include "common/run/history.h"
#include "common/run/interrupted_runs.h"
#include "common/settings/settings.h"
#include "common/ui/drive_ready.h"
#include "common/window/app_title.h"

namespace mero {

ProgramWindowLogic::ProgramWindowLogic(const WindowEnv& env, WindowView& view,
                                       const WindowLayout& layout,
                                       const std::string& confirm_caption,
                                       const std::string& error_caption, bool events_on_progress)
    : env_(env),
      view_(view),
      program_dir_(env.program_dir),
      layout_(layout),
      app_title_(DefaultAppTitle(env.program_file)),
      confirm_caption_(confirm_caption),
      ui_(view, BoxCaptions{[this] { return app_title_; }, confirm_caption, error_caption},
          events_on_progress, std::chrono::milliseconds(30), env.env.machine) {}

void ProgramWindowLogic::Activated() {
  try {
    program_dir_ = env_.program_dir;
    const WindowTexts texts = Texts();
    if (!texts.app_title.empty()) app_title_ = texts.app_title;
    label_ = texts.label;
    view_.SetText(Control::kWindow, texts.caption);
    view_.SetText(Control::kStatus, texts.status);
    if (layout_.note.width > 0) view_.SetText(Control::kNote, Note());
    view_.SetText(Control::kStart, texts.start);
    view_.SetText(Control::kChoice, texts.choice);
    view_.SetText(Control::kFirstItem, texts.first_item);
    view_.SetText(Control::kSecondItem, texts.second_item);
    view_.SetChoice(0);
    view_.SetText(Control::kLabel, texts.label);
    if (layout_.progress_in_form) view_.SetVisible(Control::kProgress, false);
    view_.SetText(Control::kExit, texts.exit);
    backup_dir_ =
        OfferedFolder(LoadBackupDir(env_.env.fs, env_.settings, texts.default_backup_dir));
    view_.SetText(Control::kEdit, backup_dir_);
    const DriveBoxState drives = FillDriveBox(env_.env.drives);
    drives_ = drives.items;
    view_.SetDrives(drives.items, drives.selected);
    if (const int first = FirstChoice(!drives_.empty()); first != 0) view_.SetChoice(first);
    if (layout_.cancel.width > 0) view_.SetVisible(Control::kCancel, false);
    if (layout_.progress_text.width > 0) view_.SetVisible(Control::kProgressText, false);
    activated_ = true;
    UpdateLocationControls();
    view_.SetFocus(layout_.tab_order.front());
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ProgramWindowLogic::ChoiceChanged() {
  try {
    UpdateLocationControls();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ProgramWindowLogic::FolderEdited() {
  // Before the first activation the edit holds the form's placeholder; and a run shows
  // its own status until it ends.
  if (!activated_ || Running()) return;
  try {
    LocationChanged(view_.Choice() == 0 ? std::nullopt
                                        : std::optional<std::string>(view_.EditText()));
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ProgramWindowLogic::SetPicked() {
  try {
    SetListPicked();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ProgramWindowLogic::UpdateLocationControls() {
  const bool diskettes = view_.Choice() == 0;
  view_.SetVisible(Control::kLabel, !diskettes);
  view_.SetVisible(Control::kEdit, !diskettes);
  view_.SetVisible(Control::kBrowse, !diskettes);
  // A single drive leaves nothing to pick, so the list appears only from two drives on.
  view_.SetVisible(Control::kDriveBox, diskettes && drives_.size() > 1);
  LocationChanged(diskettes ? std::nullopt : std::optional<std::string>(view_.EditText()));
}

void ProgramWindowLogic::StartClicked() {
  RunClicked(&ProgramWindowLogic::StartChosen);
}

void ProgramWindowLogic::IntoClicked() {
  RunClicked(&ProgramWindowLogic::Into);
}

void ProgramWindowLogic::UndoClicked() {
  RunClicked(&ProgramWindowLogic::Undo);
}

void ProgramWindowLogic::StartChosen() {
  const DriveBoxState box{drives_, view_.SelectedDrive(), drives_.size() > 1};
  Location location{std::nullopt, ChosenDriveLetter(box)};
  if (view_.Choice() != 0) location.folder = view_.EditText();
  Start(location);
}

void ProgramWindowLogic::RunClicked(void (ProgramWindowLogic::*what)()) {
  stop_cause_ = StopCause::kNone;
  // The schedule is set up between runs, not from inside one.
  const bool schedule = layout_.schedule.width > 0;
  if (schedule) view_.SetEnabled(Control::kSchedule, false);
  try {
    (this->*what)();
  } catch (...) {
    ReportError(std::current_exception());
  }
  if (schedule) view_.SetEnabled(Control::kSchedule, true);
  if (close_pending_) {
    close_pending_ = false;
    view_.Close();
  }
}

void ProgramWindowLogic::BrowseClicked() {
  // The label's caption, without its accelerator mark, says which folder is asked for.
  std::string caption;
  // A label of "&Folder:" gives the caption "Folder:".
  for (const char c : label_) {
    if (c != '&') caption += c;
  }
  // At the folder the edit names; where it names none, at the program folder.
  std::string start = view_.EditText();
  if (start.empty() || !env_.env.fs.DirExists(start)) start = program_dir_;
  const std::string chosen = view_.PickFolder(caption, start);
  // An empty result leaves the edit and the location as they were.
  if (chosen.empty()) return;
  view_.SetText(Control::kEdit, chosen);
  // Whether or not the face tells of a change it was asked to make.
  FolderEdited();
}

void ProgramWindowLogic::AboutClicked() {
  view_.ShowAboutBox();
}

void ProgramWindowLogic::ExitClicked() {
  view_.Close();
}

ListDialog HistoryList(const std::vector<HistoryEntry>& oldest_first) {
  ListDialog list{.caption = "Historia uruchomień",
                  .label = "Ostatnie uruchomienia, od najnowszego:",
                  .lines = {},
                  .details = {}};
  for (auto e = oldest_first.rbegin(); e != oldest_first.rend(); ++e) {
    const bool failed =
        e->result != HistoryResult::kSuccess && e->result != HistoryResult::kStarted;
    const std::string line = DescribeHistoryEntry(*e);
    list.lines.push_back((failed ? "BŁĄD  " : "") + line);
    // The message in full, as the history keeps it, lines and all, where the line does not
    // already hold it as it is.
    const bool in_line =
        e->result != HistoryResult::kSuccess && WithControlsEscaped(e->message) == e->message;
    list.details.push_back(e->message.empty() || in_line ? line : line + "\n\n" + e->message);
  }
  return list;
}

void ProgramWindowLogic::HistoryClicked() {
  try {
    const HistoryRead read = ReadHistoryEnd(env_.env.fs, HistoryBeside(env_.settings), 200);
    if (!read.why.empty()) {
      view_.ShowBox(BoxKind::kError, app_title_, "Nie można odczytać historii: " + read.why);
      return;
    }
    if (read.entries.empty()) {
      view_.ShowBox(BoxKind::kPlain, app_title_,
                    "Historia jest jeszcze pusta (plik " + read.file + ").");
      return;
    }
    view_.ShowList(HistoryList(read.entries));
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ProgramWindowLogic::ScheduleClicked() {
  if (Running()) return;
  try {
    Schedule();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void ProgramWindowLogic::CancelClicked() {
  if (!Running()) return;
  if (stop_cause_ == StopCause::kNone) stop_cause_ = StopCause::kCancel;
  ui_.Cancel();
}

std::string ProgramWindowLogic::StopText(StopCause cause) {
  switch (cause) {
    case StopCause::kCancel:
      return "Przerwano na żądanie (Anuluj).";
    case StopCause::kClose:
      return "Przerwano na żądanie (zamknięcie okna).";
    case StopCause::kNone:
      break;
  }
  return "";
}

namespace {

// Passes the run's calls on to the window, noting whether the user answered Anuluj at a
// medium's prompt or at the question whether to try again.
class AnulujSeen : public ForwardingUi {
 public:
  using ForwardingUi::ForwardingUi;

  bool PromptForMedium(const std::string& text) override {
    const bool inserted = inner().PromptForMedium(text);
    // A prompt closed by a stop is the stop's, told as such.
    if (!inserted && !StopRequested()) seen_ = true;
    return inserted;
  }
  bool AskRetry(const std::string& text) override {
    const bool again = inner().AskRetry(text);
    if (!again) seen_ = true;
    return again;
  }

  bool seen() const { return seen_; }

 private:
  bool seen_ = false;
};

}  // namespace

RunOutcome ProgramWindowLogic::RecordedRun(const RunRecord& record,
                                           const std::function<RunOutcome(UserInterface&)>& run) {
  std::optional<std::string> stayed;
  AnulujSeen window(ui_);
  const RunOutcome outcome = mero::RecordedRun(record, window, env_.env, [&](UserInterface& ui) {
    try {
      RunOutcome ended = run(ui);
      // The run told the user how it ended; the history records that the user ended it,
      // not that it failed or was refused, keeping what it was told.
      const StopCause cause =
          window.seen() && stop_cause_ == StopCause::kNone ? StopCause::kCancel : stop_cause_;
      if (cause != StopCause::kNone && !ended.done() && ended.end != RunEnd::kDeclined) {
        ended.end = RunEnd::kStopped;
        const std::string by = StopText(cause);
        ended.error = ended.error.empty() ? by : by + " " + ended.error;
      }
      return ended;
    } catch (const IoError& error) {
      if (!error.Stopped()) throw;
      stayed = error.advice().empty() ? StoppedNote() : error.advice();
      RunOutcome stopped;
      stopped.end = RunEnd::kStopped;
      stopped.error =
          stop_cause_ == StopCause::kNone ? DescribeIoError(error) : StopText(stop_cause_);
      return stopped;
    }
  });
  if (stayed) {
    // Not an error: the user asked for it, and nothing was lost. The bar goes, as after a
    // run that ended; the restore's buttons take its place.
    view_.SetVisible(Control::kProgress, false);
    view_.SetText(Control::kStatus, outcome.error);
    if (layout_.note.width > 0) view_.SetText(Control::kNote, outcome.error + "\n" + *stayed);
    view_.ShowBox(BoxKind::kPlain, app_title_, outcome.error + "\n\n" + *stayed);
  }
  return outcome;
}

bool ProgramWindowLogic::CloseRequested() {
  if (!Running()) return true;
  if (close_pending_) return false;
  try {
    if (!view_.ShowBox(BoxKind::kCaution, confirm_caption_, CloseQuestion())) return false;
  } catch (...) {
    ReportError(std::current_exception());
    return false;
  }
  close_pending_ = true;
  stop_cause_ = StopCause::kClose;
  ui_.Cancel();
  return false;
}

void ProgramWindowLogic::ReportError(std::exception_ptr error) {
  const std::string text = DescribeError(error);
  bool stopped = false;
  try {
    std::rethrow_exception(error);
  } catch (const IoError& io) {
    stopped = io.Stopped();
  } catch (...) {
  }
  // The error stays in the note once its box is closed; after a stop, with what stayed.
  if (layout_.note.width > 0) {
    view_.SetText(Control::kNote, stopped ? text + "\n" + StoppedNote() : text);
  }
  view_.ShowBox(BoxKind::kError, app_title_, text);
}

}  // namespace mero
