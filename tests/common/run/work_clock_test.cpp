/*
 * Checks that a run's clock counts working time and leaves out the time spent waiting for the
 * user. Time here is a plain variable moved by hand, so nothing sleeps and the figures are exact.
 * A call goes from WorkClock through Slow to the fake: Slow moves the time on by 10 s, and
 * WorkClock, wrapped around it, has to subtract that. The clock must be the outermost of the
 * three, or it could not see the wait.
 */
#include "common/run/work_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/support/fake_ui.h"

namespace mero {
namespace {

using std::chrono::seconds;

// The user reads and answers for 10 s inside each kind of call that waits for them; the
// run itself works 2 s before and 1 s after. Only those 3 s count.
TEST(WorkClock, LeavesOutTheTimeEachQuestionBoxAndPromptWaited) {
  const struct {
    const char* name;
    std::function<void(UserInterface&)> call;
  } rows[] = {
      {"a plain message", [](UserInterface& ui) { ui.ShowMessage("Włóż dyskietkę"); }},
      {"a question", [](UserInterface& ui) { ui.AskYesNo("Czy zastąpić?"); }},
      {"a cautious question", [](UserInterface& ui) { ui.AskCaution("Czy mimo to?"); }},
      {"an error box", [](UserInterface& ui) { ui.ShowErrorBox("Błąd"); }},
      {"a warning", [](UserInterface& ui) { ui.AskWarning("Uwaga", "Dane zostaną zastąpione"); }},
      {"a prompt for a medium", [](UserInterface& ui) { ui.PromptForMedium("Dyskietka nr 2"); }},
      {"Ponów / Anuluj", [](UserInterface& ui) { ui.AskRetry("Plik jest otwarty."); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto now = std::chrono::nanoseconds{} + seconds(100);
    test::FakeUi inner;
    // Slow has no override for PromptForMedium, so that row's 10 s come from here, when the call
    // reaches the fake.
    inner.on_prompt = [&](const std::string&) {
      now += seconds(10);
      return true;
    };
    // The fake answers at once; the user's time passes in its place.
    struct Slow : ForwardingUi {
      // Holds a reference to the test's time, so a wait added here shows in the next reading the
      // clock takes.
      Slow(UserInterface& ui, std::chrono::nanoseconds& now) : ForwardingUi(ui), now_(now) {}
      void ShowMessage(const std::string& text) override {
        now_ += seconds(10);
        inner().ShowMessage(text);
      }
      bool AskYesNo(const std::string& text) override {
        now_ += seconds(10);
        return inner().AskYesNo(text);
      }
      bool AskCaution(const std::string& text) override {
        now_ += seconds(10);
        return inner().AskCaution(text);
      }
      void ShowErrorBox(const std::string& text) override {
        now_ += seconds(10);
        inner().ShowErrorBox(text);
      }
      bool AskWarning(const std::string& caption, const std::string& text) override {
        now_ += seconds(10);
        return inner().AskWarning(caption, text);
      }
      bool AskRetry(const std::string& text) override {
        now_ += seconds(10);
        return inner().AskRetry(text);
      }
      std::chrono::nanoseconds& now_;
    } slow(inner, now);
    WorkClock clock(slow, [&] { return now; });
    now += seconds(2);
    row.call(clock);
    now += seconds(1);
    // In each row the time runs from 100 s to 113 s; of the 13 s passed, the 10 s of waiting drop
    // out.
    EXPECT_EQ(clock.Seconds(), 3);
    clock.SetStatus("Kopiowanie pliku: x");  // not a wait
    EXPECT_EQ(clock.Seconds(), 3);
  }
}

}  // namespace
}  // namespace mero
