#include "common/settings/settings.h"

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/commit/whole_file.h"
#include "common/platform/file_system.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

// The private-profile services read into a buffer of 2048 characters with its terminator.
constexpr std::size_t kMaxValue = 2047;

struct Line {
  std::string text;  // without its line end
  std::string end;   // "\r\n", "\n", or "" for a last line without one
};

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t lf = content.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    const bool crlf = lf > start && content[lf - 1] == '\r';
    const std::size_t text_end = crlf ? lf - 1 : lf;
    lines.push_back({content.substr(start, text_end - start), crlf ? "\r\n" : "\n"});
    start = lf + 1;
  }
  return lines;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view text) {
  const std::string_view line = Trim(text);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.rfind(']');
  const std::size_t end = close == std::string_view::npos ? line.size() : close;
  return Trim(line.substr(1, end - 1));
}

struct Entry {
  std::string_view key;
  std::size_t value_start;  // offset of the value in the line, after the blanks that follow '='
};

std::optional<Entry> KeyOf(std::string_view text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::size_t value_start = eq + 1;
  while (value_start < text.size() && IsBlank(text[value_start])) ++value_start;
  return Entry{Trim(text.substr(0, eq)), value_start};
}

// Where a key lives in the lines: its section line and the key line, if present.
struct Location {
  std::optional<std::size_t> section;
  std::optional<std::size_t> key;
  std::size_t last_in_section = 0;  // last non-blank line of the section (or the section line)
};

// The first section and, within it, the first key of these names win, as with the
// private-profile services.
Location Locate(const std::vector<Line>& lines, const std::string& section,
                const std::string& key) {
  Location where;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!where.section) {
      if (name && SameName(*name, section)) {
        where.section = i;
        where.last_in_section = i;
      }
      continue;
    }
    if (name) break;
    if (!Trim(lines[i].text).empty()) where.last_in_section = i;
    const auto entry = KeyOf(lines[i].text);
    if (entry && SameName(entry->key, key)) {
      where.key = i;
      break;
    }
  }
  return where;
}

std::string StoredValue(std::string_view text, std::size_t value_start) {
  std::string_view value = Trim(text.substr(value_start));
  // The services drop one pair of matching quotes around a value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, kMaxValue));
}

// The whole file, or nullopt with `code` set when it cannot be read.
std::optional<std::string> LoadFile(FileSystem& files, const std::string& path, int& code) {
  FilePtr in;
  code = files.Open(path, Access::Read, in);
  if (code != 0) return std::nullopt;
  try {
    std::string content(static_cast<std::size_t>(in->Size()), '\0');
    content.resize(in->Read(content.data(), content.size()));
    char more[4096];
    // The file may have grown since its size was taken.
    while (const std::size_t got = in->Read(more, sizeof more)) content.append(more, got);
    in->Close();
    return content;
  } catch (const IoError& error) {
    code = error.code();
    return std::nullopt;
  }
}

std::string LineEndOf(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (!line.end.empty()) return line.end;
  }
  return kSeparator == '\\' ? "\r\n" : "\n";
}

std::string Updated(const std::string& content, const std::string& section, const std::string& key,
                    const std::string& value) {
  std::vector<Line> lines = SplitLines(content);
  const std::string end = LineEndOf(lines);
  const Location where = Locate(lines, section, key);
  if (where.key) {
    Line& line = lines[*where.key];
    line.text = line.text.substr(0, KeyOf(line.text)->value_start) + value;
  } else {
    // A missing key goes after the last line of its section, a missing section at the end.
    const std::size_t at = where.section ? where.last_in_section + 1 : lines.size();
    if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = end;
    std::vector<Line> added;
    if (!where.section) added.push_back({"[" + section + "]", end});
    added.push_back({key + "=" + value, end});
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  }
  std::string out;
  for (const Line& line : lines) out += line.text + line.end;
  return out;
}

// Writes `content` in place of `target`, making its folder first. False when any step is
// refused; a failure leaves the old file whole.
bool ReplaceFile(FileSystem& files, const std::string& target, const std::string& content) {
  return MakeFoldersFor(files, target) && ReplaceWholeFile(target, content, files);
}

}  // namespace

std::string ReadIniString(FileSystem& fs, const std::string& file, const std::string& section,
                          const std::string& key, const std::string& fallback) {
  int code = 0;
  const auto content = LoadFile(fs, file, code);
  if (content) {
    const std::vector<Line> lines = SplitLines(*content);
    const Location where = Locate(lines, section, key);
    if (where.key) {
      const Line& line = lines[*where.key];
      return FromSettingsText(StoredValue(line.text, KeyOf(line.text)->value_start));
    }
  }
  return fallback.substr(0, kMaxValue);
}

void WriteIniString(FileSystem& fs, const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value) {
  const std::string name = BareName(file);
  // A line break in the value would add lines of its own to the file.
  if (value.find_first_of("\r\n") != std::string::npos) throw SettingsWriteError(name);
  const auto stored = ToSettingsText(value);
  if (!stored) throw SettingsWriteError(name);
  // A settings file kept as a link (to a shared copy, say) is written where it points.
  const std::string target = LinkTarget(file);
  int code = 0;
  auto content = LoadFile(fs, target, code);
  // Any other failure to read would lose the lines that must be kept.
  if (!content && code != ENOENT) throw SettingsWriteError(name);
  if (!ReplaceFile(fs, target, Updated(content.value_or(""), section, key, *stored))) {
    throw SettingsWriteError(name);
  }
}

