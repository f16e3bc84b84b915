/*
 * Feeds one packed set of six files to SetCheck several times, its 1000 data bytes cut at
 * different places, and expects the same names, sizes and checksums each time. Calls go in this
 * order: StartIndex, AddRecord for each file, IndexRead with the index length in bytes, then
 * AddData in data order.
 */
#include "restore/core/set_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace mero {
namespace {

// The checksum of each packed file comes out the same wherever the volumes cut the
// data, empty files at either end and in between included.
TEST(SetCheck, SumsEachFileAcrossTheCutsOfTheVolumes) {
  const std::vector<std::pair<std::string, std::int32_t>> files = {
      {"Dunka.db", 0}, {"Merolinta.exe", 700}, {"Ferno.db", 0},
      {"Ferno.px", 1}, {"Balto.db", 299},      {"Balto.px", 0}};
  const std::string data = test::PatternBytes(1000, 4);
  std::vector<FileSum> expected;
  std::size_t at = 0;
  for (const auto& [name, size] : files) {
    expected.push_back({name, size, ChecksumOf(data.substr(at, static_cast<std::size_t>(size)))});
    at += static_cast<std::size_t>(size);
  }
  // Cuts 700 and 701 fall on the edges of the one-byte Ferno.px, with the empty Ferno.db also at
  // 700. The repeated 0 and the closing 1000 hand over empty pieces.
  for (const std::vector<std::size_t>& cuts :
       {std::vector<std::size_t>{}, {700}, {1, 699, 700, 701}, {500, 999}, {0, 0, 1000}}) {
    SCOPED_TRACE(cuts.size());
    SetCheck check;
    check.StartIndex();
    for (const auto& [name, size] : files) {
      const RecordBytes record = EncodeRecord(name, size);
      check.AddRecord(record.data(), DecodeRecord(record.data()));
    }
    check.IndexRead(static_cast<std::int64_t>(files.size() * kRecordSize));
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      check.AddData(data.data() + from, cut - from);
      from = cut;
    }
    check.AddData(data.data() + from, data.size() - from);
    EXPECT_EQ(check.Files(), expected);
    EXPECT_EQ(check.DamagedFile(), std::nullopt) << "an unchecked set has no damage to name";
  }
}

}  // namespace
}  // namespace mero
