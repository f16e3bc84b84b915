#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/ui/user_interface.h"

namespace mero::test {

// Records every call as one line ("status: ...", "message: ...", "note: ...", "ask: ...",
// "warn: caption | ...", "error: ...", "prompt: ...", "progress: a..b", "progress:
// shown", "run: started") and answers questions, warnings included, from a script; an
// unscripted question is answered No.
class FakeUi : public UserInterface {
 public:
  void SetStatus(const std::string& text) override;
  void StartProgress(std::int32_t min, std::int32_t max) override;
  void SetProgress(std::int32_t position) override;
  void ShowMessage(const std::string& text) override;
  void ShowNote(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  bool PromptForMedium(const std::string& text) override;
  bool AskWarning(const std::string& caption, const std::string& text) override;
  // Recorded as "retry: ...", answered from the script as a question is.
  bool AskRetry(const std::string& text) override;
  void ShowProgressBar(bool shown) override;
  void RunStarted() override;
  void RunEnded() override;
  // Kept apart from `calls`: "outcome: text" or "outcome: text | error".
  void ShowOutcome(const std::string& text, const std::string& error) override;

  // Answers for the next questions, in order.
  void Answer(std::initializer_list<bool> answers) { answers_.insert(answers_.end(), answers); }
  // Called at each prompt for a medium, e.g. to swap the medium; returns false to give up.
  std::function<bool(const std::string&)> on_prompt;

  // The calls of the kinds shown to the user (status, message, ask, warn, error, prompt).
  std::vector<std::string> Shown() const;
  // Only the boxes: messages, questions, warnings, errors and prompts.
  std::vector<std::string> Boxes() const;
  // What a run shows of itself: the boxes, its start and end, and the progress bar
  // shown or hidden.
  std::vector<std::string> Story() const;

  std::vector<std::string> calls;
  std::vector<std::string> outcomes;
  std::vector<std::int32_t> positions;
  std::string status;

 private:
  bool NextAnswer();
  std::deque<bool> answers_;
};

}  // namespace mero::test
