/*
 * Turns a damage mark into four lines of text and back, and reads, writes and removes the file
 * that holds it. Parsing is strict, so a file that is cut short, too long or foreign counts as no
 * mark. Two functions frame a backup: LatestSetDamage is asked before the latest set moves aside,
 * and the identity it returns lets MarkMovedSet find that same set among the generations
 * afterwards.
 */
#include "common/run/damage_mark.h"

#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_names.h"
#include "common/platform/io_error.h"
#include "common/run/generation_folders.h"
#include "common/run/stored_sets.h"

namespace mero {
namespace {

// These strings are the file's format: the parser compares them byte for byte, so rewording one
// makes the marks already written unreadable.
const char* const kFirstLine = "Ta kopia danych jest uszkodzona: nie odtwarzaj z niej danych.";
const char* const kCheckedKey = "Sprawdzono: ";
const char* const kIdentityKey = "Kopia: ";
const char* const kProblemKey = "Uszkodzenie: ";

// A mark is a few short lines; anything longer is no mark.
constexpr std::size_t kMostBytes = 4096;

// A line break inside a value would give the file a fifth line, and ParseDamageMark would then
// refuse the whole mark.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

std::string DamageMarkText(const DamageMark& mark) {
  return std::string(kFirstLine) + "\n" + kCheckedKey + OneLine(mark.checked) + "\n" +
         kIdentityKey + OneLine(mark.identity) + "\n" + kProblemKey + OneLine(mark.problem) + "\n";
}

std::optional<DamageMark> ParseDamageMark(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    std::string line(text.substr(start, end - start));
    // Lines ending in CR LF are accepted as well, though DamageMarkText writes a bare LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // The key must stand at the very start of the line: "Kopia: ab12" gives "ab12", and "Kopia: "
  // alone gives an empty identity, which is still a valid mark.
  const auto value = [&](std::size_t i, const char* key) -> std::optional<std::string> {
    if (i >= lines.size() || lines[i].rfind(key, 0) != 0) return std::nullopt;
    return lines[i].substr(std::string(key).size());
  };
  if (lines.size() != 4 || lines[0] != kFirstLine) return std::nullopt;
  const auto checked = value(1, kCheckedKey);
  const auto identity = value(2, kIdentityKey);
  const auto problem = value(3, kProblemKey);
  if (!checked || !identity || !problem) return std::nullopt;
  return DamageMark{*checked, *identity, *problem};
}

std::optional<DamageMark> ReadDamageMark(FileSystem& fs, const std::string& dir) {
  try {
    FilePtr file;
    if (fs.Open(dir + kDamageMarkName, Access::Read, file) != 0) return std::nullopt;
    // One byte over the limit, so that a file of exactly 4096 bytes can be told from a longer one.
    std::string text(kMostBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
      const std::size_t n = file->Read(text.data() + got, text.size() - got);
      if (n == 0) break;
      got += n;
    }
    file->Close();
    if (got > kMostBytes) return std::nullopt;
    text.resize(got);
    return ParseDamageMark(text);
  } catch (...) {
    return std::nullopt;
  }
}

std::string WriteDamageMark(FileSystem& fs, const std::string& dir, const DamageMark& mark) {
  const std::string path = dir + kDamageMarkName;
  const std::string text = DamageMarkText(mark);
  try {
    FilePtr file;
    if (const int code = fs.Create(path, file)) return DescribeIoError(IoError(path, code));
    if (file->Write(text.data(), text.size()) != text.size()) {
      file.reset();
      fs.Delete(path);
      return DescribeIoError(IoError(path, ENOSPC));
    }
    file->Close();
    return "";
  } catch (const IoError& error) {
    // `file` went out of scope with the try block, so the partial mark is deleted after its handle
    // is gone.
    fs.Delete(path);
    return DescribeIoError(error);
  } catch (...) {
    return "nieznany błąd: " + path;
  }
}

void RemoveDamageMark(FileSystem& fs, const std::string& dir) {
  try {
    if (fs.FileExists(dir + kDamageMarkName)) fs.Delete(dir + kDamageMarkName);
  } catch (...) {
  }
}

std::optional<SetDamage> LatestSetDamage(FileSystem& fs, const std::string& dir) {
  try {
    if (!fs.Find(dir, kIndexCopyName)) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  const StoredSet latest = LookAtSet(fs, kLatestSetName, dir, false);
  // Damage seen now goes before an older mark, and leaves `checked` empty so that MarkMovedSet
  // fills in its own time.
  if (latest.verdict == SetVerdict::kDamaged) return SetDamage{latest.identity, latest.problem};
  if (latest.mark) return SetDamage{latest.identity, latest.mark->problem, latest.mark->checked};
  return std::nullopt;
}

void MarkMovedSet(FileSystem& fs, const std::string& dir, const SetDamage& damage,
                  const std::string& now) {
  try {
    RemoveDamageMark(fs, dir);
    for (const std::string& name : GenerationNames(dir, fs)) {
      const std::string folder = SetFolder(dir, name);
      // The match is by identity, not by position; names come newest first, so of several equal
      // sets only the newest is marked.
      if (LookAtSet(fs, name, folder, false).identity != damage.identity) continue;
      WriteDamageMark(
          fs, folder,
          {damage.checked.empty() ? now : damage.checked, damage.identity, damage.problem});
      return;
    }
  } catch (...) {
    // The next check marks it again.
  }
}

}  // namespace mero
