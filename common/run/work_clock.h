#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "common/platform/machine.h"
#include "common/ui/user_interface.h"

namespace mero {

// Times a run as its outcome line and its history line tell it: from the moment it is
// made, without the time a question, a box or a prompt for a medium stood open waiting
// for the user. Passes every call on to the user interface it wraps.
class WorkClock : public ForwardingUi {
 public:
  // A moment on a clock that only moves forward.
  using Clock = std::function<std::chrono::nanoseconds()>;
  explicit WorkClock(
      UserInterface& inner, Clock clock = [] { return Machine::Default().Monotonic(); });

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
  std::chrono::nanoseconds started_;
  std::chrono::nanoseconds waited_{};
};

}  // namespace mero
