/*
 * Makes, recognises and reads back the folder names that carry a set's local time.
 * IsGenerationName decides the form, and the functions that take a name apart call it first, which
 * is what lets them cut at fixed positions.
 */
#include "common/format/generations.h"

#include <algorithm>
#include <string>

namespace mero {
namespace {

bool Digits(std::string_view text, std::size_t at, std::size_t count) {
  // A run reaching past the end is refused here, so a caller may probe a name of any length.
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::string GenerationStamp(std::int64_t when, int utc_offset_minutes) {
  // "2026-12-16 15:30" without what a folder name had better not hold.
  std::string text = LocalShortText(when, utc_offset_minutes);
  // Position 10 holds the space and 13 the colon, so "2026-12-16 15:30" becomes "2026-12-16_1530".
  text[10] = '_';
  text.erase(13, 1);
  return text;
}

std::optional<std::int64_t> ParseGenerationStamp(std::string_view name) {
  if (!IsGenerationName(name)) return std::nullopt;
  // "2026-12-16_1530" is rebuilt as "2026-12-16T15:30:00Z". The form test looks at digits only, so
  // a month 13 gets this far and is left to ParseUtcText.
  const std::string utc = std::string(name.substr(0, 10)) + "T" + std::string(name.substr(11, 2)) +
                          ":" + std::string(name.substr(13, 2)) + ":00Z";
  return ParseUtcText(utc);
}

std::string FreeGenerationName(const std::string& stamp, bool without_info,
                               const std::vector<std::string>& names) {
  // The highest number in use for this stamp; a name without one counts as the first.
  long long highest = 0;
  for (std::string_view name : names) {
    // A folder being made or dropped still holds its number, so its prefix is cut off before the
    // name is judged.
    for (std::string_view prefix : {kNewGenerationPrefix, kDroppedGenerationPrefix}) {
      if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
    }
    if (!IsGenerationName(name) || name.substr(0, stamp.size()) != stamp) continue;
    std::string_view rest = name.substr(stamp.size());
    const std::string_view tail = kWithoutInfoSuffix;
    if (rest.ends_with(tail)) rest.remove_suffix(tail.size());
    long long number = 1;
    // More digits than any folder will hold count as the highest there can be.
    if (!rest.empty())
      number = rest.size() > 10 ? 9999999999LL : std::stoll(std::string(rest.substr(1)));
    highest = std::max(highest, number);
  }
  const std::string tail = without_info ? kWithoutInfoSuffix : "";
  // With "_2" and "_5" in use the new name gets "_6"; with only the bare stamp in use, highest is
  // 1 and it gets "_2".
  return highest == 0 ? stamp + tail : stamp + "_" + std::to_string(highest + 1) + tail;
}

bool IsGenerationName(std::string_view name) {
  // YYYY-MM-DD_HHMM, then _N, then _bez-opisu, each optional.
  if (!Digits(name, 0, 4) || name.size() < 15 || name[4] != '-' || !Digits(name, 5, 2) ||
      name[7] != '-' || !Digits(name, 8, 2) || name[10] != '_' || !Digits(name, 11, 4)) {
    return false;
  }
  std::string_view rest = name.substr(15);
  const std::string_view tail = kWithoutInfoSuffix;
  // The suffix stands last, so it goes first: "_2_bez-opisu" leaves "_2" for the number check.
  if (rest.size() >= tail.size() && rest.substr(rest.size() - tail.size()) == tail) {
    rest.remove_suffix(tail.size());
  }
  if (rest.empty()) return true;
  // A lone underscore is no number. FreeGenerationName relies on this: std::stoll throws when
  // given no digits.
  if (rest[0] != '_' || rest.size() < 2) return false;
  return Digits(rest, 1, rest.size() - 1);
}

bool SameSource(const SetInfo& a, const SetInfo& b) {
  // The resolved path is compared, so two spellings of one folder match; the machine counts too,
  // as the same path can exist on several.
  return a.source_resolved == b.source_resolved && a.machine == b.machine;
}

}  // namespace mero
