#include "common/text_helpers.h"

#include <algorithm>

namespace mero {

std::int32_t MinInt(std::int32_t a, std::int32_t b) {
  return b > a ? a : b;
}

std::string RepeatChar(char ch, std::uint8_t count) {
  return std::string(count, ch);
}

std::string ZeroPad(std::int32_t number, int width) {
  const std::string text = std::to_string(number);
  const int missing = width - static_cast<int>(text.size());
  if (missing <= 0) return text;
  // Wider pads than one count byte holds are never needed; pad in full all the same.
  return std::string(static_cast<std::size_t>(missing), '0') + text;
}

}  // namespace mero
