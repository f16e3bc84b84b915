#include "common/run/work_clock.h"

#include <algorithm>

namespace mero {

WorkClock::WorkClock(UserInterface& inner)
    : ForwardingUi(inner), started_(std::chrono::steady_clock::now()) {}

std::int64_t WorkClock::Seconds() const {
  const auto worked = std::chrono::steady_clock::now() - started_ - waited_;
  return std::max<std::int64_t>(0, std::chrono::round<std::chrono::seconds>(worked).count());
}

template <typename Wait>
auto WorkClock::Waiting(Wait wait) {
  const auto from = std::chrono::steady_clock::now();
  struct Count {
    WorkClock& clock;
    std::chrono::steady_clock::time_point from;
    ~Count() { clock.waited_ += std::chrono::steady_clock::now() - from; }
  } count{*this, from};
  return wait();
}

void WorkClock::ShowMessage(const std::string& text) {
  Waiting([&] { inner().ShowMessage(text); });
}

bool WorkClock::AskYesNo(const std::string& text) {
  return Waiting([&] { return inner().AskYesNo(text); });
}

bool WorkClock::AskCaution(const std::string& text) {
  return Waiting([&] { return inner().AskCaution(text); });
}

void WorkClock::ShowErrorBox(const std::string& text) {
  Waiting([&] { inner().ShowErrorBox(text); });
}

bool WorkClock::AskWarning(const std::string& caption, const std::string& text) {
  return Waiting([&] { return inner().AskWarning(caption, text); });
}

bool WorkClock::PromptForMedium(const std::string& text) {
  return Waiting([&] { return inner().PromptForMedium(text); });
}

}  // namespace mero
