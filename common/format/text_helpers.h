#pragma once

#include <cstdint>
#include <string>

namespace mero {

// `text` safe to show on a terminal or in a box: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 are written as \xNN; the rest is kept.
std::string Printable(const std::string& text);

}  // namespace mero
