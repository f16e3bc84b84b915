#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/io_error.h"
#include "common/run/history.h"
#include "common/run/run_support.h"
#include "common/ui/user_interface.h"
#include "common/window/layout.h"
#include "common/window/window_env.h"
#include "common/window/window_ui.h"
#include "common/window/window_view.h"

namespace mero {

// The texts the first activation puts into a window.
struct WindowTexts {
  std::string app_title;  // the caption of the plain boxes from now on; "" keeps it
  std::string caption;    // the window's
  std::string choice;     // the group's caption
  std::string first_item;
  std::string second_item;
  std::string label;
  std::string start;
  std::string exit;
  std::string status;              // the status panel's
  std::string default_backup_dir;  // when the settings name none
};

// The history's runs as the window lists them: newest first, failures marked, each with
// its message in full.
ListDialog HistoryList(const std::vector<HistoryEntry>& oldest_first);

// What both programs' windows do, whatever draws them: the first activation's texts,
// the location controls that follow the choice, Start with its error box, the folder
// picker, the About box, and closing. A face creates its controls from the layout,
// implements WindowView on them, and forwards its events here; it decides nothing.
class ProgramWindowLogic {
 public:
  virtual ~ProgramWindowLogic() = default;
  ProgramWindowLogic(const ProgramWindowLogic&) = delete;
  ProgramWindowLogic& operator=(const ProgramWindowLogic&) = delete;

  // The events a face forwards.
  // The window's first activation; later activations (after a box) are not forwarded.
  void Activated();
  void ChoiceChanged();
  // The folder's text changed, by the user or by the window itself.
  void FolderEdited();
  // The user picked another item of the list of sets.
  void SetPicked();
  void StartClicked();
  // The restore's buttons beside the progress bar.
  void IntoClicked();
  void UndoClicked();
  void BrowseClicked();
  void AboutClicked();
  void ExitClicked();
  // "Anuluj" during a run.
  void CancelClicked();
  // "Historia…": the last runs of both programs, newest first.
  void HistoryClicked();
  // "Harmonogram…": the daily backup, where the window has the button.
  void ScheduleClicked();
  // The close box: true when the face may close the window now. During a run the user is
  // asked whether to stop it; if so, the run stops at its next block and the window
  // closes itself once it has ended, else it stays.
  bool CloseRequested();

  const WindowLayout& Layout() const { return layout_; }
  const std::string& ProgramDir() const { return program_dir_; }
  // The folder Start last took, or the remembered one.
  const std::string& BackupDir() const { return backup_dir_; }
  // The caption of the plain message boxes and of the error box.
  const std::string& AppTitle() const { return app_title_; }
  // How the runs reach this window.
  UserInterface& Ui() { return ui_; }
  bool Running() const { return ui_.Running(); }

 protected:
  // With `events_on_progress` the window handles its events at progress steps too.
  ProgramWindowLogic(const WindowEnv& env, WindowView& view, const WindowLayout& layout,
                     const std::string& confirm_caption, const std::string& error_caption,
                     bool events_on_progress);

  virtual WindowTexts Texts() const = 0;
  // Asked when the window is closed during a run: stop it?
  virtual std::string CloseQuestion() const = 0;
  // What stayed after the user stopped a run.
  virtual std::string StoppedNote() const = 0;
  // What the note below the controls says when the window first shows.
  virtual std::string Note() const { return ""; }
  // What Start does with the location the controls show; an error it raises is shown
  // in the error box once the buttons are enabled again.
  virtual void Start(const Location& location) = 0;
  // After the choice or the folder changed, and at the first activation: `folder` is the
  // folder the edit shows, or nothing while the choice is the diskettes.
  virtual void LocationChanged(const std::optional<std::string>& folder) { (void)folder; }
  // After the user picked another item of the list of sets.
  virtual void SetListPicked() {}
  // What the restore's buttons beside the progress bar do; an error they raise is shown
  // as Start's is.
  virtual void Into() {}
  virtual void Undo() {}
  // What "Harmonogram…" does; an error it raises is shown as Start's is.
  virtual void Schedule() {}
  // The folder the edit first offers, given the one the settings name or the default.
  virtual std::string OfferedFolder(const std::string& loaded) const { return loaded; }
  // The item the choice first shows, given whether a removable drive is there.
  virtual int FirstChoice(bool removable_drive) const {
    (void)removable_drive;
    return 0;
  }

  // A line the next run's warning carries under its specified text.
  void SetWarningDetail(const std::string& text) { ui_.SetWarningDetail(text); }
  // Runs `run` as the history records it, told of the interrupted runs. A stop ends it as
  // a stopped outcome, in the window's words for what asked for it, and the window tells
  // that and what stayed. A run the user ended otherwise (Anuluj at a medium's prompt or
  // at the question whether to try again) is recorded as stopped too.
  RunOutcome RecordedRun(const RunRecord& record,
                         const std::function<RunOutcome(UserInterface&)>& run);

  WindowEnv env_;
  WindowView& view_;
  std::string program_dir_;
  std::string backup_dir_;

 private:
  void UpdateLocationControls();
  // Start with the location the controls show.
  void StartChosen();
  // Runs what a button started, showing an error it raises, and closes the window after
  // it when the close box was pressed meanwhile.
  void RunClicked(void (ProgramWindowLogic::*what)());
  void ReportError(std::exception_ptr error);
  // What asked the run under way to stop.
  enum class StopCause { kNone, kCancel, kClose };
  // What the window calls a stop the user asked for: by Anuluj or by closing; "" for none.
  static std::string StopText(StopCause cause);

  const WindowLayout& layout_;
  std::string app_title_;
  std::string confirm_caption_;
  WindowUi ui_;
  std::string label_;  // the folder label's caption
  std::vector<std::string> drives_;
  bool close_pending_ = false;
  StopCause stop_cause_ = StopCause::kNone;
  bool activated_ = false;
};

}  // namespace mero
