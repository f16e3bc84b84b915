#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/format/set_names.h"
#include "common/platform/paths.h"
#include "common/run/interrupted_runs.h"
#include "tests/end_to_end/unattended_scene.h"

namespace mero {
namespace {

using unattended::Ran;
using unattended::UnattendedScene;

using test::Op;

const char* const kBackupAdvice =
    "\nUsuń przyczynę i wykonaj kopię w oknie Archiwizacja danych; przebieg pokazuje Zabezpiecz "
    "--history.";

// A scheduled backup killed at its first rename: no line tells how it ended.
void Killed(UnattendedScene& u) {
  u.s.fs.KillAtNth(test::Op::kRename, 1, "kopia");
  EXPECT_THROW(u.Run(false, {"--program-dir", u.s.program, "--folder", u.s.dest, "--scheduled"}),
               test::Killed);
  EXPECT_TRUE(u.notifier.shown.empty());
}

// Each scheduled backup that does not succeed tells the user once, on the desktop, what
// failed and why, and adds one line to the history; the good one tells nothing and calls
// the heartbeat address once. A killed run tells nobody: the next run over the program
// folder does, once, and ends its line in the history.
TEST(Unattended, EachFailureGivesOneNoticeAndOneHistoryLine) {
  struct Row {
    const char* name;
    std::string folder;  // "@dest" for the backup folder; "" for drive A
    std::function<void(UnattendedScene&)> prepare;
    int code;
    HistoryResult result;
    // "@dest" and "@prog" expanded, "@started" to when a killed run began.
    std::optional<Notice> notice;
    bool after_a_kill = false;  // the history's first line is that of the killed run
  };
  const std::string sep(1, kSeparator);
  const std::vector<Row> rows = {
      {"a backup folder that is not there", "@destbrak", nullptr, 1, HistoryResult::kRefused,
       Notice{"Zabezpiecz", "Zaplanowana archiwizacja danych nie została wykonana",
              "Folder kopii: @destbrak" + sep +
                  "\nPodana ścieżka nie istnieje. Nie ma foldera: @destbrak. Sprawdź nazwę lub "
                  "wybierz inny folder." +
                  kBackupAdvice}},
      {"no medium in the drive", "", nullptr, 1, HistoryResult::kFailure,
       Notice{"Zabezpiecz", "Zaplanowana archiwizacja danych nie powiodła się",
              "Zapis na dyskietki (stacja A:)\nWłóż dyskietkę do stacji dysków A: - nośnika nie "
              "włożono." +
                  std::string(kBackupAdvice)}},
      {"a full backup folder", "@dest",
       [](UnattendedScene& u) { u.s.fs.NoSpaceAfter(20000, "kopia"); }, 1, HistoryResult::kFailure,
       Notice{"Zabezpiecz", "Zaplanowana archiwizacja danych nie powiodła się",
              "Folder kopii: @dest\nBłąd zapisu do pliku: @destMerolinta.001 (brak miejsca na "
              "nośniku)" +
                  std::string(kBackupAdvice)}},
      {"a read-only backup folder", "@dest",
       [](UnattendedScene& u) { u.s.fs.FailNth(Op::kCreate, 1, EROFS, "kopia"); }, 1,
       HistoryResult::kFailure,
       Notice{"Zabezpiecz", "Zaplanowana archiwizacja danych nie powiodła się",
              "Folder kopii: @dest\nNie można utworzyć pliku: @destMerolinta#.001 (nośnik tylko "
              "do odczytu)" +
                  std::string(kBackupAdvice)}},
      {"a busy program folder", "@dest", [](UnattendedScene& u) { u.held.emplace(u.s.program); }, 1,
       HistoryResult::kRefused,
       Notice{"Zabezpiecz", "Zaplanowana archiwizacja danych nie została wykonana",
              "Folder kopii: @dest\nW tym folderze programu trwa już archiwizacja lub "
              "odtwarzanie danych." +
                  std::string(kBackupAdvice)}},
      {"records another program holds", "@dest",
       [](UnattendedScene& u) {
         // Still held at every look while the run waits.
         for (int i = 0; i < 1000; ++i)
           u.holders.again.push_back(test::HeldBy(u.s.program + "Ferno.db"));
         u.holders.starts.push_back(test::HeldBy(u.s.program + "Ferno.db"));
       },
       1, HistoryResult::kRefused,
       Notice{"Zabezpiecz", "Zaplanowana archiwizacja danych nie została wykonana",
              "Folder kopii: @dest\nPlik @progFerno.db jest otwarty do zapisu przez program "
              "merolinta (proces 4242). Zamknij program Merolinta i spróbuj ponownie. Nic nie "
              "zostało zapisane." +
                  std::string(kBackupAdvice)}},
      {"a kill, then a good backup", "@dest", Killed, 0, HistoryResult::kSuccess,
       Notice{"Zabezpiecz", "Archiwizacja danych została przerwana",
              "Archiwizacja rozpoczęta @started do @dest nie dobiegła końca: program zamknięto "
              "albo komputer wyłączono. Nowej kopii nie ma; poprzednia jest cała. Wykonaj "
              "archiwizację ponownie."},
       true},
      {"a good backup", "@dest", nullptr, 0, HistoryResult::kSuccess, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UnattendedScene u;
    const auto expand = [&](std::string text) {
      for (const auto& [key, value] : {std::pair{std::string("@dest"), u.s.dest},
                                       std::pair{std::string("@prog"), u.s.program}}) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
          text.replace(at, key.size(), value);
        }
      }
      return text;
    };
    const auto expand_started = [&](std::string text, const std::string& started) {
      if (const auto at = text.find("@started"); at != std::string::npos) {
        text.replace(at, 8, started);
      }
      return expand(text);
    };
    if (row.prepare) row.prepare(u);
    std::string started;
    for (const HistoryEntry& entry : u.History()) {
      if (entry.result == HistoryResult::kStarted) started = entry.time;
    }
    EXPECT_EQ(started.empty(), !row.after_a_kill);
    std::vector<std::string> args = {"--program-dir", u.s.program, "--scheduled"};
    if (row.folder.empty()) {
      args.insert(args.end(), {"--drive", "A"});
    } else {
      args.insert(args.end(), {"--folder", expand(row.folder)});
    }
    const Ran ran = u.Run(false, args);
    EXPECT_EQ(ran.code, row.code) << ran.err;
    const std::vector<HistoryEntry> history = u.History();
    ASSERT_EQ(history.size(), row.after_a_kill ? 2u : 1u);
    const HistoryEntry& last = history.back();
    EXPECT_EQ(last.result, row.result);
    EXPECT_EQ(last.front, kFrontScheduled);
    EXPECT_EQ(u.http.called, row.result == HistoryResult::kSuccess
                                 ? std::vector<std::string>{u.context.heartbeat_url}
                                 : std::vector<std::string>{});
    if (!row.notice) {
      EXPECT_TRUE(u.notifier.shown.empty());
      EXPECT_EQ(last.message, "");
      continue;
    }
    ASSERT_EQ(u.notifier.shown.size(), 1u);
    const Notice& shown = u.notifier.shown[0];
    EXPECT_EQ(shown.program, row.notice->program);
    EXPECT_EQ(shown.summary, row.notice->summary);
    EXPECT_EQ(shown.body, expand_started(row.notice->body, started));
    if (!row.after_a_kill) {
      // The history keeps what the notice tells.
      EXPECT_NE(shown.body.find(last.message), std::string::npos) << last.message;
      continue;
    }
    // The killed run's line, ended by the run after it, which told of it; no later run does.
    EXPECT_EQ(history[0].result, HistoryResult::kFailure);
    EXPECT_EQ(history[0].message,
              "Przerwane przed końcem (program zamknięto albo komputer wyłączono); rozpoczęte " +
                  started + ".");
    EXPECT_EQ(u.Run(false, args).code, 0);
    EXPECT_EQ(u.notifier.shown.size(), 1u);
    EXPECT_EQ(u.History().size(), 3u);
  }
}

// A notice the desktop cannot show is noted in the run's history line, and the run ends
// as it would have.
TEST(Unattended, ANoticeThatCannotBeShownIsNotedAndChangesNothing) {
  UnattendedScene u;
  u.notifier.refusal = "brak sesji użytkownika";
  const Ran ran =
      u.Run(false, {"--program-dir", u.s.program, "--folder", u.s.dest + "brak", "--scheduled"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(u.notifier.shown.size(), 1u);
  const std::vector<HistoryEntry> history = u.History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].result, HistoryResult::kRefused);
  EXPECT_TRUE(history[0].message.starts_with("Podana ścieżka nie istnieje."));
  EXPECT_EQ(history[0].Named(kNoticeField), "nie zostało pokazane: brak sesji użytkownika");
}

// A scheduled backup long after its time of day says in the history that it makes up for
// that time; one on time says nothing of the kind. The schedule is read as installed.
TEST(Unattended, AScheduledBackupLongAfterItsTimeSaysItCatchesUp) {
  const struct {
    const char* name;
    int hour;
    int minute;
    std::string note;
  } rows[] = {
      // The test's clock reads 2026-12-16 15:30 local time.
      {"the machine was off at night", 2, 30,
       "archiwizacja zaplanowana na 2026-12-16 02:30 (komputer był wtedy wyłączony lub "
       "uśpiony)"},
      {"on time", 15, 20, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    UnattendedScene u;
    const DailyRun schedule{row.hour, row.minute, {"Zabezpiecz", "--scheduled"}};
    // The daily backup as either platform's scheduler keeps it.
    u.s.root.Sub("config");
    u.s.root.Sub("config/systemd");
    test::WriteFile(u.s.root.Sub("config/systemd/user") + kTimerName, TimerUnit(schedule));
    u.context.tool = [&](const std::vector<std::string>&, std::string& output) {
      output = TaskDefinition(schedule);
      return 0;
    };
    const Ran ran =
        u.Run(false, {"--program-dir", u.s.program, "--folder", u.s.dest, "--scheduled"});
    EXPECT_EQ(ran.code, 0) << ran.err;
    const std::vector<HistoryEntry> history = u.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].result, HistoryResult::kSuccess);
    EXPECT_EQ(history[0].message, "");
    EXPECT_EQ(history[0].Named(kCatchUpField), row.note);
  }
}

