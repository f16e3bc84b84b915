#include "common/window/window_ui.h"

#include <algorithm>
#include <utility>

#include "common/platform/stop_request.h"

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
  view_.SetVisible(Control::kProgress, true);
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

void WindowUi::ShowMessage(const std::string& text) {
  view_.ShowBox(BoxKind::kPlain, captions_.title(), text);
}

bool WindowUi::AskCaution(const std::string& text) {
  return view_.ShowBox(BoxKind::kCaution, captions_.confirm, text);
}

bool WindowUi::AskYesNo(const std::string& text) {
  return view_.ShowBox(BoxKind::kQuestion, captions_.confirm, text);
}

void WindowUi::ShowErrorBox(const std::string& text) {
  view_.ShowBox(BoxKind::kError, captions_.error, text);
}

bool WindowUi::AskWarning(const std::string& caption, const std::string& text) {
  return view_.ShowBox(BoxKind::kStopQuestion, caption, text);
}

bool WindowUi::AskRetry(const std::string& text) {
  return view_.ShowBox(BoxKind::kRetry, captions_.title(), text);
}

bool WindowUi::PromptForMedium(const std::string& text) {
  ShowMessage(text);
  return !StopRequested();
}

void WindowUi::ShowProgressBar(bool shown) {
  view_.SetVisible(Control::kProgress, shown);
}

void WindowUi::RunStarted() {
  running_ = true;
  view_.SetEnabled(Control::kStart, false);
  view_.SetEnabled(Control::kExit, false);
}

void WindowUi::RunEnded() {
  view_.SetEnabled(Control::kStart, true);
  view_.SetEnabled(Control::kExit, true);
  running_ = false;
}

}  // namespace mero
