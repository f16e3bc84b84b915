/*
 * Pins the stored form of one index record and the spelling of volume names. Records are encoded
 * and then compared with literal bytes or decoded again. The literal bytes matter because a layout
 * change made in both directions at once would still pass the round trip.
 */
#include "common/format/archive_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mero {
namespace {

TEST(ArchiveFormat, EncodesFieldByFieldLittleEndian) {
  const RecordBytes bytes = EncodeRecord("Ferno.db", 0x01020304);
  // One length byte, a name field of 20 bytes padded with zeros, three zero bytes, then the size:
  // 1 + 20 + 3 + 4 = 28.
  const unsigned char expected[28] = {8, 'F', 'e', 'r', 'n', 'o', '.', 'd', 'b', 0, 0, 0, 0, 0,
                                      0, 0,   0,   0,   0,   0,   0,   0,   0,   0, 4, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(bytes.data(), expected, 28));
}

TEST(ArchiveFormat, CutsLongNamesAndRoundTrips) {
  struct Row {
    const char* label;
    std::string name;
    std::int32_t size;
    std::string decoded;
  };
  const Row rows[] = {
      {"empty name, zero size", "", 0, ""},
      {"20 characters fill the field", std::string(20, 'a'), 7, std::string(20, 'a')},
      {"21 characters are cut", std::string(21, 'b'), 7, std::string(20, 'b')},
      {"negative size stays signed", "x", -5, "x"},
      {"largest size", "y", 2147483647, "y"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const auto bytes = EncodeRecord(row.name, row.size);
    EXPECT_EQ(bytes[0], row.decoded.size());
    const IndexRecord record = DecodeRecord(bytes.data());
    EXPECT_EQ(record.name, row.decoded);
    EXPECT_EQ(record.size, row.size);
  }
}

TEST(ArchiveFormat, DamagedLengthByteNeverReadsPastTheNameField) {
  RecordBytes bytes = EncodeRecord(std::string(20, 'n'), 1);
  // The decoder has to limit the name to its 20-byte field, yet stored_length still reports the
  // raw 255, so a caller can see the damage.
  bytes[0] = 255;
  const IndexRecord record = DecodeRecord(bytes.data());
  EXPECT_EQ(record.name, std::string(20, 'n'));
  EXPECT_EQ(record.stored_length, 255);
}

TEST(ArchiveFormat, VolumeNamesHaveThreeDigits) {
  EXPECT_EQ(VolumeName(1), "Merolinta.001");
  EXPECT_EQ(VolumeName(10), "Merolinta.010");
  EXPECT_EQ(VolumeName(255), "Merolinta.255");
  // Three digits are a minimum width, so a larger number keeps its fourth digit.
  EXPECT_EQ(VolumeName(1000), "Merolinta.1000");
}

}  // namespace
}  // namespace mero
