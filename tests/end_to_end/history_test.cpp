/*
 * Drives both programs' command lines inside the test process and checks what each run leaves in
 * the history and on its output streams. A scene owns the folders, a file system that can be told
 * to fail, and the command context; its run method feeds text in, captures both streams, and the
 * history is then read back through that same file system. The large table runs every row in one
 * scene, so entries pile up and later rows use the set the first one saved. The report printed at
 * the end depends on that row order as well.
 */
#include "common/run/history.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backup/core/backup_run.h"
#include "common/cli/command_line.h"
#include "common/cli/history_report.h"
#include "common/format/set_sums.h"
#include "common/platform/paths.h"
#include "restore/core/check_run.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/run_scene.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::Op;

// The two programs' command lines as their entries wire them, in this process.
RunOutcome Backup(const CommandLineArgs& args, Env& env, UserInterface& ui, const LockWait& wait) {
  // Only the backup passes the wait on, which is what lets the scheduled rows sit out a busy
  // program folder.
  return RunBackup({ChosenProgramDir(args), ChosenLocation(args)}, env, ui, wait);
}
// The wait is left unnamed because neither the check nor the restore takes one; it stays in the
// signature so that both wrappers can be handed to the same command runner.
RunOutcome Restore(const CommandLineArgs& args, Env& env, UserInterface& ui, const LockWait&) {
  const RestoreRequest request{ChosenProgramDir(args), ChosenLocation(args), args.yes};
  return args.check ? RunCheck(request, env, ui) : RunRestore(request, env, ui);
}

// What one run left behind. The code starts at -1, which no row expects, so a value never filled
// in cannot pass for a result.
struct Ran {
  int code = -1;
  std::string out;
  std::string err;
  bool input_read = false;  // anything of the standard input was taken
};

// A program folder with the sample set, a backup folder, and a history of their own.
struct HistoryScene {
  HistoryScene() { WriteSampleProgramDir(s.program); }

  Ran Run(bool restore, const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Ran ran;
    ran.code =
        RunCommand(args, restore ? Program::kRestore : Program::kBackup, {"Użycie\n", "Wersja\n"},
                   restore ? Restore : Backup, s.env, context, in, out, err, false);
    ran.out = out.str();
    ran.err = err.str();
    // An untouched stream stands at 0. After a read that met the end, tellg gives -1, so even an
    // attempt to read empty input counts as taken.
    ran.input_read = in.tellg() != 0;
    return ran;
  }
  std::vector<HistoryEntry> History() { return ReadHistory(s.fs, context.history); }

  // Must stay declared before the context, whose initializers build their paths from this scene's
  // root.
  test::RunScene s;
  CommandContext context{{s.root.Sub("config") + kHistoryFileName, ""},
                         s.root.Sub("config"),
                         "Zabezpiecz",
                         nullptr,
                         {std::chrono::milliseconds(200), std::chrono::milliseconds(20)}};
};

