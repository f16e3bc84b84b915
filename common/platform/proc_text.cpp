/*
 * Reads two texts of Linux's /proc, a line of the lock table and the fdinfo of a descriptor. Both
 * parsers split lines with Words and convert numbers with Parse. Their results hold no views, so
 * the caller's text may go afterwards.
 */
#include "common/platform/proc_text.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace mero {
namespace {

// Splits at blanks and tabs and stops at the first line end. The words are views into `line` and
// live no longer than its text.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\n') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
    if (at < line.size() && line[at] == '\n') break;
  }
  return words;
}

// from_chars stops at the first foreign character, so the comparison with `end` is what refuses
// "12x"; an empty text fails by its error code.
template <typename Number>
bool Parse(std::string_view text, Number& value, int base = 10) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<ProcLock> ParseProcLock(std::string_view line) {
  std::vector<std::string_view> words = Words(line);
  // "1:" and, for a lock waited for, "->".
  if (words.size() < 2 || words[0].empty() || words[0].back() != ':') return std::nullopt;
  std::size_t at = 1;
  if (words[at] == "->") ++at;
  // type, mode, access, process, device:inode, start, end
  if (words.size() < at + 5) return std::nullopt;
  ProcLock lock;
  const std::string_view access = words[at + 2];
  lock.write = access == "WRITE";
  if (!lock.write && access != "READ" && access != "UNLCK") return std::nullopt;
  if (!Parse(words[at + 3], lock.process) || lock.process < 0) lock.process = 0;
  const std::string_view where = words[at + 4];
  const auto first = where.find(':');
  // Searching from npos finds nothing, so a missing first colon leaves both at npos.
  const auto second = where.find(':', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  // "08:01:5678" gives major 8, minor 1 and inode 5678: the device is hexadecimal, the inode
  // decimal.
  if (!Parse(where.substr(0, first), lock.major, 16) ||
      !Parse(where.substr(first + 1, second - first - 1), lock.minor, 16) ||
      !Parse(where.substr(second + 1), lock.inode)) {
    return std::nullopt;
  }
  return lock;
}

std::optional<bool> OpenForWriting(std::string_view fdinfo) {
  std::size_t at = 0;
  while (at < fdinfo.size()) {
    const std::size_t end = std::min(fdinfo.find('\n', at), fdinfo.size());
    const std::string_view line = fdinfo.substr(at, end - at);
    at = end + 1;
    const std::vector<std::string_view> words = Words(line);
    if (words.size() != 2 || words[0] != "flags:") continue;
    unsigned flags = 0;
    // Octal "0100002" ends in the bits 10, which is 2: open for reading and writing, so true.
    if (!Parse(words[1], flags, 8)) return std::nullopt;
    // O_RDONLY is 0, O_WRONLY 1, O_RDWR 2.
    return (flags & 3u) != 0;
  }
  return std::nullopt;
}

}  // namespace mero
