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

}  // namespace mero
