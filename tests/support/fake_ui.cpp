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
  positions.push_back(position);
}

void FakeUi::ShowMessage(const std::string& text) {
  calls.push_back("message: " + text);
}

bool FakeUi::AskYesNo(const std::string& text) {
  calls.push_back("ask: " + text);
  if (answers_.empty()) return false;
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void FakeUi::ShowErrorBox(const std::string& text) {
  calls.push_back("error: " + text);
}

bool FakeUi::PromptForMedium(const std::string& text) {
  calls.push_back("prompt: " + text);
  return on_prompt ? on_prompt(text) : true;
}

std::vector<std::string> FakeUi::Shown() const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    if (c.rfind("progress: ", 0) != 0) out.push_back(c);
  }
  return out;
}

std::vector<std::string> FakeUi::Boxes() const {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    if (c.rfind("message: ", 0) == 0 || c.rfind("error: ", 0) == 0 || c.rfind("prompt: ", 0) == 0 ||
        c.rfind("ask: ", 0) == 0) {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace mero::test
