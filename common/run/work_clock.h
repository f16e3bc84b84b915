#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "common/ui/user_interface.h"

namespace mero {

// Times a run as its outcome line and its history line tell it: from the moment it is
// made, without the time a question, a box or a prompt for a medium stood open waiting
// for the user. Passes every call on to the user interface it wraps.
class WorkClock : public ForwardingUi {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit WorkClock(UserInterface& inner, Clock clock = std::chrono::steady_clock::now);

  // The time worked so far, rounded to the nearest second.
  std::int64_t Seconds() const;

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool AskCaution(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  bool AskWarning(const std::string& caption, const std::string& text) override;
  bool PromptForMedium(const std::string& text) override;
  bool AskRetry(const std::string& text) override;

 private:
  // Runs `wait`, counting its time as the user's.
  template <typename Wait>
  auto Waiting(Wait wait);

  Clock clock_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::duration waited_{};
};

}  // namespace mero
