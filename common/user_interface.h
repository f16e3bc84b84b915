#pragma once

#include <cstdint>
#include <string>

namespace mero {

// How the operations reach the user: the window, the command line and the tests'
// fake each implement it. Every call returns only after the user has answered.
class UserInterface {
 public:
  virtual ~UserInterface() = default;

  virtual void SetStatus(const std::string& text) = 0;
  virtual void StartProgress(std::int32_t min, std::int32_t max) = 0;
  virtual void SetProgress(std::int32_t position) = 0;
  // The plain message box: the text and one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The question box "Potwierdzenie": true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The error box "Błąd".
  virtual void ShowErrorBox(const std::string& text) = 0;
  // The prompt to insert a medium. A window shows it as a plain message and returns
  // true; a command line without input to read returns false, and the operation then
  // gives up, so that a script never waits for ever.
  virtual bool PromptForMedium(const std::string& text) {
    ShowMessage(text);
    return true;
  }
};

}  // namespace mero
