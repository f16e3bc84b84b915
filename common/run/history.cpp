#include "common/run/history.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <set>

#include "common/commit/whole_file.h"
#include "common/format/set_info.h"
#include "common/format/set_names.h"
#include "common/platform/io_error.h"
#include "common/platform/locks.h"
#include "common/platform/paths.h"
#include "common/platform/run_lock.h"
#include "common/platform/stop_request.h"
#include "common/run/error_text.h"
#include "common/run/records_guard.h"

namespace mero {
namespace {

// The first line, so that a reader of the file knows its columns; never an entry.
const char* const kHeading =
    "# czas\tprogram\ttryb\turuchomienie\tfolder lub stacja\tidentyfikator kopii\tpliki\tbajty"
    "\tsekundy\twynik\tkomunikat\tfolder programu\tkopia\tprzebieg\tnazwa=wartość...";
// An earlier version's lines end after the message.
constexpr std::size_t kOlderFields = 11;
constexpr std::size_t kFields = 14;

const HistoryResult kResults[] = {HistoryResult::kSuccess, HistoryResult::kFailure,
                                  HistoryResult::kCancelled, HistoryResult::kRefused,
                                  HistoryResult::kStarted};

// What the end of a history may hold beyond the entries a run needs before it is taken
// for no history of ours and trimmed: far more than the kept entries take.
constexpr std::int64_t kMostRead = std::int64_t{16} << 20;
// How long an append waits for the lock another run holds: appends take milliseconds.
constexpr std::chrono::seconds kLockWait{10};

std::string Escaped(std::string_view field, bool backslashes = true) {
  std::string out;
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' && backslashes) {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes Escaped; nothing for a backslash that ends the field, an unknown escape letter or an
// incomplete hex pair.
std::optional<std::string> Unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 'x': {
        // The bounds are checked before each digit is read, so an escape cut off by the field's
        // end counts as a bad digit. "\x1f" gives 1 * 16 + 15 = 31.
        const int high = i + 1 < field.size() ? HexDigit(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? HexDigit(field[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::optional<std::int64_t> Number(const std::string& text) {
  // Eighteen digits always fit in 64 signed bits, so the sum below cannot overflow. A sign is
  // refused as a non-digit.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string EndOfLine() {
  return kSeparator == '\\' ? "\r\n" : "\n";
}

// One line of the file and the entry it holds.
struct Parsed {
  std::string line;
  HistoryEntry entry;
};

// The entries of `lines` (oldest first) as a reader sees them: a start line only for a
// run whose end line does not follow it.
std::vector<Parsed> Paired(std::vector<Parsed> lines) {
  std::vector<Parsed> kept;
  std::set<std::string> ended;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const HistoryEntry& entry = it->entry;
    if (entry.result != HistoryResult::kStarted) {
      if (!entry.run.empty()) ended.insert(entry.run);
    } else if (ended.count(entry.run) != 0) {
      continue;
    }
    kept.push_back(std::move(*it));
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

// The end of an open history.
struct Tail {
  std::vector<Parsed> entries;  // the oldest first
  bool whole = false;           // read from its first byte
  bool ends_line = true;        // its last byte ends a line, or it is empty
  std::int64_t size = 0;
};

// Reads the end of `file` back from its last byte, a growing piece at a time, until the
// piece holds `count` entries, reaches the start, or grows past kMostRead. Raises IoError.
Tail ReadTail(File& file, std::size_t count) {
  Tail tail;
  tail.size = file.Size();
  std::int64_t piece = std::min<std::int64_t>(tail.size, 64 << 10);
  while (true) {
    std::string text(static_cast<std::size_t>(piece), '\0');
    file.Seek(tail.size - piece);
    text.resize(file.Read(text.data(), text.size()));
    tail.whole = piece == tail.size;
    tail.ends_line = text.empty() || text.back() == '\n';
    std::vector<Parsed> lines;
    std::size_t start = 0;
    if (!tail.whole) {
      // The piece begins inside a line, unless the byte before it ends one: skip to be sure.
      start = text.find('\n');
      start = start == std::string::npos ? text.size() : start + 1;
    }
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (auto entry = ParseHistoryLine(line))
        lines.push_back({std::move(line), std::move(*entry)});
      start = end + 1;
    }
    tail.entries = Paired(std::move(lines));
    if (tail.entries.size() >= count || tail.whole || piece >= kMostRead) break;
    piece = std::min({tail.size, piece * 4, kMostRead});
  }
  if (tail.entries.size() > count) {
    tail.entries.erase(tail.entries.begin(),
                       tail.entries.end() - static_cast<std::ptrdiff_t>(count));
  }
  return tail;
}

// Why nothing may be read or written at `path`: "" for a plain file or nothing at all.
std::string KindRefused(FileSystem& fs, const std::string& path) {
  switch (fs.Examine(path)) {
    case ELOOP:
      return WithControlsEscaped(path) + " to dowiązanie symboliczne, a nie zwykły plik.";
    case EISDIR:
      return WithControlsEscaped(path) + " to folder, a nie plik.";
    case EINVAL:
      return WithControlsEscaped(path) + " nie jest zwykłym plikiem (to np. potok).";
    default:
      return "";
  }
}

std::string Skipped(const std::string& why) {
  return "historia uruchomień pominięta: " + why;
}

std::string Unwritten(const std::string& path) {
  return "nie udało się dopisać tego uruchomienia do historii: " + WithControlsEscaped(path);
}

// Appends `line` to the history at `path` while holding its lock; past a tenth over `cap`
// entries, rewrites it with the newest `cap`, so that most runs only append.
HistoryWritten AppendAt(FileSystem& fs, const std::string& path, const HistoryEntry& entry,
                        std::size_t cap) {
  const std::string line = HistoryLine(entry);
  if (!MakeFoldersFor(fs, path)) return {false, Unwritten(path)};
  // Before the lock, so that a refused history leaves no lock file beside it either.
  if (const std::string why = KindRefused(fs, path); !why.empty()) return {false, Skipped(why)};
  const std::string lock_path = path + kHistoryLockEnding;
  RunLock lock;
  if (const int code = Locks::System().TakeFile(lock, lock_path, kLockWait)) {
    if (code == EWOULDBLOCK) {
      return {false, Skipped("inny proces zbyt długo blokuje plik " +
                             WithControlsEscaped(lock_path) + ".")};
    }
    if (TakenByNoFile(code)) return {false, Skipped(KindRefused(fs, lock_path))};
    return {false, Unwritten(path)};
  }
  if (const std::string why = KindRefused(fs, path); !why.empty()) return {false, Skipped(why)};
  const std::string end = EndOfLine();
  FilePtr file;
  const int code = fs.Open(path, Access::ReadWrite, file);
  if (code == ENOENT) {
    if (ReplaceWholeFile(path, kHeading + end + line + end, fs)) return {true, ""};
    return {false, Unwritten(path)};
  }
  if (code != 0) {
    if (TakenByNoFile(code)) return {false, Skipped(KindRefused(fs, path))};
    return {false, Unwritten(path)};
  }
  try {
    Tail tail = ReadTail(*file, cap + cap / 10);
    if (tail.whole && tail.entries.size() + 1 <= cap + cap / 10) {
      // A line a kill cut short ends here, so that the new one starts a line of its own.
      const std::string text = (tail.ends_line ? "" : end) + line + end;
      file->Seek(tail.size);
      const bool whole = file->Write(text.data(), text.size()) == text.size();
      file->Close();
      return whole ? HistoryWritten{true, ""} : HistoryWritten{false, Unwritten(path)};
    }
    file->Close();
    file.reset();
    // This run's own start line goes with the end line that follows it.
    std::erase_if(tail.entries, [&](const Parsed& old) {
      return old.entry.result == HistoryResult::kStarted && !entry.run.empty() &&
             old.entry.run == entry.run;
    });
    std::string rewritten = kHeading + end;
    const std::size_t from = tail.entries.size() - std::min(tail.entries.size(), cap - 1);
    for (std::size_t i = from; i < tail.entries.size(); ++i) {
      rewritten += tail.entries[i].line + end;
    }
    rewritten += line + end;
    if (ReplaceWholeFile(path, rewritten, fs)) return {true, ""};
  } catch (const IoError&) {
  }
  return {false, Unwritten(path)};
}

// The history to read: the personal one once it exists.
std::string FileToRead(FileSystem& fs, const HistoryLocation& where) {
  if (!where.personal.empty() && fs.Examine(where.personal) != ENOENT) return where.personal;
  return where.shared;
}

std::string NewRunMark(Machine& machine) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(machine.Unique()));
  return text;
}

}  // namespace

const char* ResultWord(HistoryResult result) {
  switch (result) {
    case HistoryResult::kSuccess:
      return "sukces";
    case HistoryResult::kCancelled:
      return "anulowano";
    case HistoryResult::kRefused:
      return "odmowa";
    case HistoryResult::kStarted:
      return "rozpoczęto";
    case HistoryResult::kFailure:
      break;
  }
  return "błąd";
}

std::string HistoryEntry::Named(std::string_view name) const {
  for (const auto& [key, value] : named) {
    if (key == name) return value;
  }
  return "";
}

void HistoryEntry::SetNamed(const std::string& name, const std::string& value) {
  for (auto& [key, old] : named) {
    if (key == name) {
      old = value;
      return;
    }
  }
  named.emplace_back(name, value);
}

std::string WithControlsEscaped(std::string_view text) {
  return Escaped(text, false);
}

std::string HistoryLine(const HistoryEntry& entry) {
  std::vector<std::string> fields = {entry.time,
                                     entry.program,
                                     entry.mode,
                                     entry.front,
                                     entry.place,
                                     entry.set_identity,
                                     std::to_string(entry.files),
                                     std::to_string(entry.bytes),
                                     std::to_string(entry.seconds),
                                     ResultWord(entry.result),
                                     entry.message,
                                     entry.program_dir,
                                     entry.set_name,
                                     entry.run};
  for (const auto& [name, value] : entry.named) fields.push_back(name + "=" + value);
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    line += Escaped(fields[i]);
  }
  return line;
}

std::optional<HistoryEntry> ParseHistoryLine(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    const auto field = Unescaped(
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (!field) return std::nullopt;
    fields.push_back(*field);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if ((fields.size() != kOlderFields && fields.size() < kFields) || fields[0].empty() ||
      fields[0][0] == '#') {
    return std::nullopt;
  }
  HistoryEntry entry;
  entry.time = fields[0];
  entry.program = fields[1];
  entry.mode = fields[2];
  entry.front = fields[3];
  entry.place = fields[4];
  entry.set_identity = fields[5];
  const auto files = Number(fields[6]);
  const auto bytes = Number(fields[7]);
  const auto seconds = Number(fields[8]);
  if (!files || !bytes || !seconds) return std::nullopt;
  entry.files = *files;
  entry.bytes = *bytes;
  entry.seconds = *seconds;
  bool known = false;
  for (const HistoryResult result : kResults) {
    if (fields[9] == ResultWord(result)) {
      entry.result = result;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  entry.message = fields[10];
  if (fields.size() == kOlderFields) return entry;
  entry.program_dir = fields[11];
  entry.set_name = fields[12];
  entry.run = fields[13];
  // A start line without its mark could never be paired with its end.
  if (entry.result == HistoryResult::kStarted && entry.run.empty()) return std::nullopt;
  for (std::size_t i = kFields; i < fields.size(); ++i) {
    const std::size_t equals = fields[i].find('=');
    if (equals == 0 || equals == std::string::npos) return std::nullopt;
    entry.named.emplace_back(fields[i].substr(0, equals), fields[i].substr(equals + 1));
  }
  return entry;
}

HistoryLocation HistoryBeside(const SettingsLocation& settings) {
  const auto beside = [](const std::string& file) {
    return file.empty() ? std::string() : FolderOf(file) + kHistoryFileName;
  };
  return {beside(settings.shared), beside(settings.personal)};
}

HistoryWritten AppendToHistory(FileSystem& fs, const HistoryLocation& where,
                               const HistoryEntry& entry, std::size_t cap) {
  try {
    if (!where.personal.empty() && fs.Examine(where.personal) != ENOENT) {
      return AppendAt(fs, where.personal, entry, cap);
    }
    HistoryWritten shared;
    if (!where.shared.empty()) {
      shared = AppendAt(fs, where.shared, entry, cap);
      if (shared.written) return shared;
    }
    if (where.personal.empty()) return shared;
    HistoryWritten personal = AppendAt(fs, where.personal, entry, cap);
    if (personal.written || where.shared.empty()) return personal;
    return shared;
  } catch (...) {
    // Whatever went wrong, the run's own result stands.
    return {false, Unwritten(where.shared)};
  }
}

HistoryRead ReadHistoryEnd(FileSystem& fs, const HistoryLocation& where, std::size_t count) {
  HistoryRead read;
  try {
    read.file = FileToRead(fs, where);
    read.why = KindRefused(fs, read.file);
    if (!read.why.empty()) return read;
    FilePtr in;
    if (fs.Open(read.file, Access::Read, in) != 0) return read;
    for (Parsed& parsed : ReadTail(*in, count).entries) {
      read.entries.push_back(std::move(parsed.entry));
    }
    in->Close();
  } catch (...) {
    read.entries.clear();
  }
  return read;
}

std::vector<HistoryEntry> ReadHistory(FileSystem& fs, const HistoryLocation& where) {
  return ReadHistoryEnd(fs, where).entries;
}

std::string LocalTimeNow(Machine& machine) {
  const std::int64_t now = machine.Now();
  std::string text = LocalText(now, machine.UtcOffsetMinutes(now)).substr(0, 19);
  text[10] = ' ';
  return text;
}

std::string ModeOf(const Location& location) {
  if (!location.remote.empty()) return "zdalna";
  return location.folder ? "folder" : "dyskietki";
}

std::string PlaceOf(const Location& location) {
  if (!location.remote.empty()) return location.remote;
  return location.folder ? *location.folder : std::string("stacja ") + location.drive + ":";
}

HistoryResult ResultOf(RunEnd end) {
  switch (end) {
    case RunEnd::kDone:
      return HistoryResult::kSuccess;
    case RunEnd::kDeclined:
    case RunEnd::kStopped:
      return HistoryResult::kCancelled;
    case RunEnd::kRefused:
      return HistoryResult::kRefused;
    case RunEnd::kFailed:
      break;
  }
  return HistoryResult::kFailure;
}

std::string SetNameOf(const Location& location, const std::string& given) {
  if (!location.folder) return "";
  return given.empty() ? kLatestSetName : given;
}

HistoryEntry EntryOf(const RunRecord& record, const RunOutcome& outcome, std::int64_t seconds) {
  HistoryEntry entry;
  entry.time = LocalTimeNow(record.machine);
  entry.program = record.program;
  entry.mode = record.mode;
  entry.front = record.front;
  entry.place = outcome.folder.empty() ? record.place : outcome.folder;
  entry.set_identity = outcome.set_identity;
  entry.files = outcome.files;
  entry.bytes = outcome.bytes;
  entry.seconds = seconds;
  entry.result = ResultOf(outcome.end);
  if (!outcome.done()) entry.message = outcome.error;
  entry.program_dir = record.program_dir;
  entry.set_name = record.set_name;
  std::string dropped;
  for (const std::string& folder : outcome.dropped_sets) {
    dropped += (dropped.empty() ? "" : "\n") + folder;
  }
  if (!dropped.empty()) entry.SetNamed(kDroppedSetsField, dropped);
  std::string holders;
  for (const FileHolder& holder : outcome.holders) {
    holders += (holders.empty() ? "" : "\n") + HolderLine(holder);
  }
  if (!holders.empty()) entry.SetNamed(kHolderField, holders);
  if (!outcome.second_copy.empty()) {
    entry.SetNamed(kSecondCopyField,
                   outcome.second_copy_done
                       ? "sukces: " + outcome.second_copy_place
                       : "błąd: " + outcome.second_copy + ": " + outcome.second_copy_error);
  }
  return entry;
}

HistoryRun::HistoryRun(RunRecord record, UserInterface& ui)
    : record_(std::move(record)),
      clock_(ui, [this] { return record_.machine.Monotonic(); }),
      run_(NewRunMark(record_.machine)) {
  HistoryEntry start = EntryOf(record_, {}, 0);
  start.result = HistoryResult::kStarted;
  // A stop asked for already ends the run at its first step; its start is recorded all
  // the same, so that its end line has one to close.
  const StopSetAside aside;
  Append(start);
}

void HistoryRun::Note(const std::string& name, const std::string& value) {
  notes_.emplace_back(name, value);
}

void HistoryRun::End(RunOutcome outcome) {
  if (!outcome.done() && StopRequested()) outcome.end = RunEnd::kStopped;
  HistoryEntry entry = EntryOf(record_, outcome, clock_.Seconds());
  for (const auto& [name, value] : notes_) entry.SetNamed(name, value);
  Append(entry);
  // Once, after the run's own lines, whichever of its two lines was not written.
  if (!why_.empty() && record_.unwritten) record_.unwritten(why_);
}

void HistoryRun::Append(const HistoryEntry& entry) {
  // The few bytes of a line go out whenever a stop comes; the run's own work stops at its
  // next block all the same.
  const StopSetAside aside;
  HistoryEntry marked = entry;
  marked.run = run_;
  HistoryWritten written = AppendToHistory(record_.fs, record_.where, marked);
  if (!written.written && why_.empty()) why_ = std::move(written.why);
}

RunOutcome RecordedRun(const RunRecord& record, UserInterface& ui,
                       const std::function<RunOutcome(UserInterface&)>& run) {
  HistoryRun history(record, ui);
  RunOutcome outcome;
  try {
    outcome = run(history.ui());
  } catch (const std::exception&) {
    history.End(OutcomeOfError(std::current_exception()));
    throw;
  }
  history.End(outcome);
  return outcome;
}

}  // namespace mero
