#pragma once

#include <cstdint>
#include <string>

#include "common/ui/messages.h"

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
  // The message that a backup or a restore is complete. A window holds it until the
  // outcome line is known and shows both in one box.
  virtual void ShowSuccess(const std::string& text) { ShowMessage(text); }
  // The question box "Potwierdzenie": true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The error box "Błąd".
  virtual void ShowErrorBox(const std::string& text) = 0;
  // The question box for a choice whose safe answer is No: a window makes "Nie" its
  // default button. True for Yes.
  virtual bool AskCaution(const std::string& text) { return AskYesNo(text); }
  // A warning that must be confirmed: the stop icon, Yes (the default) and No; true
  // for Yes. A front end without such a box asks it as any other question.
  virtual bool AskWarning(const std::string& caption, const std::string& text) {
    static_cast<void>(caption);
    return AskYesNo(text);
  }
  // Another program is in the way and may be closed: a window asks with "Ponów" (the
  // default) and "Anuluj", true for Ponów. A front end that cannot ask shows the text
  // and returns false.
  virtual bool AskRetry(const std::string& text) {
    ShowMessage(text);
    return false;
  }
  // A line that tells what the run did and asks nothing: the command line prints it, a
  // window shows it in its status bar.
  virtual void ShowNote(const std::string& text) { SetStatus(text); }
  // Shows or hides the progress bar, keeping its range and position.
  virtual void ShowProgressBar(bool shown) = 0;
  // After a block of a long step that shows no progress, as the read-back of a written
  // set: a window handles the user's input, so that its Anuluj is seen at the next block.
  virtual void StillWorking() {}
  // A run is under way from the first call to the second, however it ends: a window
  // keeps its Start and exit buttons disabled in between, so that no second run starts.
  virtual void RunStarted() {}
  virtual void RunEnded() {}
  // The prompt to insert a medium. A window shows it as a plain message and returns
  // true; a command line without input to read returns false, and the operation then
  // gives up, so that a script never waits for ever.
  virtual bool PromptForMedium(const std::string& text) {
    ShowMessage(text);
    return true;
  }
  // The number of the medium the next prompt asks for, so that the user can label it: a
  // window shows it in its status line, the command line on a line of its own.
  virtual void ShowMediumNumber(int medium) { SetStatus(MediumNumberText(medium)); }
  // How the run ended, said once it has, in a line that stays: `text`, and after a
  // failure `error`, what the user was last told. A window puts both in its status bar;
  // the command line, which has printed the error already, prints `text` alone.
  virtual void ShowOutcome(const std::string& text, const std::string& error) {
    SetStatus(error.empty() ? text : error + " - " + text);
  }
};

// Passes every call on to the user interface it wraps: the base of wrappers that change
// a few calls, so each names only those.
class ForwardingUi : public UserInterface {
 public:
  explicit ForwardingUi(UserInterface& inner) : inner_(inner) {}

  void SetStatus(const std::string& text) override { inner_.SetStatus(text); }
  void StartProgress(std::int32_t min, std::int32_t max) override {
    inner_.StartProgress(min, max);
  }
  void SetProgress(std::int32_t position) override { inner_.SetProgress(position); }
  void ShowMessage(const std::string& text) override { inner_.ShowMessage(text); }
  void ShowSuccess(const std::string& text) override { inner_.ShowSuccess(text); }
  bool AskYesNo(const std::string& text) override { return inner_.AskYesNo(text); }
  bool AskCaution(const std::string& text) override { return inner_.AskCaution(text); }
  void ShowErrorBox(const std::string& text) override { inner_.ShowErrorBox(text); }
  bool AskWarning(const std::string& caption, const std::string& text) override {
    return inner_.AskWarning(caption, text);
  }
  bool AskRetry(const std::string& text) override { return inner_.AskRetry(text); }
  void ShowNote(const std::string& text) override { inner_.ShowNote(text); }
  void ShowProgressBar(bool shown) override { inner_.ShowProgressBar(shown); }
  void StillWorking() override { inner_.StillWorking(); }
  void RunStarted() override { inner_.RunStarted(); }
  void RunEnded() override { inner_.RunEnded(); }
  bool PromptForMedium(const std::string& text) override { return inner_.PromptForMedium(text); }
  void ShowMediumNumber(int medium) override { inner_.ShowMediumNumber(medium); }
  void ShowOutcome(const std::string& text, const std::string& error) override {
    inner_.ShowOutcome(text, error);
  }

 protected:
  UserInterface& inner() { return inner_; }

 private:
  UserInterface& inner_;
};

}  // namespace mero
