#include "common/format/set_names.h"

#include <tuple>

#include "common/format/generations.h"

namespace mero {
namespace {

constexpr std::size_t kStampLength = 15;  // "YYYY-MM-DD_HHMM"

// The digits of the number after the stamp; "1" for none, the first set of its minute.
std::string_view NumberOf(std::string_view name) {
  std::string_view rest = name.substr(kStampLength);
  const std::string_view tail = kWithoutInfoSuffix;
  if (rest.ends_with(tail)) rest.remove_suffix(tail.size());
  return rest.empty() ? std::string_view("1") : rest.substr(1);
}

}  // namespace

bool NewerGeneration(std::string_view a, std::string_view b) {
  // Numbers as digits, compared by their length first: any count of them stays in order.
  const std::string_view na = NumberOf(a);
  const std::string_view nb = NumberOf(b);
  return std::make_tuple(a.substr(0, kStampLength), na.size(), na, a) >
         std::make_tuple(b.substr(0, kStampLength), nb.size(), nb, b);
}

}  // namespace mero
