#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/platform/file_system.h"
#include "common/platform/machine.h"
#include "common/run/run_support.h"
#include "common/run/work_clock.h"
#include "common/settings/settings.h"

namespace mero {

// The history of runs: a UTF-8 text beside the settings file, one line per run of either
// program (and one more as it starts), its fields separated by tabs, with a tab, a line
// break, a backslash or another control character inside a field written as a backslash
// escape.
inline constexpr const char* kHistoryFileName = "MeroBackRes-historia.txt";
// Beside the history, with this ending: the lock each append and each rewrite takes, so
// that runs ending together neither lose nor break a line.
inline constexpr const char* kHistoryLockEnding = ".lck";
// The lines kept; the oldest go first.
inline constexpr std::size_t kHistoryCap = 1000;

// kStarted is the line a run writes as it starts; it stands for the run only while no line
// tells how it ended: a run still under way, or one a kill or a power cut ended.
enum class HistoryResult { kSuccess, kFailure, kCancelled, kRefused, kStarted };

// The word the history file and its readers use: "sukces", "błąd", "anulowano", "odmowa",
// "rozpoczęto".
const char* ResultWord(HistoryResult result);

// How a run was started.
inline constexpr const char* kFrontWindow = "okno";
inline constexpr const char* kFrontCommandLine = "wiersz poleceń";
inline constexpr const char* kFrontScheduled = "harmonogram";

// The mode of a listing of a folder's sets; the others are "folder", "dyskietki" and
// "sprawdzenie".
inline constexpr const char* kModeListing = "lista";
// The mode of an undo of a restore.
inline constexpr const char* kModeUndo = "cofnięcie";

// Names of the named fields that end a line, for what only some runs have.
inline constexpr const char* kHolderField = "blokuje";          // who held what a run needed
inline constexpr const char* kSecondCopyField = "druga kopia";  // the second copy's result
// The folders of the older sets a backup removed, a line each.
inline constexpr const char* kDroppedSetsField = "usunięte kopie";
// What else came of a run nobody watched: its notice not shown, its heartbeat not sent, the
// scheduled time it made up for.
inline constexpr const char* kNoticeField = "powiadomienie";
inline constexpr const char* kHeartbeatField = "sygnał kontrolny";
inline constexpr const char* kCatchUpField = "nadrobiona";

// One run, as one line of the history.
struct HistoryEntry {
  std::string time{};     // local, "2026-12-18 14:30:05"
  std::string program{};  // "Zabezpiecz" or "Odtworz"
  std::string mode{};     // "folder", "dyskietki", "sprawdzenie" or "lista"
  std::string front{};    // one of the kFront texts
  std::string place{};    // the folder written or read, or the drive
  std::string set_identity{};
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;  // worked, without the time the user took to answer
  HistoryResult result = HistoryResult::kFailure;
  std::string message{};  // for a run that did not succeed, what the user was told
  // The fields below are "" in the lines of an earlier version, which has none of them.
  std::string program_dir{};  // the program folder backed up or restored into
  std::string set_name{};     // of a folder's set: "najnowsza", or an older set's name
  std::string run{};          // the mark a run's start line and its end line share
  // The named fields (kHolderField, kSecondCopyField, and those a later version adds),
  // in their order, each name without "=" and not empty.
  std::vector<std::pair<std::string, std::string>> named{};

  // The value of the named field `name`; "" when the line has none.
  std::string Named(std::string_view name) const;
  // Gives the named field `name` the value `value`, adding it when it is not there.
  void SetNamed(const std::string& name, const std::string& value);