// The window's run tells of a killed run too, once it holds the program folder; a listing,
// which holds no program folder, never does.
TEST(Unattended, TheWindowsRunTellsOfAKilledRunAndAListingNever) {
  UnattendedScene u;
  Killed(u);
  ASSERT_EQ(u.Run(true, {"--program-dir", u.s.program, "--folder", u.s.dest, "--list"}).code, 1);
  EXPECT_TRUE(u.notifier.shown.empty());
  const RunRecord record{.fs = u.s.fs,
                         .where = u.context.history,
                         .program = "Zabezpiecz",
                         .mode = "folder",
                         .front = kFrontWindow,
                         .place = u.s.dest,
                         .unwritten = {},
                         .program_dir = u.s.program,
                         .set_name = kLatestSetName};
  BackupRequest request;
  request.program_dir = u.s.program;
  request.destination.folder = u.s.dest;
  const RunOutcome outcome = RecordedRun(
      record, u.s.ui, u.env, [&](UserInterface& ui) { return RunBackup(request, u.env, ui); });
  EXPECT_TRUE(outcome.done());
  ASSERT_EQ(u.notifier.shown.size(), 1u);
  EXPECT_EQ(u.notifier.shown[0].summary, "Archiwizacja danych została przerwana");
  for (const HistoryEntry& entry : u.History()) {
    EXPECT_NE(entry.result, HistoryResult::kStarted) << entry.time;
  }
}

}  // namespace
}  // namespace mero
