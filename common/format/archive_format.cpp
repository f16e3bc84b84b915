/*
 * Turns volume numbers into file names, and index entries into fixed-size records and back. In a
 * record, byte 0 is the name length, the name starts at byte 1 and the size at byte 24; encoder
 * and decoder must agree on these offsets.
 */
#include "common/format/archive_format.h"

#include <algorithm>

namespace mero {

std::string VolumeName(int n) {
  const std::string digits = std::to_string(n);
  // Padded to three digits, never cut.
  const std::size_t pad = digits.size() < 3 ? 3 - digits.size() : 0;
  return "Merolinta." + std::string(pad, '0') + digits;
}

RecordBytes EncodeRecord(const std::string& name, std::int32_t size) {
  RecordBytes bytes{};
  const std::size_t length = std::min(name.size(), kMaxNameLength);
  bytes[0] = static_cast<unsigned char>(length);
  std::copy_n(name.begin(), length, bytes.begin() + 1);
  const auto value = static_cast<std::uint32_t>(size);
  // Shifting makes the byte order independent of the host: 300 is stored as 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<unsigned char>(value >> (8 * i));
  return bytes;
}

IndexRecord DecodeRecord(const unsigned char* bytes) {
  IndexRecord record;
  record.stored_length = bytes[0];
  // A length byte of 200 yields 20 characters, while stored_length keeps the 200.
  const std::size_t length = std::min<std::size_t>(bytes[0], kMaxNameLength);
  record.name.assign(reinterpret_cast<const char*>(bytes + 1), length);
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[24 + i]) << (8 * i);
  record.size = static_cast<std::int32_t>(value);
  return record;
}

}  // namespace mero