  bool operator==(const HistoryEntry&) const = default;
};

// The entry as its line, without the line end, and back; nothing for a line that is not
// one (the heading, or a line cut short by a kill).
std::string HistoryLine(const HistoryEntry& entry);
std::optional<HistoryEntry> ParseHistoryLine(std::string_view line);

// `text` with each control character written as the history writes it (\t, \n, \r, \xHH),
// so that a folder's name shown in one line of output stays one line; backslashes stay
// as they are, being a Windows path's separators.
std::string WithControlsEscaped(std::string_view text);

// Where the history is kept: beside the shared settings file, or beside the personal one
// when the shared file's folder may not be written; once the personal history exists,
// there alone, as for the settings.
struct HistoryLocation {
  std::string shared;
  std::string personal;  // empty: none
};
HistoryLocation HistoryBeside(const SettingsLocation& settings);

// How an append went.
struct HistoryWritten {
  bool written = false;
  // When it was not: one line for the user that names the file and says why, such as
  // "historia uruchomień pominięta: …/MeroBackRes-historia.txt to dowiązanie symboliczne,
  // a nie zwykły plik."
  std::string why{};
};

// Appends `entry`, holding the lock file beside the history meanwhile. Once the history
// holds a tenth more than `cap` entries, the oldest go, leaving `cap`, by writing the
// history anew beside it and putting it in place in one step, so that a kill never loses
// it. Only the end of the file that holds those entries is read. A link, a folder or
// anything but a plain file at the history's name is refused, never written through.
// Never raises; a history not written never fails a run.
HistoryWritten AppendToHistory(FileSystem& fs, const HistoryLocation& where,
                               const HistoryEntry& entry, std::size_t cap = kHistoryCap);

// What was read of a history.
struct HistoryRead {
  std::vector<HistoryEntry> entries;  // the oldest first
  std::string file;                   // the file read, or that would have been
  std::string why;                    // "" unless something other than a file stands there
};

// The last `count` entries (with a start line only for a run that has no end line), read
// from the end of the file, the oldest first; none when there is no history or it cannot
// be read.
HistoryRead ReadHistoryEnd(FileSystem& fs, const HistoryLocation& where,
                           std::size_t count = kHistoryCap + kHistoryCap / 10);
std::vector<HistoryEntry> ReadHistory(FileSystem& fs, const HistoryLocation& where);

// The local time now on `machine`'s clock, as the history writes it.
std::string LocalTimeNow(Machine& machine);

// What a history records of one run, besides what the run tells.
struct RunRecord {
  FileSystem& fs;
  HistoryLocation where;
  std::string program;
  std::string mode;
  std::string front;
  std::string place;
  // Called once as the run ends, with the line for the user, when a line of the run could
  // not be written; may be empty.
  std::function<void(const std::string& why)> unwritten;
  std::string program_dir{};
  std::string set_name{};  // of a folder's set; "" for media
  // Whose clock times the run and dates its lines.
  Machine& machine = Machine::Default();
};

// The mode and place a run over `location` records: the folder or the drive.
std::string ModeOf(const Location& location);
std::string PlaceOf(const Location& location);
// The set a run over `location` records: the name given, else the latest, for a folder.
std::string SetNameOf(const Location& location, const std::string& given);

// One run in the history: a line as it starts and one with the same mark as it ends, so
// that a run that never ended shows as such. Its time leaves out the user's, as WorkClock
// counts it.
class HistoryRun {
 public:
  // Appends the start line. The run talks to the user through ui().
  HistoryRun(RunRecord record, UserInterface& ui);
  HistoryRun(const HistoryRun&) = delete;
  HistoryRun& operator=(const HistoryRun&) = delete;

  UserInterface& ui() { return clock_; }
  // The mark the run's two lines share.
  const std::string& mark() const { return run_; }
  // Gives the end line the named field `name`.
  void Note(const std::string& name, const std::string& value);
  // Appends how the run ended; one a stop request ended counts as cancelled.
  void End(RunOutcome outcome);

 private:
  void Append(const HistoryEntry& entry);

  RunRecord record_;
  WorkClock clock_;
  std::string run_;
  std::string why_;  // why a line of the run was not written, first told
  std::vector<std::pair<std::string, std::string>> notes_;
};

// Runs `run` through a HistoryRun. An error that leaves it is recorded as a failure, with
// the text the user is shown for it, and passed on.
RunOutcome RecordedRun(const RunRecord& record, UserInterface& ui,
                       const std::function<RunOutcome(UserInterface&)>& run);

// The entry of how a run ended, as HistoryRun appends it.
HistoryEntry EntryOf(const RunRecord& record, const RunOutcome& outcome, std::int64_t seconds);
// What the history says of a run that ended so.
HistoryResult ResultOf(RunEnd end);

}  // namespace mero
