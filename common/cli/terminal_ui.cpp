#include "common/cli/terminal_ui.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "common/platform/stop_request.h"
#include "common/run/history.h"
#include "common/ui/messages.h"
#include "common/ui/progress_figures.h"

namespace mero {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

const char* const kAnswerExpected = "Odpowiedz t (tak) albo n (nie).";

const char* const kNoMediumGiven =
    "Przerwano: nie potwierdzono włożenia dyskietki (koniec danych wejściowych).";
const char* const kStoppedAtPrompt = "Przerwano na żądanie (Ctrl+C).";

std::size_t Columns(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Keeps the last `columns` characters, where a long path keeps its file name.
std::string TailColumns(const std::string& text, std::size_t columns) {
  if (Columns(text) <= columns) return text;
  std::size_t keep = columns - 1;
  std::size_t at = text.size();
  while (at > 0 && keep > 0) {
    --at;
    if ((text[at] & 0xC0) != 0x80) --keep;
  }
  return "…" + text.substr(at);
}

// Without blanks around it, the ASCII letters in lower case.
std::string Answer(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  std::string answer = text.substr(first, last - first + 1);
  for (char& c : answer) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return answer;
}

// The most a status is given room for beside the progress: enough for a file's name.
constexpr std::size_t kStatusRoom = 24;
// A status with less room than this is dropped rather than shown as a stump.
constexpr std::size_t kLeastStatus = 16;

}  // namespace

TerminalUi::TerminalUi(std::istream& in, std::ostream& out, bool live_line, Clock clock,
                       int columns)
    : in_(in),
      out_(out),
      live_(live_line),
      clock_(std::move(clock)),
      line_columns_(static_cast<std::size_t>(std::max(columns, 20) - 1)) {}

TerminalUi::~TerminalUi() {
  ClearLive();
}

void TerminalUi::SetStatus(const std::string& text) {
  status_ = text;
  // A new status is shown at once; a cleared one may wait, so a status cleared and set
  // again between files does not flicker.
  Redraw(!text.empty());
}

void TerminalUi::StartProgress(std::int32_t min, std::int32_t max) {
  min_ = min;
  max_ = max;
  position_ = 0;
  progress_started_ = clock_();
  progress_shown_ = true;
  Redraw(true);
}

void TerminalUi::SetProgress(std::int32_t position) {
  position_ = position;
  // Called for every block of a copy: only a due redraw may cost anything. The end is
  // always shown, as flushing and checking may take a while after it.
  if (live_) Redraw(position >= max_);
}

void TerminalUi::ShowProgressBar(bool shown) {
  progress_shown_ = shown;
  Redraw(true);
}

void TerminalUi::ShowMessage(const std::string& text) {
  ClearLive();
  *report_ << text << '\n' << std::flush;
}

void TerminalUi::ShowNote(const std::string& text) {
  ShowMessage(text);
}

void TerminalUi::ShowErrorBox(const std::string& text) {
  ShowMessage(text);
}

bool TerminalUi::AskYesNo(const std::string& text) {
  ClearLive();
  for (;;) {
    out_ << text << " [t/n] " << std::flush;
    std::string line;
    if (!ReadLine(line)) {
      out_ << "n\n" << std::flush;
      return false;
    }
    const std::string answer = Answer(line);
    if (answer == "t" || answer == "tak" || answer == "y") return true;
    if (answer == "n" || answer == "nie") return false;
    out_ << kAnswerExpected << '\n';
  }
}

void TerminalUi::ShowOutcome(const std::string& text, const std::string& error) {
  static_cast<void>(error);
  // A folder's name may hold a line break; the outcome stays one line, as in the history.
  ShowMessage(WithControlsEscaped(text));
}

bool TerminalUi::PromptForMedium(const std::string& text) {
  ClearLive();
  out_ << text << "\nNaciśnij Enter, aby kontynuować. " << std::flush;
  std::string line;
  if (!ReadLine(line)) {
    // Without this line a script's log would end at the prompt, as if it still waited.
    out_ << '\n' << (StopRequested() ? kStoppedAtPrompt : kNoMediumGiven) << '\n' << std::flush;
    return false;
  }
  return true;
}

void TerminalUi::ShowMediumNumber(int medium) {
  ClearLive();
  out_ << MediumNumberText(medium) << '\n' << std::flush;
}

bool TerminalUi::ReadLine(std::string& line) {
  // A stop asked for while nothing was read would otherwise wait for the next line.
  if (input_ended_ || StopRequested() || !std::getline(in_, line) || StopRequested()) {
    input_ended_ = true;
    return false;
  }
  return true;
}

std::string TerminalUi::ProgressFigures(std::int64_t done, std::int64_t span) const {
  return mero::ProgressFigures(done, span, clock_() - progress_started_, line_columns_ >= 50, true);
}

std::string TerminalUi::LiveText() const {
  std::string text;
  if (progress_shown_) {
    const std::int64_t span = std::int64_t{max_} - min_;
    const std::int64_t done = std::clamp<std::int64_t>(std::int64_t{position_} - min_, 0, span);
    const std::string figures = ProgressFigures(done, span);
    // The figures come first, then some room for the status; the bar takes what is left.
    const std::size_t wanted = Columns(figures) + 1 + std::min(Columns(status_), kStatusRoom);
    const std::size_t most = line_columns_ >= 99 ? 30 : 20;
    std::size_t bar = wanted + 3 < line_columns_ ? std::min(most, line_columns_ - wanted - 3) : 0;
    if (bar < 5) bar = 0;
    if (bar > 0) {
      const auto filled =
          static_cast<std::size_t>(span > 0 ? done * static_cast<std::int64_t>(bar) / span : 0);
      // Appended piece by piece: GCC 12 at -O3 takes "[" + string for an overlapping copy.
      text.append(1, '[').append(filled, '#').append(bar - filled, '.').append("] ");
    }
    text.append(figures).append(" ");
  }
  const std::size_t used = Columns(text);
  if (!status_.empty() && used + kLeastStatus <= line_columns_) {
    text += TailColumns(status_, line_columns_ - used);
  }
  return text;
}

void TerminalUi::Redraw(bool force) {
  if (!live_) return;
  const auto now = clock_();
  if (!force && !drawn_.empty() && now - last_draw_ < kRedrawInterval) return;
  const std::string text = LiveText();
  if (text == drawn_) return;
  last_draw_ = now;
  if (text.empty()) return ClearLive();
  const std::size_t old_columns = Columns(drawn_);
  const std::size_t new_columns = Columns(text);
  out_ << '\r' << text;
  // Blanks wipe what a longer line left; "\r" and blanks work on every console.
  if (old_columns > new_columns) {
    out_ << std::string(old_columns - new_columns, ' ') << '\r' << text;
  }
  out_ << std::flush;
  drawn_ = text;
}

void TerminalUi::ClearLive() {
  if (drawn_.empty()) return;
  out_ << '\r' << std::string(Columns(drawn_), ' ') << '\r' << std::flush;
  drawn_.clear();
}

}  // namespace mero
