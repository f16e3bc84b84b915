#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/paths.h"
#include "tests/end_to_end/unattended_scene.h"

namespace mero {
namespace {

using unattended::Ran;
using unattended::UnattendedScene;

using test::Op;

const char* const kBackupAdvice =
    "\nUsuń przyczynę i wykonaj kopię w oknie Archiwizacja danych; przebieg pokazuje Zabezpiecz "
    "--history.";

// Each scheduled backup that does not succeed tells the user once, on the desktop, what
// failed and why, and adds one line to the history; the good one tells nothing and calls
// the heartbeat address once.
TEST(Unattended, EachFailureGivesOneNoticeAndOneHistoryLine) {
  struct Row {
    const char* name;
    std::string folder;  // "@dest" for the backup folder; "" for drive A
    std::function<void(UnattendedScene&)> prepare;
    int code;
    HistoryResult result;
    std::optional<Notice> notice;  // "@dest" and "@prog" expanded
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
    if (row.prepare) row.prepare(u);
    std::vector<std::string> args = {"--program-dir", u.s.program, "--scheduled"};
    if (row.folder.empty()) {
      args.insert(args.end(), {"--drive", "A"});
    } else {
      args.insert(args.end(), {"--folder", expand(row.folder)});
    }
    const Ran ran = u.Run(false, args);
    EXPECT_EQ(ran.code, row.code) << ran.err;
    const std::vector<HistoryEntry> history = u.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].result, row.result);
    EXPECT_EQ(history[0].front, kFrontScheduled);
    if (!row.notice) {
      EXPECT_TRUE(u.notifier.shown.empty());
      EXPECT_EQ(u.http.called, std::vector<std::string>{u.context.heartbeat_url});
      EXPECT_EQ(history[0].message, "");
      continue;
    }
    EXPECT_TRUE(u.http.called.empty());
    ASSERT_EQ(u.notifier.shown.size(), 1u);
    const Notice& shown = u.notifier.shown[0];
    EXPECT_EQ(shown.program, row.notice->program);
    EXPECT_EQ(shown.summary, row.notice->summary);
    EXPECT_EQ(shown.body, expand(row.notice->body));
    // The history keeps what the notice tells.
    EXPECT_NE(shown.body.find(history[0].message), std::string::npos) << history[0].message;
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

}  // namespace
}  // namespace mero
