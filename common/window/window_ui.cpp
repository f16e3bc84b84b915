#include "common/window/window_ui.h"

#include <algorithm>
#include <utility>

#include "common/platform/stop_request.h"
#include "common/ui/progress_figures.h"

namespace mero {

WindowUi::WindowUi(WindowView& view, BoxCaptions captions, bool events_on_progress,
                   std::chrono::milliseconds interval, Machine& machine)
    : view_(view),
      captions_(std::move(captions)),
      events_on_progress_(events_on_progress),
      interval_(interval),
      machine_(machine) {}

void WindowUi::ProcessEvents() {
  ShowPosition();
  view_.ProcessEvents();
  last_events_ = machine_.Monotonic();
}

void WindowUi::ShowPosition() {
  if (!pending_) return;
  view_.SetProgressPosition(*pending_);
  shown_ = *pending_;
  pending_.reset();
  // The figures at most every tenth of a second, and at the ends.
  const auto now = machine_.Monotonic();
  if (shown_ == min_ || shown_ == max_ || !figures_shown_ ||
      now - *figures_shown_ >= std::chrono::milliseconds(100)) {
    ShowFigures();
  }
}

void WindowUi::ShowFigures() {
  const auto now = machine_.Monotonic();
  figures_shown_ = now;
  const std::int64_t span = std::int64_t{max_} - min_;
  if (span <= 0) {
    view_.SetText(Control::kProgressText, "");
    return;
  }
  view_.SetText(Control::kProgressText, ProgressFigures(std::int64_t{shown_} - min_, span,
                                                        now - progress_started_, true, false));
}

void WindowUi::SetStatus(const std::string& text) {
  view_.SetText(Control::kStatus, text);
  ProcessEvents();
}

void WindowUi::StartProgress(std::int32_t min, std::int32_t max) {
  min_ = min;
  max_ = max;
  // A bar whose ends meet shows nothing done, at position 0; no face needs such a range.
  if (max_ > min_) {
    view_.SetProgressRange(min_, max_);
    shown_ = std::clamp(0, min_, max_);
  } else {
    view_.SetProgressRange(0, 1);
    shown_ = 0;
  }
  view_.SetProgressPosition(shown_);
  pending_.reset();
  progress_started_ = machine_.Monotonic();
  ShowFigures();
  view_.SetVisible(Control::kProgress, true);
  view_.SetVisible(Control::kProgressText, true);
}

void WindowUi::SetProgress(std::int32_t position) {
  if (max_ > min_) {
    // The bar shows the nearest end of a position outside its range.
    pending_ = std::clamp(position, min_, max_);
    // Setting the bar costs more than copying a block; a thousandth of the range is
    // less than a pixel of it.
    const std::int64_t step = std::max<std::int64_t>(1, (std::int64_t{max_} - min_) / 1000);
    const std::int64_t moved = std::int64_t{*pending_} - shown_;
    if (*pending_ == min_ || *pending_ == max_ || moved >= step || moved <= -step) ShowPosition();
  }
  if (!events_on_progress_) return;
  if (!last_events_ || machine_.Monotonic() - *last_events_ >= interval_) {
    ProcessEvents();
  }
}

void WindowUi::StillWorking() {
  if (!events_on_progress_) return;
  if (!last_events_ || machine_.Monotonic() - *last_events_ >= interval_) ProcessEvents();
}

void WindowUi::ShowHeldSuccess() {
  if (!success_) return;
  const std::string text = std::move(*success_);
  success_.reset();
  view_.ShowBox(BoxKind::kPlain, captions_.title(), text);
}

void WindowUi::ShowMessage(const std::string& text) {
  ShowHeldSuccess();
  view_.ShowBox(BoxKind::kPlain, captions_.title(), text);
}

void WindowUi::ShowSuccess(const std::string& text) {
  ShowHeldSuccess();
  success_ = text;
}

void WindowUi::ShowOutcome(const std::string& text, const std::string& error) {
  view_.SetText(Control::kNote, error.empty() ? text : error + "\n" + text);
  if (!success_) return;
  const std::string success = std::move(*success_);
  success_.reset();
  view_.ShowBox(BoxKind::kPlain, captions_.title(), success + "\n\n" + text);
}

bool WindowUi::AskCaution(const std::string& text) {
  ShowHeldSuccess();
  return view_.ShowBox(BoxKind::kCaution, captions_.confirm, text);
}

bool WindowUi::AskYesNo(const std::string& text) {
  ShowHeldSuccess();
  return view_.ShowBox(BoxKind::kQuestion, captions_.confirm, text);
}

void WindowUi::ShowErrorBox(const std::string& text) {
  ShowHeldSuccess();
  view_.ShowBox(BoxKind::kError, captions_.error, text);
}

bool WindowUi::AskWarning(const std::string& caption, const std::string& text) {
  ShowHeldSuccess();
  const std::string detail = std::exchange(warning_detail_, {});
  return view_.ShowBox(BoxKind::kStopQuestion, caption,
                       detail.empty() ? text : text + "\n\n" + detail);
}

bool WindowUi::AskRetry(const std::string& text) {
  ShowHeldSuccess();
  return view_.ShowBox(BoxKind::kRetry, captions_.title(), text);
}

bool WindowUi::PromptForMedium(const std::string& text) {
  ShowHeldSuccess();
  // Anuluj gives the run up as the command line's end of input does.
  const bool ok = view_.ShowBox(BoxKind::kMedium, captions_.title(), text);
  return ok && !StopRequested();
}

void WindowUi::ShowProgressBar(bool shown) {
  view_.SetVisible(Control::kProgress, shown);
  view_.SetVisible(Control::kProgressText, shown);
}

void WindowUi::Cancel() {
  if (!running_) return;
  // As Ctrl+C on the command line: the run stops at its next block, by its failure path.
  RequestStop();
  view_.SetEnabled(Control::kCancel, false);
  view_.SetText(Control::kStatus, "Przerywanie…");
}

void WindowUi::RunStarted() {
  running_ = true;
  // What the note told belongs to the window before the run; the run's outcome follows.
  view_.SetText(Control::kNote, "");
  view_.SetEnabled(Control::kStart, false);
  view_.SetEnabled(Control::kExit, false);
  view_.SetVisible(Control::kHistory, false);
  view_.SetEnabled(Control::kCancel, true);
  view_.SetVisible(Control::kCancel, true);
}

void WindowUi::RunEnded() {
  ShowHeldSuccess();
  warning_detail_.clear();
  view_.SetVisible(Control::kCancel, false);
  view_.SetVisible(Control::kHistory, true);
  view_.SetVisible(Control::kProgressText, false);
  view_.SetEnabled(Control::kStart, true);
  view_.SetEnabled(Control::kExit, true);
  running_ = false;
}

}  // namespace mero
