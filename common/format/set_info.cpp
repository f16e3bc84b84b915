/*
 * Turns a moment in seconds since 1970 into fixed-width text, in UTC or local time, and reads the
 * full forms back strictly. Writing splits the seconds into calendar fields and prints them; a
 * local time is the UTC split of the moment moved by its offset. Reading shares ParseCivil for the
 * date and time, while the public parsers check the total length and the zone.
 */
#include "common/format/set_info.h"

#include <chrono>
#include <cstdio>

namespace mero {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

struct Civil {
  int year, month, day, hour, minute, second;
};

Civil CivilOf(std::int64_t when) {
  const auto seconds = std::chrono::sys_seconds{std::chrono::seconds{when}};
  // Rounds down, not towards zero, so the rest of the day is never negative: -1 gives 1969-12-31
  // with 86399 seconds left, which is 23:59:59.
  const auto day = std::chrono::floor<days>(seconds);
  const std::chrono::year_month_day date{day};
  const std::int64_t in_day = (seconds - day).count();
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(in_day / 3600),
          static_cast<int>(in_day / 60 % 60),
          static_cast<int>(in_day % 60)};
}

std::string Printed(const char* format, const Civil& c) {
  char text[64];
  std::snprintf(text, sizeof text, format, c.year, c.month, c.day, c.hour, c.minute, c.second);
  return text;
}

// Exactly `width` decimal digits at `text[at]`.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t width) {
  if (text.size() < at + width) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYY-MM-DDTHH:MM:SS" at the front of `text`, as seconds since 1970 of that reading.
std::optional<std::int64_t> ParseCivil(std::string_view text) {
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 5, 2);
  const auto day = Digits(text, 8, 2);
  const auto hour = Digits(text, 11, 2);
  const auto minute = Digits(text, 14, 2);
  const auto second = Digits(text, 17, 2);
  // The digit checks come first: once `second` is read, the text has at least 19 characters and
  // the separators can be indexed. What follows the seconds is left to the callers.
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
      text[10] != 'T' || text[13] != ':' || text[16] != ':' || *hour > 23 || *minute > 59 ||
      *second > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Month and day are checked here, against the calendar: 2026-02-29 is refused, 2028-02-29
  // accepted.
  if (!date.ok()) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(sys_days{date}.time_since_epoch())
             .count() +
         *hour * 3600 + *minute * 60 + *second;
}

}  // namespace

std::string UtcText(std::int64_t when) {
  return Printed("%04d-%02d-%02dT%02d:%02d:%02dZ", CivilOf(when));
}

std::string LocalText(std::int64_t when, int utc_offset_minutes) {
  // The sign is printed apart from the size, so -90 gives "-01:30"; dividing the negative number
  // itself would put a second minus in the minutes.
  const int offset = utc_offset_minutes < 0 ? -utc_offset_minutes : utc_offset_minutes;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", utc_offset_minutes < 0 ? '-' : '+',
                offset / 60 % 100, offset % 60);
  return Printed("%04d-%02d-%02dT%02d:%02d:%02d", CivilOf(when + utc_offset_minutes * 60)) + zone;
}

std::string LocalShortText(std::int64_t when, int utc_offset_minutes) {
  std::string text = LocalText(when, utc_offset_minutes).substr(0, 16);
  text[10] = ' ';
  return text;
}

std::optional<std::int64_t> ParseUtcText(std::string_view text) {
  if (text.size() != 20 || text[19] != 'Z') return std::nullopt;
  return ParseCivil(text);
}

std::optional<std::pair<std::int64_t, int>> ParseLocalText(std::string_view text) {
  if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || text[22] != ':') {
    return std::nullopt;
  }
  const auto local = ParseCivil(text);
  const auto hours = Digits(text, 20, 2);
  const auto minutes = Digits(text, 23, 2);
  if (!local || !hours || !minutes || *minutes > 59) return std::nullopt;
  // The sign covers the minutes too: "-01:30" is -90. Local time is UTC plus the offset, so
  // 15:30:05+01:00 goes back by 3600 seconds to 14:30:05.
  const int offset = (text[19] == '-' ? -1 : 1) * (*hours * 60 + *minutes);
  return std::make_pair(*local - offset * 60, offset);
}

}  // namespace mero
