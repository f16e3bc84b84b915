#include "common/run/backup_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mero {
namespace {

HistoryEntry Backup(const std::string& time, HistoryResult result, const std::string& front,
                    const std::string& message = "") {
  HistoryEntry entry;
  entry.time = time;
  entry.program = "Zabezpiecz";
  entry.mode = "folder";
  entry.front = front;
  entry.place = "/srv/kopie/";
  entry.result = result;
  entry.message = message;
  return entry;
}

HistoryEntry Restore(const std::string& time) {
  HistoryEntry entry = Backup(time, HistoryResult::kSuccess, kFrontWindow);
  entry.program = "Odtworz";
  return entry;
}

const HistoryResult kGood = HistoryResult::kSuccess;
const HistoryResult kFailed = HistoryResult::kFailure;
const HistoryResult kRefused = HistoryResult::kRefused;

// --history's first line: the last good backup and a failure since, and overdue only
// where a schedule exists and the last good backup is older than its period and the grace
// (26 hours for a daily one), with the reason of the last failure after it; restores and
// failures before the good one count for nothing.
TEST(BackupStatus, SaysWhenTheLastGoodBackupWasAndWhetherBackupsAreOverdue) {
  const DailyRun daily{2, 30, {}};
  const std::string good =
      "Stan kopii: ostatnia udana archiwizacja 2027-01-02 02:31:10 (do: "
      "/srv/kopie/).";
  const struct {
    const char* name;
    std::vector<HistoryEntry> history;
    std::optional<DailyRun> schedule;
    std::string now;
    std::string line;
  } rows[] = {
      {"no history",
       {},
       daily,
       "2027-01-03 10:00:00",
       "Stan kopii: nie ma jeszcze udanej archiwizacji."},
      {"a good backup, no schedule",
       {Backup("2027-01-02 02:31:10", kGood, kFrontScheduled)},
       std::nullopt,
       "2027-01-09 10:00:00",
       good},
      {"a good backup within the grace",
       {Backup("2027-01-02 02:31:10", kGood, kFrontScheduled),
        Backup("2027-01-03 02:30:40", kFailed, kFrontScheduled, "Brak miejsca")},
       daily,
       "2027-01-03 04:31:09",
       good + " Ostatnia archiwizacja (2027-01-03 02:30:40) nie powiodła się: Brak miejsca."},
      {"overdue after a failed scheduled backup",
       {Backup("2027-01-01 02:31:00", kFailed, kFrontScheduled, "Wcześniejszy błąd"),
        Backup("2027-01-02 02:31:10", kGood, kFrontScheduled),
        Backup("2027-01-03 02:30:40", kFailed, kFrontScheduled,
               "Podana ścieżka nie istnieje.\nNie ma foldera: /srv/kopie"),
        Restore("2027-01-03 09:00:00")},
       daily,
       "2027-01-03 04:31:11",
       good + " UWAGA: archiwizacje są zaległe - zaplanowana codziennie o 2:30, a od ostatniej "
              "udanej minęło 1 dzień i 2 godz.; ostatni błąd (2027-01-03 02:30:40): Podana "
              "ścieżka nie istnieje. Nie ma foldera: /srv/kopie."},
      {"overdue with no run at all since",
       {Backup("2027-01-02 02:31:10", kGood, kFrontWindow)},
       daily,
       "2027-01-06 08:00:00",
       good + " UWAGA: archiwizacje są zaległe - zaplanowana codziennie o 2:30, a od ostatniej "
              "udanej minęło 4 dni i 5 godz."},
      {"never a good one, and the scheduled one refused",
       {Backup("2027-01-03 02:30:05", kRefused, kFrontScheduled,
               "W tym folderze programu trwa "
               "już archiwizacja")},
       daily,
       "2027-01-03 03:00:00",
       "Stan kopii: nie ma jeszcze udanej archiwizacji. UWAGA: archiwizacje są zaległe - "
       "zaplanowana codziennie o 2:30; ostatni błąd (2027-01-03 02:30:05): W tym folderze "
       "programu trwa już archiwizacja."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BackupStatusLine(row.history, row.schedule, row.now), row.line);
  }
}

// A scheduled backup that starts well after its time of day, with no scheduled backup
// ended since that time, makes up for it: the machine was off then. One on time, or after
// a scheduled run that did take place, makes up for nothing.
TEST(BackupStatus, AScheduledRunLongAfterItsTimeCatchesUp) {
  const DailyRun daily{2, 30, {}};
  const struct {
    const char* name;
    std::vector<HistoryEntry> history;
    std::string now;
    std::optional<std::string> missed;
  } rows[] = {
      {"on time", {}, "2027-01-03 02:30:01", std::nullopt},
      {"after waiting for a busy program folder", {}, "2027-01-03 02:59:59", std::nullopt},
      {"the morning after the machine was off at night",
       {Backup("2027-01-02 02:31:00", kGood, kFrontScheduled)},
       "2027-01-03 08:05:00",
       "2027-01-03 02:30"},
      {"before the time of day: yesterday's",
       {Backup("2027-01-01 02:31:00", kGood, kFrontScheduled)},
       "2027-01-03 01:00:00",
       "2027-01-02 02:30"},
      {"a scheduled run already ended since that time",
       {Backup("2027-01-03 02:32:00", kFailed, kFrontScheduled)},
       "2027-01-03 08:05:00",
       std::nullopt},
      {"only a backup from the window since",
       {Backup("2027-01-03 03:00:00", kGood, kFrontWindow)},
       "2027-01-03 08:05:00",
       "2027-01-03 02:30"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MissedScheduledTime(row.history, daily, row.now), row.missed);
  }
}

}  // namespace
}  // namespace mero
