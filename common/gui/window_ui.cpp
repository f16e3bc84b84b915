#include "common/gui/window_ui.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace mero {

WindowUi::WindowUi(QLabel& status, QProgressBar& bar, Dialogs& dialogs, BoxCaptions captions,
                   std::vector<QAbstractButton*> run_buttons, bool events_on_progress,
                   int interval_ms)
    : status_(status),
      bar_(bar),
      dialogs_(dialogs),
      captions_(std::move(captions)),
      run_buttons_(std::move(run_buttons)),
      events_on_progress_(events_on_progress),
      interval_ms_(interval_ms) {}

void WindowUi::ProcessEvents() {
  ShowPosition();
  QCoreApplication::processEvents();
  since_events_.start();
}

void WindowUi::ShowPosition() {
  if (!pending_) return;
  bar_.setValue(*pending_);
  pending_.reset();
}

void WindowUi::SetStatus(const std::string& text) {
  status_.setText(QString::fromStdString(text));
  ProcessEvents();
}

void WindowUi::StartProgress(std::int32_t min, std::int32_t max) {
  min_ = min;
  max_ = max;
  // A bar whose ends meet would turn into Qt's busy indicator; it must stay empty.
  if (max_ > min_) {
    bar_.setRange(min_, max_);
    bar_.setValue(std::clamp(0, min_, max_));
  } else {
    bar_.setRange(0, 1);
    bar_.setValue(0);
  }
  pending_.reset();
  bar_.show();
}

void WindowUi::SetProgress(std::int32_t position) {
  if (max_ > min_) {
    // Qt ignores a value outside the range; the bar shows the nearest end instead.
    pending_ = std::clamp(position, min_, max_);
    // Setting the bar formats its text each time, which costs more than copying a
    // block; a thousandth of the range is less than a pixel of it.
    const std::int64_t step = std::max<std::int64_t>(1, (std::int64_t{max_} - min_) / 1000);
    const std::int64_t moved = std::int64_t{*pending_} - bar_.value();
    if (*pending_ == min_ || *pending_ == max_ || moved >= step || moved <= -step) ShowPosition();
  }
  if (!events_on_progress_) return;
  if (!since_events_.isValid() || since_events_.elapsed() >= interval_ms_) ProcessEvents();
}

void WindowUi::ShowMessage(const std::string& text) {
  dialogs_.Show(BoxKind::kPlain, captions_.title(), QString::fromStdString(text));
}

bool WindowUi::AskYesNo(const std::string& text) {
  return dialogs_.Show(BoxKind::kQuestion, captions_.confirm(), QString::fromStdString(text));
}

void WindowUi::ShowErrorBox(const std::string& text) {
  dialogs_.Show(BoxKind::kError, captions_.error(), QString::fromStdString(text));
}

bool WindowUi::AskWarning(const std::string& caption, const std::string& text) {
  return dialogs_.Show(BoxKind::kStopQuestion, QString::fromStdString(caption),
                       QString::fromStdString(text));
}

void WindowUi::ShowProgressBar(bool shown) {
  bar_.setVisible(shown);
}

void WindowUi::RunStarted() {
  for (QAbstractButton* button : run_buttons_) button->setEnabled(false);
}

void WindowUi::RunEnded() {
  for (QAbstractButton* button : run_buttons_) button->setEnabled(true);
}

}  // namespace mero
