#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/machine.h"
#include "common/platform/schedule.h"
#include "common/run/history.h"

namespace mero {

// How much later than its period a scheduled backup may come before it counts as overdue.
inline constexpr std::int64_t kOverdueGraceSeconds = 2 * 3600;
// How long after its time a scheduled run still counts as on time: beyond, the scheduler
// is making up for a time the machine was off.
inline constexpr std::int64_t kOnTimeSeconds = 30 * 60;

// The local time now, as the history writes it: "2026-12-18 14:30:05".
std::string LocalTimeOf(Machine& machine);

// Seconds of a local time as the history writes it, counted as if local time were UTC,
// so that two of them subtract; nothing for another text.
std::optional<std::int64_t> LocalSeconds(const std::string& time);

// The line --history begins with: when the last good backup was made, and the reason of
// a backup that failed since; where a backup is scheduled and the last good one is older
// than its period and the grace (or none was ever made though one failed), that backups
// are overdue, with the reason of the last one that failed. `now` as the history writes
// the time.
std::string BackupStatusLine(const std::vector<HistoryEntry>& history,
                             const std::optional<DailyRun>& schedule, const std::string& now);

// Whether, with a backup scheduled, the last good one is older than its period and the
// grace, or none was ever made though one failed.
bool BackupsOverdue(const std::vector<HistoryEntry>& history,
                    const std::optional<DailyRun>& schedule, const std::string& now);

// For a scheduled backup starting at `now`: the time it makes up for when it comes well
// after its time of day and no scheduled backup has ended since that time, as when the
// machine was off then and the scheduler runs it once it is on; nothing for a run on time.
std::optional<std::string> MissedScheduledTime(const std::vector<HistoryEntry>& history,
                                               const DailyRun& schedule, const std::string& now);

// The history's note of such a run (kCatchUpField).
std::string CatchUpNote(const std::string& missed);

}  // namespace mero
