#include "common/format/archive_format.h"

#include <algorithm>

#include "common/text_helpers.h"

namespace mero {

std::string VolumeName(int n) {
  return std::string("Merolinta.") + ZeroPad(n, 3);
}

RecordBytes EncodeRecord(const std::string& name, std::int32_t size) {
  RecordBytes bytes{};
  const std::size_t length = std::min(name.size(), kMaxNameLength);
  bytes[0] = static_cast<unsigned char>(length);
  std::copy_n(name.begin(), length, bytes.begin() + 1);
  const auto value = static_cast<std::uint32_t>(size);
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<unsigned char>(value >> (8 * i));
  return bytes;
}

IndexRecord DecodeRecord(const unsigned char* bytes) {
  IndexRecord record;
  record.stored_length = bytes[0];
  const std::size_t length = std::min<std::size_t>(bytes[0], kMaxNameLength);
  record.name.assign(reinterpret_cast<const char*>(bytes + 1), length);
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[24 + i]) << (8 * i);
  record.size = static_cast<std::int32_t>(value);
  return record;
}

}  // namespace mero
