#include "common/run/history.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <random>

#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/platform/stop_request.h"
#include "common/platform/utf8_path.h"

namespace mero {
namespace {

// The first line, so that a reader of the file knows its columns; never an entry.
const char* const kHeading =
    "# czas\tprogram\ttryb\turuchomienie\tfolder lub stacja\tidentyfikator kopii\tpliki\tbajty"
    "\tsekundy\twynik\tkomunikat";
constexpr std::size_t kFields = 11;

const HistoryResult kResults[] = {HistoryResult::kSuccess, HistoryResult::kFailure,
                                  HistoryResult::kCancelled, HistoryResult::kRefused};

std::string Escaped(std::string_view field) {
  std::string out;
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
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
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The rest of an open file. Raises IoError.
std::string ReadAll(File& file) {
  std::string content;
  char buffer[16384];
  while (const std::size_t got = file.Read(buffer, sizeof buffer)) content.append(buffer, got);
  return content;
}

// The whole file; nothing when it is not there or cannot be read.
std::optional<std::string> Load(FileSystem& fs, const std::string& path) {
  FilePtr in;
  if (fs.Open(path, Access::Read, in) != 0) return std::nullopt;
  try {
    std::string content = ReadAll(*in);
    in->Close();
    return content;
  } catch (const IoError&) {
    return std::nullopt;
  }
}

std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Writes `content` beside `path` and puts it in place in one step.
bool Rewrite(FileSystem& fs, const std::string& path, const std::string& content) {
  std::random_device seed;
  const std::string temp = path + "." + std::to_string(seed() % 1000000) + ".tmp";
  FilePtr out;
  if (fs.Create(temp, out) != 0) return false;
  try {
    const bool whole = out->Write(content.data(), content.size()) == content.size();
    if (whole) out->Sync();
    out->Close();
    out.reset();
    if (whole) {
      fs.Rename(temp, path);
      return true;
    }
  } catch (const IoError&) {
  }
  out.reset();
  fs.Delete(temp);
  return false;
}

// Appends `line` to the history at `path`; past a tenth over `cap` entries, rewrites it
// with the newest `cap`, so that most runs only append.
bool AppendAt(FileSystem& fs, const std::string& path, const std::string& line, std::size_t cap) {
  // The folder and any missing above it, as the settings' folder may not exist yet.
  std::vector<std::string> missing;
  for (std::filesystem::path folder = PathFromUtf8(path).parent_path();
       !folder.empty() && folder != folder.parent_path() && !fs.DirExists(Utf8FromPath(folder));
       folder = folder.parent_path()) {
    missing.push_back(Utf8FromPath(folder));
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (const int code = fs.CreateDir(*it); code != 0 && code != EEXIST) return false;
  }
  const std::string end = kSeparator == '\\' ? "\r\n" : "\n";
  FilePtr file;
  const int code = fs.Open(path, Access::ReadWrite, file);
  if (code == ENOENT) return Rewrite(fs, path, kHeading + end + line + end);
  if (code != 0) return false;
  try {
    const std::string content = ReadAll(*file);
    std::size_t entries = 0;
    for (const std::string& old : Lines(content)) entries += ParseHistoryLine(old) ? 1 : 0;
    if (entries + 1 <= cap + cap / 10) {
      // A line a kill cut short ends here, so that the new one starts a line of its own.
      const std::string text = (content.empty() || content.back() == '\n' ? "" : end) + line + end;
      const bool whole = file->Write(text.data(), text.size()) == text.size();
      file->Close();
      return whole;
    }
    file->Close();
    file.reset();
    std::vector<std::string> kept;
    for (const std::string& old : Lines(content)) {
      if (ParseHistoryLine(old)) kept.push_back(old);
    }
    kept.push_back(line);
    std::string rewritten = kHeading + end;
    for (std::size_t i = kept.size() - std::min(kept.size(), cap); i < kept.size(); ++i) {
      rewritten += kept[i] + end;
    }
    return Rewrite(fs, path, rewritten);
  } catch (const IoError&) {
    return false;
  }
}

// The history to read: the personal one once it exists.
std::string FileToRead(FileSystem& fs, const HistoryLocation& where) {
  if (!where.personal.empty() && fs.FileExists(where.personal)) return where.personal;
  return where.shared;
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
    case HistoryResult::kFailure:
      break;
  }
  return "błąd";
}

std::string HistoryLine(const HistoryEntry& entry) {
  const std::string fields[kFields] = {entry.time,
                                       entry.program,
                                       entry.mode,
                                       entry.front,
                                       entry.place,
                                       entry.set_identity,
                                       std::to_string(entry.files),
                                       std::to_string(entry.bytes),
                                       std::to_string(entry.seconds),
                                       ResultWord(entry.result),
                                       entry.message};
  std::string line;
  for (std::size_t i = 0; i < kFields; ++i) {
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
  if (fields.size() != kFields || fields[0].empty() || fields[0][0] == '#') return std::nullopt;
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
  return entry;
}

HistoryLocation HistoryBeside(const SettingsLocation& settings) {
  const auto beside = [](const std::string& file) {
    return file.empty() ? std::string() : FolderOf(file) + kHistoryFileName;
  };
  return {beside(settings.shared), beside(settings.personal)};
}

bool AppendToHistory(FileSystem& fs, const HistoryLocation& where, const HistoryEntry& entry,
                     std::size_t cap) {
  const std::string line = HistoryLine(entry);
  try {
    if (!where.personal.empty() && fs.FileExists(where.personal)) {
      return AppendAt(fs, where.personal, line, cap);
    }
    if (!where.shared.empty() && AppendAt(fs, where.shared, line, cap)) return true;
    return !where.personal.empty() && AppendAt(fs, where.personal, line, cap);
  } catch (...) {
    // Whatever went wrong, the run's own result stands.
    return false;
  }
}

std::vector<HistoryEntry> ReadHistory(FileSystem& fs, const HistoryLocation& where) {
  std::vector<HistoryEntry> entries;
  try {
    const auto content = Load(fs, FileToRead(fs, where));
    if (!content) return entries;
    for (const std::string& line : Lines(*content)) {
      if (auto entry = ParseHistoryLine(line)) entries.push_back(std::move(*entry));
    }
  } catch (...) {
    entries.clear();
  }
  return entries;
}

std::string LocalTimeNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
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

HistoryEntry EntryOf(const RunRecord& record, const RunOutcome& outcome, std::int64_t seconds) {
  HistoryEntry entry;
  entry.time = LocalTimeNow();
  entry.program = record.program;
  entry.mode = record.mode;
  entry.front = record.front;
  entry.place = outcome.folder.empty() ? record.place : outcome.folder;
  entry.set_identity = outcome.set_identity;
  entry.files = outcome.files;
  entry.bytes = outcome.bytes;
  entry.seconds = seconds;
  entry.result = outcome.done       ? HistoryResult::kSuccess
                 : outcome.declined ? HistoryResult::kCancelled
                 : outcome.refused  ? HistoryResult::kRefused
                                    : HistoryResult::kFailure;
  if (!outcome.done) entry.message = outcome.error;
  return entry;
}

void AppendRunEnd(const RunRecord& record, RunOutcome outcome,
                  std::chrono::steady_clock::time_point started) {
  if (!outcome.done && StopRequested()) outcome.declined = true;
  // The stop has done its work; the few bytes of the history still go out.
  const StopSetAside aside;
  if (!AppendToHistory(record.fs, record.where, EntryOf(record, outcome, SecondsSince(started))) &&
      record.unwritten) {
    record.unwritten();
  }
}

RunOutcome RecordedRun(const RunRecord& record, const std::function<RunOutcome()>& run) {
  const auto started = std::chrono::steady_clock::now();
  const auto append = [&](const RunOutcome& outcome) { AppendRunEnd(record, outcome, started); };
  RunOutcome outcome;
  try {
    outcome = run();
  } catch (const IoError& error) {
    outcome.error = DescribeIoError(error);
    append(outcome);
    throw;
  } catch (const std::exception& error) {
    outcome.error = error.what();
    append(outcome);
    throw;
  }
  append(outcome);
  return outcome;
}

}  // namespace mero
