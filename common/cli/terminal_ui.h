#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "common/platform/machine.h"
#include "common/ui/user_interface.h"

namespace mero {

// The command line's UserInterface. Messages, errors, questions and the outcome are lines
// on `out`; answers are lines read from `in`. With `live_line` (a terminal `columns`
// wide) the status and the progress (a bar, the bytes done, the speed and the time left)
// share one line that is redrawn in place, at most every 100 ms; without it they are
// not shown at all. Once `in` has ended every question is answered No and every wait for
// a medium gives up, so a script never hangs.
class TerminalUi : public UserInterface {
 public:
  // A moment on a clock that only moves forward.
  using Clock = std::function<std::chrono::nanoseconds()>;

  TerminalUi(
      std::istream& in, std::ostream& out, bool live_line,
      Clock clock = [] { return Machine::Default().Monotonic(); }, int columns = 80);
  ~TerminalUi() override;
  TerminalUi(const TerminalUi&) = delete;
  TerminalUi& operator=(const TerminalUi&) = delete;

  void SetStatus(const std::string& text) override;
  void StartProgress(std::int32_t min, std::int32_t max) override;
  void SetProgress(std::int32_t position) override;
  void ShowProgressBar(bool shown) override;
  void ShowMessage(const std::string& text) override;
  // A line of its own, as a message.
  void ShowNote(const std::string& text) override;
  // Answered with t, tak or y for Yes, n or nie for No, in any case; anything else is
  // told what is expected and asked again.
  bool AskYesNo(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  // Waits for Enter; false when the input has ended or a stop was asked for.
  bool PromptForMedium(const std::string& text) override;
  // On a line of its own, before the prompt.
  void ShowMediumNumber(int medium) override;
  // A line of its own; the error before it has been printed already.
  void ShowOutcome(const std::string& text, const std::string& error) override;

  // Messages and errors go to `report` from now on, the rest stays on `out`: a check
  // writes its report where a script reads it, and its questions where the user sees them.
  void ReportTo(std::ostream& report) { report_ = &report; }

  // The live line as last drawn; empty when none is shown.
  const std::string& live_text() const { return drawn_; }

 private:
  bool ReadLine(std::string& line);
  void Redraw(bool force);
  void ClearLive();
  std::string LiveText() const;
  std::string ProgressFigures(std::int64_t done, std::int64_t span) const;

  std::istream& in_;
  std::ostream& out_;
  std::ostream* report_ = &out_;
  bool live_;
  Clock clock_;
  // The live line stays within one row, or "\r" cannot take it back.
  std::size_t line_columns_;
  bool input_ended_ = false;

  std::string status_;
  bool progress_shown_ = false;
  std::int32_t min_ = 0;
  std::int32_t max_ = 0;
  std::int32_t position_ = 0;
  std::chrono::nanoseconds progress_started_{};
  std::string drawn_;
  std::chrono::nanoseconds last_draw_{};
};

}  // namespace mero
