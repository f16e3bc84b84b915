#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/gui/dialogs.h"
#include "common/user_interface.h"

class QAbstractButton;
class QLabel;
class QProgressBar;

namespace mero {

// The captions of the boxes, read each time a box is shown: the message table is
// filled only when the window is first activated, and the title may change then.
struct BoxCaptions {
  std::function<QString()> title;    // plain messages and the prompts
  std::function<QString()> confirm;  // the question box
  std::function<QString()> error;    // the error box
};

// The runs' view of a window: its status panel, its progress bar, its boxes, and the
// buttons that stay disabled while a run is under way.
class WindowUi : public UserInterface {
 public:
  // With `events_on_progress` SetProgress also lets the window handle pending events,
  // at most once per `interval_ms`, so that a copy of many small blocks stays fast.
  WindowUi(QLabel& status, QProgressBar& bar, Dialogs& dialogs, BoxCaptions captions,
           std::vector<QAbstractButton*> run_buttons, bool events_on_progress,
           int interval_ms = 30);

  void SetStatus(const std::string& text) override;
  void StartProgress(std::int32_t min, std::int32_t max) override;
  void SetProgress(std::int32_t position) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  bool AskWarning(const std::string& caption, const std::string& text) override;
  void ShowProgressBar(bool shown) override;
  // Disables the buttons in order, and enables them again in the same order.
  void RunStarted() override;
  void RunEnded() override;

 private:
  void ProcessEvents();
  // Puts a position reported but not yet set on the bar.
  void ShowPosition();

  QLabel& status_;
  QProgressBar& bar_;
  Dialogs& dialogs_;
  BoxCaptions captions_;
  std::vector<QAbstractButton*> run_buttons_;
  bool events_on_progress_;
  int interval_ms_;
  QElapsedTimer since_events_;
  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
  std::optional<std::int32_t> pending_;
};

}  // namespace mero