std::string SettingsFileToRead(FileSystem& fs, const SettingsLocation& where) {
  if (!where.personal.empty() && fs.FileExists(where.personal)) return where.personal;
  return where.shared;
}

std::string LoadBackupDir(FileSystem& fs, const SettingsLocation& where,
                          const std::string& fallback) {
  return ReadIniString(fs, SettingsFileToRead(fs, where), "Config", "BackupDir", fallback);
}

namespace {

// Into the shared file, or the personal one when the shared one refuses it; once the
// personal file exists, there alone, as it is the one read.
void SaveConfig(FileSystem& fs, const SettingsLocation& where, const std::string& key,
                const std::string& value) {
  if (where.personal.empty() || fs.FileExists(where.personal)) {
    WriteIniString(fs, SettingsFileToRead(fs, where), "Config", key, value);
    return;
  }
  try {
    WriteIniString(fs, where.shared, "Config", key, value);
  } catch (const SettingsWriteError&) {
    WriteIniString(fs, where.personal, "Config", key, value);
  }
}

const char* const kModeKey = "Archiwizacja";
const char* const kModeFolder = "folder";
const char* const kModeMedia = "dyskietki";

}  // namespace

void SaveBackupDir(FileSystem& fs, const SettingsLocation& where, const std::string& value) {
  SaveConfig(fs, where, "BackupDir", value);
}

std::optional<BackupMode> LoadBackupMode(FileSystem& fs, const SettingsLocation& where) {
  const std::string value =
      ReadIniString(fs, SettingsFileToRead(fs, where), "Config", kModeKey, "");
  if (SameName(Trim(value), kModeFolder)) return BackupMode::kFolder;
  if (SameName(Trim(value), kModeMedia)) return BackupMode::kMedia;
  return std::nullopt;
}

void SaveBackupMode(FileSystem& fs, const SettingsLocation& where, BackupMode mode) {
  SaveConfig(fs, where, kModeKey, mode == BackupMode::kFolder ? kModeFolder : kModeMedia);
}

std::optional<int> ParseKeptGenerations(const std::string& text) {
  std::string digits = text;
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.pop_back();
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.erase(0, 1);
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value <= kMaxKeptGenerations ? std::optional<int>(value) : std::nullopt;
}

std::string LoadHeartbeatUrl(FileSystem& fs, const SettingsLocation& where) {
  std::string url =
      ReadIniString(fs, SettingsFileToRead(fs, where), "Config", "SygnalKontrolny", "");
  while (!url.empty() && (url.back() == ' ' || url.back() == '\t')) url.pop_back();
  const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  return web ? url : "";
}

std::optional<std::chrono::milliseconds> ParseWaitMinutes(const std::string& text) {
  std::string number = text;
  while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.pop_back();
  while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.erase(0, 1);
  // Whole minutes, then at most three decimals: a millisecond's precision is plenty.
  std::int64_t whole = 0;
  std::int64_t thousandths = 0;
  std::size_t at = 0;
  for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at) {
    whole = whole * 10 + (number[at] - '0');
    if (whole > kMaxWaitMinutes) return std::nullopt;
  }
  if (at == 0) return std::nullopt;
  if (at < number.size()) {
    if ((number[at] != '.' && number[at] != ',') || at + 1 == number.size()) return std::nullopt;
    std::int64_t scale = 100;
    for (++at; at < number.size(); ++at, scale /= 10) {
      if (number[at] < '0' || number[at] > '9' || scale == 0) return std::nullopt;
      thousandths += (number[at] - '0') * scale;
    }
  }
  const std::int64_t ms = whole * 60000 + thousandths * 60;
  if (ms > std::int64_t{kMaxWaitMinutes} * 60000) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

std::chrono::milliseconds LoadWaitLimit(FileSystem& fs, const SettingsLocation& where) {
  return ParseWaitMinutes(
             ReadIniString(fs, SettingsFileToRead(fs, where), "Config", "CzekajMinut", ""))
      .value_or(std::chrono::minutes(kDefaultWaitMinutes));
}

namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  return text;
}

}  // namespace

std::string LoadSecondCopy(FileSystem& fs, const SettingsLocation& where) {
  return Trimmed(ReadIniString(fs, SettingsFileToRead(fs, where), "Config", "DrugaKopia", ""));
}

std::string LoadRcloneProgram(FileSystem& fs, const SettingsLocation& where,
                              const std::string& fallback) {
  const std::string program =
      Trimmed(ReadIniString(fs, SettingsFileToRead(fs, where), "Config", "Rclone", ""));
  return program.empty() ? fallback : program;
}

DriveMapping LoadDriveMapping(FileSystem& fs, const SettingsLocation& where) {
  const std::string file = SettingsFileToRead(fs, where);
  return {ReadIniString(fs, file, "Drives", "A", ""), ReadIniString(fs, file, "Drives", "B", "")};
}

}  // namespace mero
