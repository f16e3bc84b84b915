/*
 * Drives TerminalUi with string streams in place of keyboard and screen, and compares the answers
 * it returns and the Polish text it writes. The third constructor argument says whether the output
 * counts as a terminal: without one, prompts and messages are plain text and the live line is not
 * written; with one, live_text() gives the line last drawn. The live-line tests pass their own
 * clock as well, so redraw intervals and the measured speed do not depend on the machine.
 */
#include "common/cli/terminal_ui.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/platform/stop_request.h"

namespace mero {
namespace {

using namespace std::chrono_literals;

// A line that is no answer, an empty one included, costs one hint and one more prompt, so
// "x\n\nt\n" gives two hints and three prompts before yes. Blanks, letter case and a CR before the
// line feed are ignored. When input ends, the answer is no and the UI writes the "n" itself.
TEST(TerminalUi, QuestionsTakeTakOrNieInAnyCaseAndSayWhatIsExpectedOtherwise) {
  const std::string again = "Odpowiedz t (tak) albo n (nie).\n";
  const struct {
    const char* name;
    const char* input;
    bool answer;
    std::string shown;
  } rows[] = {
      {"t", "t\n", true, "Dalej? [t/n] "},
      {"y with blanks", "  Y \n", true, "Dalej? [t/n] "},
      {"tak", "tak\n", true, "Dalej? [t/n] "},
      {"TaK", "TaK\n", true, "Dalej? [t/n] "},
      {"n", "n\n", false, "Dalej? [t/n] "},
      {"NIE", "NIE\n", false, "Dalej? [t/n] "},
      {"nIe", "nIe\r\n", false, "Dalej? [t/n] "},
      {"nonsense first", "x\n\nt\n", true,
       "Dalej? [t/n] " + again + "Dalej? [t/n] " + again + "Dalej? [t/n] "},
      {"end of input", "", false, "Dalej? [t/n] n\n"},
      {"end of input after nonsense", "x", false, "Dalej? [t/n] " + again + "Dalej? [t/n] n\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::istringstream in(row.input);
    std::ostringstream out;
    TerminalUi ui(in, out, false);
    EXPECT_EQ(ui.AskYesNo("Dalej?"), row.answer);
    EXPECT_EQ(out.str(), row.shown);
  }
}

TEST(TerminalUi, OnceInputHasEndedNothingWaits) {
  // The single line break answers the first prompt and uses up the input, so the second prompt and
  // the question both meet the end and return false without waiting.
  std::istringstream in("\n");
  std::ostringstream out;
  TerminalUi ui(in, out, false);
  EXPECT_TRUE(ui.PromptForMedium("Włóż dyskietkę nr 1 do stacji dyskietek."));
  EXPECT_FALSE(ui.PromptForMedium("Włóż dyskietkę nr 2 do stacji dyskietek."));
  EXPECT_FALSE(ui.AskYesNo("Dalej?"));
  EXPECT_EQ(out.str(),
            "Włóż dyskietkę nr 1 do stacji dyskietek.\nNaciśnij Enter, aby kontynuować. "
            "Włóż dyskietkę nr 2 do stacji dyskietek.\nNaciśnij Enter, aby kontynuować. \n"
            "Przerwano: nie potwierdzono włożenia dyskietki (koniec danych wejściowych).\n"
            "Dalej? [t/n] n\n");
}

// Ctrl+C at a prompt ends the input too; it is told as what it was.
TEST(TerminalUi, CtrlCAtAPromptIsToldAsSuch) {
  // The stream is empty, so the read fails at once, as at a plain end of input; the stop requested
  // beforehand is what selects the other message.
  std::istringstream in;
  std::ostringstream out;
  TerminalUi ui(in, out, false);
  {
    const StopOnSignals stop_on_signals;
    RequestStop();
    EXPECT_FALSE(ui.PromptForMedium("Włóż dyskietkę nr 1 do stacji dyskietek."));
  }
  EXPECT_EQ(out.str(),
            "Włóż dyskietkę nr 1 do stacji dyskietek.\nNaciśnij Enter, aby kontynuować. \n"
            "Przerwano na żądanie (Ctrl+C).\n");
}

TEST(TerminalUi, WithoutATerminalOnlyMessagesAreShown) {
  std::istringstream in;
  std::ostringstream out;
  {
    TerminalUi ui(in, out, false);
    ui.SetStatus("Kopiowanie pliku: /k/Merolinta.001");
    ui.StartProgress(0, 100);
    ui.SetProgress(50);
    ui.ShowMessage("Archiwizacja danych zakończyła się pomyślnie");
    ui.ShowErrorBox("Błąd wejścia/wyjścia (błąd urządzenia): /k/Merolinta.001");
    ui.ShowOutcome("Archiwizacja przerwana.", "Błąd wejścia/wyjścia");
    // A folder's name with a line break and an escape character keeps the outcome one line.
    ui.ShowOutcome("Kopia zapisana w folderze /k/a\nb\x1b[2J/.", "");
  }
  EXPECT_EQ(out.str(),
            "Archiwizacja danych zakończyła się pomyślnie\n"
            "Błąd wejścia/wyjścia (błąd urządzenia): /k/Merolinta.001\n"
            "Archiwizacja przerwana.\n"
            "Kopia zapisana w folderze /k/a\\nb\\x1b[2J/.\n");
}

// Redrawn in place at most every 100 ms, so a copy of many blocks costs few writes.
TEST(TerminalUi, OnATerminalTheLiveLineIsRedrawnAtMostEvery100Ms) {
  std::istringstream in;
  std::ostringstream out;
  auto now = std::chrono::nanoseconds{} + 1h;
  TerminalUi ui(in, out, true, [&] { return now; });
  ui.SetStatus("Kopiowanie pliku: /k/Merolinta.001");
  EXPECT_EQ(ui.live_text(), "Kopiowanie pliku: /k/Merolinta.001");
  ui.StartProgress(0, 1000);
  // All 500 updates fall at one instant of the test's clock, so the line stays as StartProgress
  // drew it, at 0 B, though the position is already 500.
  for (int position = 1; position <= 500; ++position) ui.SetProgress(position);
  EXPECT_EQ(ui.live_text(),
            "[....................]   0% 0 B z 1000 B Kopiowanie pliku: /k/Merolinta.001");
  now += 100ms;
  ui.SetProgress(500);
  EXPECT_EQ(ui.live_text(),
            "[##########..........]  50% 500 B z 1000 B Kopiowanie pliku: /k/Merolinta.001");
  const auto written = out.str().size();
  now += 50ms;
  // Only 50 ms after the last drawing, neither call writes a byte. The cleared status is still
  // remembered: the next drawing ends without a status text.
  ui.SetProgress(999);
  ui.SetStatus("");
  EXPECT_EQ(out.str().size(), written) << "too soon to redraw";
  ui.SetProgress(1000);
  EXPECT_EQ(ui.live_text(), "[####################] 100% 1000 B z 1000 B ")
      << "the end is always shown";

  ui.ShowMessage("Gotowe");
  EXPECT_EQ(ui.live_text(), "");
  const std::string text = out.str();
  EXPECT_EQ(text.substr(text.size() - 8), "\rGotowe\n") << "the live line is wiped first";
}

TEST(TerminalUi, ALongStatusKeepsItsEndWithinOneRow) {
  std::istringstream in;
  std::ostringstream out;
  auto now = std::chrono::nanoseconds{};
  // Each reading moves the clock a second on, so the 100 ms limit holds back no drawing.
  TerminalUi ui(in, out, true, [&] { return now += 1s; });
  const std::string path = "/" + std::string(100, 'a') + "/Merolinta.001";
  ui.StartProgress(0, 10);
  ui.SetStatus("Kopiowanie pliku: " + path);
  const std::string& line = ui.live_text();
  EXPECT_EQ(line.substr(line.size() - 14), "/Merolinta.001");
  EXPECT_NE(line.find("…"), std::string::npos);
  EXPECT_EQ(line.size() - 2, 79u) << "the ellipsis takes 3 bytes and one column";
}

// Once a copy has run a second, the line shows its speed and the time left, and it is
// sized to the terminal: a narrow one drops the bar and the speed before the figures.
TEST(TerminalUi, ProgressShowsBytesSpeedAndTimeLeftSizedToTheTerminal) {
  // The figures come before the status: at 60 columns they take 46 and the status is left out,
  // while at 40, without speed and time left, they take 23 and the status gets 16, ellipsis
  // included.
  const struct {
    const char* name;
    int columns;
    std::string line;
  } rows[] = {
      {"wide", 120,
       "[##########....................]  33% 10,0 MB z 30,0 MB, 5,0 MB/s, zostało 4 s "
       "Kopiowanie pliku: /k/Merolinta.001"},
      {"common: a shorter bar, the status keeps its end", 80,
       "[##....]  33% 10,0 MB z 30,0 MB, 5,0 MB/s, zostało 4 s …pliku: /k/Merolinta.001"},
      {"narrow: the figures alone", 60, " 33% 10,0 MB z 30,0 MB, 5,0 MB/s, zostało 4 s "},
      {"very narrow: without the speed", 40, " 33% 10,0 MB z 30,0 MB …k/Merolinta.001"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::istringstream in;
    std::ostringstream out;
    auto now = std::chrono::nanoseconds{} + 1h;
    TerminalUi ui(
        in, out, true, [&] { return now; }, row.columns);
    ui.StartProgress(0, 30 << 20);
    ui.SetStatus("Kopiowanie pliku: /k/Merolinta.001");
    // 10 MB in 2 s is 5,0 MB/s, and the 20 MB left take 4 s at that speed. A third of the total
    // fills 10 of the wide bar's 30 cells and 2 of the shorter one's 6.
    now += 2s;
    ui.SetProgress(10 << 20);
    EXPECT_EQ(ui.live_text(), row.line);
    // Within one row: the Polish letters and the ellipsis take more bytes than columns.
    EXPECT_LT(ui.live_text().size(), static_cast<std::size_t>(row.columns) + 5);
  }
}

}  // namespace
}  // namespace mero
