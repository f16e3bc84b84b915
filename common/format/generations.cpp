#include "common/format/generations.h"

#include <tuple>

namespace mero {
namespace {

constexpr std::string_view kUndescribed = "_bez-opisu";
constexpr std::size_t kTimeLength = 15;  // "YYYY-MM-DD_HHMM"

bool Digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number after the time; 1 for none.
long long NumberOf(std::string_view name) {
  std::string_view rest = name.substr(kTimeLength);
  if (rest.ends_with(kUndescribed)) rest.remove_suffix(kUndescribed.size());
  if (rest.empty()) return 1;
  long long n = 0;
  for (const char c : rest.substr(1)) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::string GenerationName(const SetInfo& info) {
  // "2026-12-16 15:30" as "2026-12-16_1530".
  const std::string local = LocalShortText(info.made, info.utc_offset_minutes);
  return local.substr(0, 10) + "_" + local.substr(11, 2) + local.substr(14, 2);
}

bool IsGenerationName(std::string_view name) {
  if (name.size() < kTimeLength) return false;
  const std::string_view time = name.substr(0, kTimeLength);
  if (!Digits(time.substr(0, 4)) || time[4] != '-' || !Digits(time.substr(5, 2)) ||
      time[7] != '-' || !Digits(time.substr(8, 2)) || time[10] != '_' ||
      !Digits(time.substr(11, 4))) {
    return false;
  }
  std::string_view rest = name.substr(kTimeLength);
  if (rest.ends_with(kUndescribed)) rest.remove_suffix(kUndescribed.size());
  // Short of 19 digits, so that the number always fits.
  return rest.empty() || (rest[0] == '_' && rest.size() <= 19 && Digits(rest.substr(1)));
}

bool NewerGeneration(std::string_view a, std::string_view b) {
  return std::make_tuple(a.substr(0, kTimeLength), NumberOf(a), a) >
         std::make_tuple(b.substr(0, kTimeLength), NumberOf(b), b);
}

}  // namespace mero
