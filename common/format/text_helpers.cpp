/*
 * Makes text fit to show by walking it from the front: printable ASCII and whole UTF-8 sequences
 * are kept, and other bytes are written as hexadecimal. SequenceLength judges each sequence and
 * Printable moves on by the length it gives. A backslash is kept as it is, so the result cannot be
 * turned back with certainty.
 */
#include "common/format/text_helpers.h"

#include <algorithm>

namespace mero {

namespace {

// The length of the UTF-8 sequence starting at `at`, 0 when it is not one.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: 0xC4 0x85 gives 4, then 4 * 64 + 5 = 0x105.
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // A code below `min` was written longer than needed, as 0xE0 0x80 0x80 is for 0.
  if (code < min || code > 0x10FFFF || surrogate) return 0;
  // The C1 controls act on a terminal as escapes do.
  return code >= 0x80 && code <= 0x9F ? 0 : length;
}

}  // namespace

std::string Printable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
      ++at;
    } else if (const std::size_t length = c >= 0x80 ? SequenceLength(text, at) : 0) {
      shown.append(text, at, length);
      at += length;
    } else {
      // Passes one byte only, so 0xC2 0x85, a C1 control, takes two rounds and becomes "\xC2\x85".
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0x0F];
      ++at;
    }
  }
  return shown;
}

}  // namespace mero
