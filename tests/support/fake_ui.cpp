/*
 * Stands in for the user interface by turning most calls into prefixed lines in `calls`, in the
 * order they happen. Progress positions and outcomes go to lists of their own. Questions of all
 * three kinds draw on one queue of scripted answers, and the filters at the end pick lines by
 * prefix, so a changed prefix has to be changed there too.
 */
#include "tests/support/fake_ui.h"

namespace mero::test {

void FakeUi::SetStatus(const std::string& text) {
  status = text;
  calls.push_back("status: " + text);
}

void FakeUi::StartProgress(std::int32_t min, std::int32_t max) {
  calls.push_back("progress: " + std::to_string(min) + ".." + std::to_string(max));
}

void FakeUi::SetProgress(std::int32_t position) {
  // Kept out of `calls`, so a test comparing that list does not depend on how many steps a run
  // reports.
  positions.push_back(position);
}

void FakeUi::ShowMessage(const std::string& text) {
  calls.push_back("message: " + text);
}

void FakeUi::ShowNote(const std::string& text) {
  calls.push_back("note: " + text);
}

bool FakeUi::AskYesNo(const std::string& text) {
  calls.push_back("ask: " + text);
  return NextAnswer();
}

bool FakeUi::AskWarning(const std::string& caption, const std::string& text) {
  calls.push_back("warn: " + caption + " | " + text);
  return NextAnswer();
}

bool FakeUi::AskRetry(const std::string& text) {
  calls.push_back("retry: " + text);
  return NextAnswer();
}

bool FakeUi::NextAnswer() {
  // After Answer({true, false}) the first question gets Yes, the second No, and each later one No
  // as well.
  if (answers_.empty()) return false;
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void FakeUi::ShowErrorBox(const std::string& text) {
  calls.push_back("error: " + text);
}

void FakeUi::ShowProgressBar(bool shown) {
  calls.push_back(shown ? "progress: shown" : "progress: hidden");
}

void FakeUi::RunStarted() {
  calls.push_back("run: started");
}

void FakeUi::RunEnded() {
  calls.push_back("run: ended");
}

void FakeUi::ShowOutcome(const std::string& text, const std::string& error) {
  // Text "a" with error "b" is stored as "a | b"; with an empty error it is just "a".
  outcomes.push_back(error.empty() ? text : text + " | " + error);
}

bool FakeUi::PromptForMedium(const std::string& text) {
  calls.push_back("prompt: " + text);
  // The line is recorded before the handler runs, so the handler already finds it in `calls`.
  // Without a handler the user is taken to have complied.
  return on_prompt ? on_prompt(text) : true;
}

std::vector<std::string> FakeUi::Shown() const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    // rfind from position 0 matches at the start alone, so a message that merely contains "run: "
    // is kept. This filter excludes, so a new kind of line appears here by default.
    if (c.rfind("progress: ", 0) != 0 && c.rfind("run: ", 0) != 0) out.push_back(c);
  }
  return out;
}

std::vector<std::string> FakeUi::Boxes() const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    // Works by inclusion: a new kind of box stays out until its prefix is added. Notes are not
    // counted as boxes.
    if (c.rfind("message: ", 0) == 0 || c.rfind("error: ", 0) == 0 || c.rfind("prompt: ", 0) == 0 ||
        c.rfind("ask: ", 0) == 0 || c.rfind("warn: ", 0) == 0 || c.rfind("retry: ", 0) == 0) {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<std::string> FakeUi::Story() const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    // Bar lines share the "progress: " prefix with ranges, so they are matched whole first:
    // "progress: shown" stays and "progress: 0..10" goes.
    const bool bar = c == "progress: shown" || c == "progress: hidden";
    if (bar || (c.rfind("status: ", 0) != 0 && c.rfind("progress: ", 0) != 0)) out.push_back(c);
  }
  return out;
}

}  // namespace mero::test
