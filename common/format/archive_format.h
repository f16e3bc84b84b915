#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mero {

inline constexpr std::size_t kRecordSize = 28;
inline constexpr std::size_t kMaxNameLength = 20;

inline constexpr const char* kStagingIndexName = "Merolinta#.000";
inline constexpr const char* kStagingDataName = "Merolinta.000";
inline constexpr const char* kIndexCopyName = "Merolinta#.001";
inline constexpr const char* kFirstVolumeName = "Merolinta.001";
inline constexpr int kMaxVolumes = 255;
// More records than any archive of the backup set holds by far; an index with more is
// damaged and is refused before it is read, so that memory stays bounded.
inline constexpr std::int64_t kMaxRecords = 65536;

// "Merolinta." followed by n padded with zeros to three digits; a longer n is kept whole.
std::string VolumeName(int n);

using RecordBytes = std::array<unsigned char, kRecordSize>;

// One entry of the archive index: a bare file name and the length of its contents.
struct IndexRecord {
  std::string name;  // the characters the length byte covers, at most 20 when decoded
  std::int32_t size = 0;
  // The length byte as stored; above 20 only in a damaged index.
  std::uint8_t stored_length = 0;
};

// Name cut to 20 bytes, filler and unused name bytes zero, size little-endian.
RecordBytes EncodeRecord(const std::string& name, std::int32_t size);
// Never takes characters beyond the 20 bytes of the name field.
IndexRecord DecodeRecord(const unsigned char* bytes);

}  // namespace mero
