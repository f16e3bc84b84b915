/*
 * Measures a run's working time by leaving out the spans in which the wrapped interface waited for
 * the user. Each override here forwards its call through Waiting, which adds the call's duration
 * to `waited_`, and Seconds subtracts that sum from the time since construction.
 */
#include "common/run/work_clock.h"

#include <algorithm>
#include <utility>

namespace mero {

WorkClock::WorkClock(UserInterface& inner, Clock clock)
    : ForwardingUi(inner), clock_(std::move(clock)), started_(clock_()) {}

std::int64_t WorkClock::Seconds() const {
  // Started at 100 s, now at 130 s, with 12.4 s waited: 17.6 s worked, given as 18.
  const auto worked = clock_() - started_ - waited_;
  return std::max<std::int64_t>(0, std::chrono::round<std::chrono::seconds>(worked).count());
}

template <typename Wait>
auto WorkClock::Waiting(Wait wait) {
  const auto from = clock_();
  struct Count {
    WorkClock& clock;
    std::chrono::nanoseconds from;
    // Adding in a destructor counts the time even when the call throws, and works for calls that
    // return nothing.
    ~Count() { clock.waited_ += clock.clock_() - from; }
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

bool WorkClock::AskRetry(const std::string& text) {
  return Waiting([&] { return inner().AskRetry(text); });
}

}  // namespace mero