// Each run of either program adds one line, however it ends: done, refused before it
// began, failed midway, declined at the question, or stopped by a busy program folder;
// a scheduled run waits for that folder, asks nothing, and says it was scheduled.
TEST(History, EveryRunAddsOneLineThatSaysHowItEnded) {
  // One scene for all rows: the first backup creates the set that the declined restore and the
  // check need, and its history grows by one entry per row.
  HistoryScene h;
  const std::string prog = h.s.program;
  const std::string dest = h.s.dest;
  const std::string busy = "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.";
  const struct {
    const char* name;
    bool restore;
    std::vector<std::string> args;
    std::string input;
    std::function<void(FaultyFileSystem&)> faults;
    bool held;                // another process holds the program folder...
    bool released_meanwhile;  // ...and lets go of it while the run waits
    int code;
    HistoryEntry want;  // time and seconds are not compared; a message only by its start
  } rows[] = {
      {"a backup",
       false,
       {"--program-dir", prog, "--folder", dest},
       "",
       nullptr,
       false,
       false,
       0,
       {.program = "Zabezpiecz",
        .mode = "folder",
        .front = kFrontCommandLine,
        .place = dest,
        .files = 63,
        .result = HistoryResult::kSuccess}},
      {"a backup into a folder that is not there",
       false,
       {"--program-dir", prog, "--folder", dest + "brak"},
       "",
       nullptr,
       false,
       false,
       1,
       {.program = "Zabezpiecz",
        .mode = "folder",
        .front = kFrontCommandLine,
        .place = dest + "brak" + kSeparator,
        .result = HistoryResult::kRefused,
        .message = "Podana ścieżka nie istnieje."}},
      {"a backup whose read fails",
       false,
       {"--program-dir", prog, "--folder", dest},
       "",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Ferno.db"); },
       false,
       false,
       1,
       {.program = "Zabezpiecz",
        .mode = "folder",
        .front = kFrontCommandLine,
        .place = dest,
        .result = HistoryResult::kFailure,
        .message = "Błąd wejścia/wyjścia (błąd urządzenia): " + prog + "Ferno.db"}},
      {"a restore answered No",
       true,
       {"--program-dir", prog, "--folder", dest},
       "n\n",
       nullptr,
       false,
       false,
       1,
       {.program = "Odtworz",
        .mode = "folder",
        .front = kFrontCommandLine,
        .place = dest,
        .result = HistoryResult::kCancelled}},
      {"a check",
       true,
       {"--program-dir", prog, "--folder", dest, "--check"},
       "",
       nullptr,
       false,
       false,
       0,
       {.program = "Odtworz",
        .mode = "sprawdzenie",
        .front = kFrontCommandLine,
        .place = dest,
        .files = 63,
        .result = HistoryResult::kSuccess}},
      {"a backup over a busy program folder",
       false,
       {"--program-dir", prog, "--folder", dest},
       "",
       nullptr,
       true,
       false,
       1,
       {.program = "Zabezpiecz",
        .mode = "folder",
        .front = kFrontCommandLine,
        .place = dest,
        .result = HistoryResult::kRefused,
        .message = busy}},
      {"a scheduled backup that waits in vain",
       false,
       {"--program-dir", prog, "--folder", dest, "--scheduled"},
       "",
       nullptr,
       true,
       false,
       1,
       {.program = "Zabezpiecz",
        .mode = "folder",
        .front = kFrontScheduled,
        .place = dest,
        .result = HistoryResult::kRefused,
        .message = busy}},
      {"a scheduled backup that waits until the folder is free",
       false,
       {"--program-dir", prog, "--folder", dest, "--scheduled"},
       "",
       nullptr,
       true,
       true,
       0,
       {.program = "Zabezpiecz",
        .mode = "folder",
        .front = kFrontScheduled,
        .place = dest,
        .files = 63,
        .result = HistoryResult::kSuccess}},
      {"a scheduled backup onto media asks for none",
       false,
       {"--program-dir", prog, "--drive", "A", "--scheduled"},
       "\n\n\n",
       nullptr,
       false,
       false,
       1,
       {.program = "Zabezpiecz",
        .mode = "dyskietki",
        .front = kFrontScheduled,
        .place = "stacja A:",
        .result = HistoryResult::kFailure}},
  };
  // Entries expected so far, across rows; it goes up inside the size assertion below.
  std::size_t lines = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.faults) row.faults(h.s.fs);
    // Optional so that the folder can be released early by the thread, or at the end of the row
    // otherwise; it stays empty in rows where nobody holds the folder.
    std::optional<test::FolderHeldElsewhere> held;
    if (row.held) held.emplace(prog);
    // The release comes after 100 ms, so 30 s leaves ample room on a slow machine, while the row
    // that waits in vain keeps the short 200 ms limit.
    if (row.released_meanwhile) h.context.scheduled_wait.limit = std::chrono::seconds(30);
    // Started in every row, but returns at once unless the folder is to be released. It refers to
    // this row's locals, so it has to be joined before they go out of scope.
    std::thread release([&] {
      if (!row.released_meanwhile) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      held.reset();
    });
    const Ran ran = h.Run(row.restore, row.args, row.input);
    release.join();
    h.context.scheduled_wait.limit = std::chrono::milliseconds(200);
    EXPECT_EQ(ran.code, row.code) << ran.err;
    // Input is offered in two rows but expected to be read in one, the declined restore. The media
    // row offers three newlines that must stay untouched; it is recognised by its last argument,
    // so the scheduled switch has to come last in a row.
    EXPECT_EQ(ran.input_read, !row.input.empty() && !row.args.back().starts_with("--sched"));
    EXPECT_EQ(ran.err.find(kHistoryUnwritten), std::string::npos);
    const std::vector<HistoryEntry> history = h.History();
    // Exactly one new entry per row. A mismatch ends the test, since the checks after the loop
    // rely on positions in the history.
    ASSERT_EQ(history.size(), ++lines);
    HistoryEntry got = history.back();
    // The length of a time such as "2026-12-18 14:30:05".
    EXPECT_EQ(got.time.size(), 19u);
    EXPECT_EQ(got.set_identity.size(), row.want.result == HistoryResult::kSuccess ? 32u : 0u);
    EXPECT_EQ(got.bytes > 0, row.want.files > 0);
    // Compares the start only, so an empty expected message accepts anything; that is why
    // successful rows are checked for an empty message separately.
    EXPECT_EQ(got.message.rfind(row.want.message, 0), 0u) << got.message;
    if (row.want.result == HistoryResult::kSuccess) {
      EXPECT_EQ(got.message, "");
    }
    EXPECT_EQ(got.run.size(), 16u);
    // Nobody watched a scheduled run that failed: its notice, which this history's
    // machine cannot show, is noted.
    const bool noticed =
        row.want.front == kFrontScheduled && row.want.result != HistoryResult::kSuccess;
    EXPECT_EQ(got.Named(kNoticeField),
              noticed ? "nie zostało pokazane: brak usługi powiadomień" : "");
    // The notice was checked above and no row lists it, so it is taken out before the whole lines
    // are compared.
    std::erase_if(got.named, [](const auto& field) { return field.first == kNoticeField; });
    // Values that differ from run to run were checked on their own; blanking them lets one line
    // comparison cover the remaining fields.
    got.time = got.message = got.set_identity = got.run = "";
    got.bytes = got.seconds = 0;
    HistoryEntry want = row.want;
    want.message = "";
    // The same for every row or following from the mode, so filled in here instead of being
    // repeated in the table.
    want.program_dir = prog;
    want.set_name = want.mode == "dyskietki" ? "" : "najnowsza";
    EXPECT_EQ(HistoryLine(got), HistoryLine(want));
  }
  // The backup and the check name the same set.
  EXPECT_EQ(h.History()[0].set_identity, h.History()[4].set_identity);

  // Two heading lines and three entries, oldest first: rows seven to nine of the table. The total
  // of 9 also shows that asking for the history adds no entry.
  const Ran shown = h.Run(false, {"--history", "3"});
  EXPECT_EQ(shown.code, 0);
  std::vector<std::string> said;
  std::istringstream text(shown.out);
  for (std::string line; std::getline(text, line);) said.push_back(line);
  ASSERT_EQ(said.size(), 5u);
  EXPECT_EQ(said[0].rfind("Stan kopii: ostatnia udana archiwizacja ", 0), 0u) << said[0];
  EXPECT_EQ(said[1], "Ostatnie uruchomienia (3 z 9, " + h.context.history.shared + "):");
  EXPECT_NE(
      said[2].find("  Zabezpiecz, archiwizacja (harmonogram), do: " + dest + " - odmowa: " + busy),
      std::string::npos);
  EXPECT_NE(said[3].find(" - udana: 63 pliki, "), std::string::npos);
  EXPECT_NE(said[4].find("archiwizacja (harmonogram), do: stacja A: - nieudana"),
            std::string::npos);
}

