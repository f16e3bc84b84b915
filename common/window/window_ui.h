#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/platform/machine.h"
#include "common/ui/user_interface.h"
#include "common/window/window_view.h"

namespace mero {

// The captions of the boxes, read each time a box is shown: the title may change when
// the window is first activated.
struct BoxCaptions {
  std::function<std::string()> title;  // plain messages
  std::string confirm;                 // the question box
  std::string error;                   // the error box
};

// The runs' view of a window: its status panel, its progress bar, its boxes, and the
// buttons that stay disabled while a run is under way.
class WindowUi : public UserInterface {
 public:
  // With `events_on_progress` SetProgress also lets the window handle pending events,
  // at most once per `interval`, so that a copy of many small blocks stays fast.
  WindowUi(WindowView& view, BoxCaptions captions, bool events_on_progress,
           std::chrono::milliseconds interval = std::chrono::milliseconds(30),
           Machine& machine = Machine::Default());

  void SetStatus(const std::string& text) override;
  void StartProgress(std::int32_t min, std::int32_t max) override;
  void SetProgress(std::int32_t position) override;
  void ShowMessage(const std::string& text) override;
  // Held until the outcome line comes, and shown with it under the text.
  void ShowSuccess(const std::string& text) override;
  // The whole line, with the error before it, in the note below the controls.
  void ShowOutcome(const std::string& text, const std::string& error) override;
  bool AskYesNo(const std::string& text) override;
  bool AskCaution(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  bool AskWarning(const std::string& caption, const std::string& text) override;
  bool AskRetry(const std::string& text) override;
  void ShowProgressBar(bool shown) override;
  // Handles pending events as a progress step would.
  void StillWorking() override;
  // The prompt with OK and Anuluj; false for Anuluj (and Escape), and when a stop was
  // asked for while it stood open, as a face closes its box then.
  bool PromptForMedium(const std::string& text) override;
  // Disables Start, then the exit button, and enables them again in the same order.
  void RunStarted() override;
  void RunEnded() override;

  bool Running() const { return running_; }
  // Anuluj: asks the run under way to stop, as Ctrl+C does on the command line.
  void Cancel();
  // What the next warning says under its specified text, after a blank line; once.
  void SetWarningDetail(const std::string& text) { warning_detail_ = text; }

 private:
  void ProcessEvents();
  // Puts a position reported but not yet set on the bar, and the figures below it.
  void ShowPosition();
  void ShowFigures();
  // Shows a success held back, alone, before anything else is shown.
  void ShowHeldSuccess();

  WindowView& view_;
  BoxCaptions captions_;
  bool events_on_progress_;
  std::chrono::milliseconds interval_;
  Machine& machine_;
  std::optional<std::chrono::nanoseconds> last_events_;
  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
  std::int32_t shown_ = 0;
  std::optional<std::int32_t> pending_;
  bool running_ = false;
  std::optional<std::string> success_;
  std::string warning_detail_;
  std::chrono::nanoseconds progress_started_{};
  std::optional<std::chrono::nanoseconds> figures_shown_;
};

}  // namespace mero
