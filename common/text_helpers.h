#pragma once

#include <cstdint>
#include <string>

namespace mero {

// The smaller of two signed numbers.
std::int32_t MinInt(std::int32_t a, std::int32_t b);
// `count` copies of `ch`.
std::string RepeatChar(char ch, std::uint8_t count);
// The decimal text of `number`, left-padded with "0" to `width`; never cut.
std::string ZeroPad(std::int32_t number, int width);
// `text` safe to show on a terminal or in a box: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 are written as \xNN; the rest is kept.
std::string Printable(const std::string& text);

}  // namespace mero