TEST(History, NoHistoryYetIsSaidPlainly) {
  HistoryScene h;
  const Ran shown = h.Run(false, {"--history"});
  EXPECT_EQ(shown.code, 0);
  EXPECT_EQ(shown.out,
            "Stan kopii: nie ma jeszcze udanej archiwizacji.\n"
            "Historia jest pusta: nie zapisano jeszcze żadnej archiwizacji ani "
            "odtwarzania (" +
                h.context.history.shared + ").\n");
}

// A history that cannot be written costs one line on standard error, never the backup.
TEST(History, AnUnwritableHistoryNeverFailsABackup) {
  HistoryScene h;
  test::WriteFile(h.s.root.path() + "plik", "");
  // The history's parent is a plain file, so the path cannot be opened whatever rights the user
  // running the test has.
  h.context.history = {h.s.root.path() + "plik" + kSeparator + kHistoryFileName, ""};
  const Ran ran = h.Run(false, {"--program-dir", h.s.program, "--folder", h.s.dest});
  EXPECT_EQ(ran.code, 0);
  // The notice must begin the last line. Searching from size - 2 skips the final newline: in
  // "ab\ncd\n" it starts at 4, finds 2 and gives 3, where "cd" begins. With a single line, npos +
  // 1 wraps to 0, its start. A missing notice gives npos and fails.
  EXPECT_EQ(ran.err.find(kHistoryUnwritten), ran.err.rfind('\n', ran.err.size() - 2) + 1)
      << ran.err;
  // The exit code alone would not prove that a set was written, so its sums file is looked for
  // too.
  EXPECT_TRUE(h.s.fs.FileExists(h.s.dest + SumsName(1)));
  EXPECT_EQ(h.s.fs.OpenFiles(), 0);
}

}  // namespace
}  // namespace mero
