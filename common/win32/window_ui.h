#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/user_interface.h"
#include "common/win32/main_window.h"

namespace mero::win32 {

// The captions of the boxes, read each time a box is shown.
struct BoxCaptions {
  std::function<std::string()> title;  // plain messages and the prompts
  std::string confirm;                 // the question box
  std::string error;                   // the error box
};

// The runs' view of the window: its status panel, its progress bar, its boxes, and the
// buttons that stay disabled while a run is under way.
class WindowUi : public UserInterface {
 public:
  // With `events_on_progress` SetProgress also lets the window handle pending messages.
  WindowUi(MainWindow& window, BoxCaptions captions, bool events_on_progress);

  void SetStatus(const std::string& text) override;
  void StartProgress(std::int32_t min, std::int32_t max) override;
  void SetProgress(std::int32_t position) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  bool AskWarning(const std::string& caption, const std::string& text) override;
  void ShowProgressBar(bool shown) override;
  void RunStarted() override;
  void RunEnded() override;

 private:
  MainWindow& window_;
  BoxCaptions captions_;
  bool events_on_progress_;
  std::uint64_t last_events_ = 0;
};

}  // namespace mero::win32
