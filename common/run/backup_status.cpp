/*
 * Judges from the history how the backups stand and words it for the user. One pass over the
 * entries finds the last success and the last failure after it; the overdue test and the status
 * line both rest on that pair, so they agree. The catch-up check instead looks for a scheduled run
 * that ended since the latest due time. Times are compared as seconds of local time.
 */
#include "common/run/backup_status.h"

#include <cstdio>

#include "common/format/set_info.h"

namespace mero {
namespace {

constexpr std::int64_t kDay = 24 * 3600;

// "2026-12-18 14:30:05" from seconds counted as LocalSeconds counts them.
std::string LocalTimeText(std::int64_t seconds) {
  // The first 19 characters hold the date and time; the separator at index 10 becomes the space
  // that LocalSeconds requires.
  std::string text = UtcText(seconds).substr(0, 19);
  text[10] = ' ';
  return text;
}

// A backup's line that says how it ended: a start line counts for nothing here.
bool IsBackup(const HistoryEntry& entry) {
  return entry.program == "Zabezpiecz" && (entry.mode == "folder" || entry.mode == "dyskietki") &&
         entry.result != HistoryResult::kStarted;
}

// The hour is not padded but the minute is: 7 and 5 give "7:05".
std::string Clock(int hour, int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%d:%02d", hour, minute);
  return text;
}

// "3 dni i 4 godz." for a span of seconds.
std::string Span(std::int64_t seconds) {
  // 273600 seconds are 3 days (259200) and 4 hours (14400). Minutes are dropped, so a span under
  // an hour reads "0 godz.".
  const std::int64_t days = seconds / kDay;
  const std::int64_t hours = seconds % kDay / 3600;
  const std::string day_word = days == 1 ? " dzień" : " dni";
  if (days == 0) return std::to_string(hours) + " godz.";
  if (hours == 0) return std::to_string(days) + day_word;
  return std::to_string(days) + day_word + " i " + std::to_string(hours) + " godz.";
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

}  // namespace

std::string LocalTimeOf(Machine& machine) {
  const std::int64_t now = machine.Now();
  // The offset is asked for this very moment, as it can change within the year.
  return LocalTimeText(now + machine.UtcOffsetMinutes(now) * 60);
}

std::optional<std::int64_t> LocalSeconds(const std::string& time) {
  if (time.size() != 19 || time[10] != ' ') return std::nullopt;
  std::string utc = time;
  utc[10] = 'T';
  return ParseUtcText(utc + "Z");
}

namespace {

// The last good backup, and the last that did not succeed after it.
struct Standing {
  // Both point into the history passed to StandingOf, which must outlive them unchanged.
  const HistoryEntry* good = nullptr;
  const HistoryEntry* failed = nullptr;
};

Standing StandingOf(const std::vector<HistoryEntry>& history) {
  Standing standing;
  for (const HistoryEntry& entry : history) {
    if (!IsBackup(entry)) continue;
    if (entry.result == HistoryResult::kSuccess) {
      // A success also clears the failure before it, which relies on the history running from
      // oldest to newest.
      standing = {&entry, nullptr};
    } else {
      standing.failed = &entry;
    }
  }
  return standing;
}

// Seconds since the last good backup; a time that cannot be read counts as long ago.
std::int64_t SinceGood(const Standing& standing, const std::string& now) {
  // An unreadable `now` counts as 0, so against a readable backup time the result is negative and
  // nothing is overdue.
  const std::int64_t now_seconds = LocalSeconds(now).value_or(0);
  const std::int64_t good_seconds =
      standing.good != nullptr ? LocalSeconds(standing.good->time).value_or(0) : 0;
  return now_seconds - good_seconds;
}

bool Overdue(const Standing& standing, const DailyRun& schedule, const std::string& now) {
  // With the grace a daily backup is overdue after more than 26 hours, a weekly one after more
  // than 170. With no good backup only a failure counts, so a fresh schedule with an empty history
  // is not overdue.
  const std::int64_t period = schedule.weekly ? 7 * kDay : kDay;
  return standing.good != nullptr ? SinceGood(standing, now) > period + kOverdueGraceSeconds
                                  : standing.failed != nullptr;
}

}  // namespace

bool BackupsOverdue(const std::vector<HistoryEntry>& history,
                    const std::optional<DailyRun>& schedule, const std::string& now) {
  return schedule && Overdue(StandingOf(history), *schedule, now);
}

std::string BackupStatusLine(const std::vector<HistoryEntry>& history,
                             const std::optional<DailyRun>& schedule, const std::string& now) {
  const Standing standing = StandingOf(history);
  const HistoryEntry* good = standing.good;
  const HistoryEntry* failed = standing.failed;
  std::string line =
      good != nullptr
          ? "Stan kopii: ostatnia udana archiwizacja " + good->time + " (do: " + good->place + ")."
          : std::string("Stan kopii: nie ma jeszcze udanej archiwizacji.");
  // Reads `failed` without a check, so it may be called only where that is set.
  const auto reason = [&] {
    return failed->message.empty() ? std::string("bez komunikatu") : OneLine(failed->message);
  };
  const auto ended = [](std::string text) { return text.back() == '.' ? text : text + "."; };
  // A failure since the last good backup is said whether or not backups are overdue.
  const std::string since_good =
      good != nullptr && failed != nullptr
          ? " Ostatnia archiwizacja (" + failed->time + ") nie powiodła się: " + reason()
          : "";
  if (!schedule || !Overdue(standing, *schedule, now)) {
    return since_good.empty() ? line : ended(line + since_good);
  }
  const std::int64_t now_seconds = LocalSeconds(now).value_or(0);
  const std::int64_t good_seconds = good != nullptr ? LocalSeconds(good->time).value_or(0) : 0;
  const std::int64_t since = SinceGood(standing, now);
  line += std::string(" UWAGA: archiwizacje są zaległe - zaplanowana ") +
          (schedule->weekly ? "co tydzień" : "codziennie") + " o " +
          Clock(schedule->hour, schedule->minute);
  // The elapsed time is given only when both times could be read; otherwise the span would be
  // counted from zero and mean nothing.
  if (good != nullptr && good_seconds != 0 && now_seconds != 0) {
    line += ", a od ostatniej udanej minęło " + Span(since);
  }
  if (failed != nullptr) line += "; ostatni błąd (" + failed->time + "): " + reason();
  return ended(line);
}

std::optional<std::string> MissedScheduledTime(const std::vector<HistoryEntry>& history,
                                               const DailyRun& schedule, const std::string& now) {
  const auto now_seconds = LocalSeconds(now);
  if (!now_seconds) return std::nullopt;
  const std::int64_t time_of_day = schedule.hour * 3600 + schedule.minute * 60;
  // The latest due time at or before now. At 01:00 with a schedule of 22:00, today's slot is still
  // ahead, so it moves back a day to 22:00 yesterday, three hours ago and past the on-time limit.
  std::int64_t slot = *now_seconds - *now_seconds % kDay + time_of_day;
  if (slot > *now_seconds) slot -= kDay;
  if (*now_seconds - slot <= kOnTimeSeconds) return std::nullopt;
  for (const HistoryEntry& entry : history) {
    // Backups started another way do not fill the slot, but a scheduled one that failed does,
    // since it did run.
    if (!IsBackup(entry) || entry.front != kFrontScheduled) continue;
    const auto ended = LocalSeconds(entry.time);
    if (ended && *ended >= slot) return std::nullopt;
  }
  // 16 characters keep the time down to the minute, as in "2026-12-17 22:00".
  return LocalTimeText(slot).substr(0, 16);
}

std::string CatchUpNote(const std::string& missed) {
  return "archiwizacja zaplanowana na " + missed + " (komputer był wtedy wyłączony lub uśpiony)";
}

}  // namespace mero
