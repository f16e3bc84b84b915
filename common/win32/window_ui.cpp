/*
 * Forwards a run's status, progress and questions to one window, and handles that window's pending
 * messages along the way. Status changes and progress steps share one timestamp, so a progress
 * step soon after a status change handles no messages.
 */
#include "common/win32/window_ui.h"

namespace mero::win32 {

WindowUi::WindowUi(MainWindow& window, BoxCaptions captions, bool events_on_progress)
    : window_(window), captions_(std::move(captions)), events_on_progress_(events_on_progress) {}

void WindowUi::SetStatus(const std::string& text) {
  window_.SetText(Control::kStatus, text);
  window_.ProcessPendingMessages();
  last_events_ = ::GetTickCount64();
}

void WindowUi::StartProgress(std::int32_t min, std::int32_t max) {
  window_.SetProgressRange(min, max);
  window_.SetProgressPosition(0);
  window_.SetVisible(Control::kProgress, true);
}

void WindowUi::SetProgress(std::int32_t position) {
  window_.SetProgressPosition(position);
  if (!events_on_progress_) return;
  // A copy of many small blocks stays fast: the window is repainted at most every 30 ms.
  const std::uint64_t now = ::GetTickCount64();
  // With the last handling at 1000, a step at 1020 returns here and one at 1030 goes on; the
  // position is set either way.
  if (now - last_events_ < 30) return;
  window_.ProcessPendingMessages();
  last_events_ = now;
}

void WindowUi::ShowMessage(const std::string& text) {
  // The title is fetched by a call for each box, so `title` must hold a callable; an empty
  // std::function would throw.
  window_.ShowBox(BoxKind::kPlain, captions_.title(), text);
}

bool WindowUi::AskYesNo(const std::string& text) {
  return window_.ShowBox(BoxKind::kQuestion, captions_.confirm, text);
}

void WindowUi::ShowErrorBox(const std::string& text) {
  window_.ShowBox(BoxKind::kError, captions_.error, text);
}

bool WindowUi::AskWarning(const std::string& caption, const std::string& text) {
  return window_.ShowBox(BoxKind::kStopQuestion, caption, text);
}

void WindowUi::ShowProgressBar(bool shown) {
  window_.SetVisible(Control::kProgress, shown);
}

void WindowUi::RunStarted() {
  window_.SetEnabled(Control::kStart, false);
  window_.SetEnabled(Control::kExit, false);
}

void WindowUi::RunEnded() {
  window_.SetEnabled(Control::kStart, true);
  window_.SetEnabled(Control::kExit, true);
}

}  // namespace mero::win32
