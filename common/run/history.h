#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/file_system.h"
#include "common/run/run_support.h"
#include "common/settings/settings.h"

namespace mero {

// The history of runs: a UTF-8 text beside the settings file, one line per run of either
// program, its fields separated by tabs, with a tab, a line break, a backslash or another
// control character inside a field written as a backslash escape.
inline constexpr const char* kHistoryFileName = "MeroBackRes-historia.txt";
// The lines kept; the oldest go first.
inline constexpr std::size_t kHistoryCap = 1000;

enum class HistoryResult { kSuccess, kFailure, kCancelled, kRefused };

// The word the history file and its readers use: "sukces", "błąd", "anulowano", "odmowa".
const char* ResultWord(HistoryResult result);

// How a run was started.
inline constexpr const char* kFrontWindow = "okno";
inline constexpr const char* kFrontCommandLine = "wiersz poleceń";
inline constexpr const char* kFrontScheduled = "harmonogram";

// One run, as one line of the history.
struct HistoryEntry {
  std::string time{};     // local, "2026-12-18 14:30:05"
  std::string program{};  // "Zabezpiecz" or "Odtworz"
  std::string mode{};     // "folder", "dyskietki" or "sprawdzenie"
  std::string front{};    // one of the kFront texts
  std::string place{};    // the folder written or read, or the drive
  std::string set_identity{};
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  HistoryResult result = HistoryResult::kFailure;
  std::string message{};  // for a run that did not succeed, what the user was told

  bool operator==(const HistoryEntry&) const = default;
};

// The entry as its line, without the line end, and back; nothing for a line that is not
// one (the heading, or a line cut short by a kill).
std::string HistoryLine(const HistoryEntry& entry);
std::optional<HistoryEntry> ParseHistoryLine(std::string_view line);

// Where the history is kept: beside the shared settings file, or beside the personal one
// when the shared file's folder may not be written; once the personal history exists,
// there alone, as for the settings.
struct HistoryLocation {
  std::string shared;
  std::string personal;  // empty: none
};
HistoryLocation HistoryBeside(const SettingsLocation& settings);

// Appends `entry`. Once the history holds a tenth more than `cap` entries, the oldest go,
// leaving `cap`, by writing the whole history anew beside it and putting it in place in
// one step, so that a kill never loses it.
// Never raises: false when it could not be written, which never fails a run.
bool AppendToHistory(FileSystem& fs, const HistoryLocation& where, const HistoryEntry& entry,
                     std::size_t cap = kHistoryCap);

// The entries, the oldest first; none when there is no history or it cannot be read.
std::vector<HistoryEntry> ReadHistory(FileSystem& fs, const HistoryLocation& where);

// The local time now, as the history writes it.
std::string LocalTimeNow();

// What a history records of one run, besides what the run tells.
struct RunRecord {
  FileSystem& fs;
  HistoryLocation where;
  std::string program;
  std::string mode;
  std::string front;
  std::string place;
  // Called when the history could not be written; may be empty.
  std::function<void()> unwritten;
};

// The mode and place a run over `location` records: the folder or the drive.
std::string ModeOf(const Location& location);
std::string PlaceOf(const Location& location);

// Appends how a run that began at `started` ended; one a stop request ended counts as
// cancelled. Calls `record.unwritten` when the history could not be written.
void AppendRunEnd(const RunRecord& record, RunOutcome outcome,
                  std::chrono::steady_clock::time_point started);
// The same with `notes` of what else came of the run (its notice not shown, a time it
// makes up for), after its message.
void AppendRunEnd(const RunRecord& record, RunOutcome outcome,
                  std::chrono::steady_clock::time_point started,
                  const std::vector<std::string>& notes);

// Runs `run` and appends how it ended to the history. An error that leaves it is recorded
// as a failure, with the text the user is shown for it, and passed on.
RunOutcome RecordedRun(const RunRecord& record, const std::function<RunOutcome()>& run);

// The entry of how a run ended, as RecordedRun appends it.
HistoryEntry EntryOf(const RunRecord& record, const RunOutcome& outcome, std::int64_t seconds);

}  // namespace mero
