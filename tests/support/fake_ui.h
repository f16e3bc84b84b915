#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/user_interface.h"

namespace mero::test {

// Records every call as one line ("status: ...", "message: ...", "ask: ...",
// "error: ...", "prompt: ...", "progress: a..b", "pos: n") and answers questions
// from a script; an unscripted question is answered No.
class FakeUi : public UserInterface {
 public:
  void SetStatus(const std::string& text) override;
  void StartProgress(std::int32_t min, std::int32_t max) override;
  void SetProgress(std::int32_t position) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  bool PromptForMedium(const std::string& text) override;

  // Answers for the next questions, in order.
  void Answer(std::initializer_list<bool> answers) { answers_.insert(answers_.end(), answers); }
  // Called at each prompt for a medium, e.g. to swap the medium; returns false to give up.
  std::function<bool(const std::string&)> on_prompt;

  // The calls of the kinds shown to the user (status, message, ask, error, prompt).
  std::vector<std::string> Shown() const;
  // Only the message, error and prompt boxes.
  std::vector<std::string> Boxes() const;

  std::vector<std::string> calls;
  std::vector<std::int32_t> positions;
  std::string status;

 private:
  std::deque<bool> answers_;
};

}  // namespace mero::test
