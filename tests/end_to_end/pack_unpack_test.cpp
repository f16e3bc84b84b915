#include <gtest/gtest.h>

#include <filesystem>

#include "backup/core/backup.h"
#include "common/format/backup_set.h"
#include "restore/core/unpack.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

// One index record laid down byte by byte, independently of the encoder.
std::string HandRecord(const std::string& name, std::uint64_t size) {
  // Byte 0 holds the name's length, the name follows from byte 1, and bytes 24 to 27 hold the
  // size. A name may take 23 bytes at most, or the size would overwrite its end; what it leaves
  // free stays zero.
  std::string record(28, '\0');
  record[0] = static_cast<char>(name.size());
  record.replace(1, name.size(), name);
  // Lowest byte first: a size of 8192 (0x2000) becomes 00 20 00 00.
  for (int i = 0; i < 4; ++i) record[24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return record;
}

TEST(PackUnpack, SampleSetPacksToTheKnownLayoutAndComesBackByteForByte) {
  TempDir temp;
  const std::string source = temp.Sub("program");
  WriteSampleProgramDir(source);

  test::FakeUi pack_ui;
  test::FaultyFileSystem pack_fs;
  ASSERT_TRUE(PackBackupSet(source, BackupSet(), pack_ui, pack_fs));
  EXPECT_TRUE(pack_ui.Boxes().empty());
  EXPECT_EQ(pack_fs.OpenFiles(), 0);

  ASSERT_EQ(BackupSet().size(), 63u);
  std::string index;
  std::string data;
  // The order of BackupSet is part of the layout: records and contents must follow it alike. 63
  // records of 28 bytes make the 1764 checked below.
  for (const auto& name : BackupSet()) {
    index += HandRecord(name, std::filesystem::file_size(source + name));
    data += ReadFile(source + name);
  }
  const std::string packed_index = ReadFile(source + "Merolinta#.000");
  ASSERT_EQ(packed_index.size(), 1764u);
  // One byte of value 13, the length of "Merolinta.exe", and then the name itself: 14 bytes in
  // all.
  EXPECT_EQ(packed_index.substr(0, 14), std::string(1, 13) + "Merolinta.exe");
  EXPECT_TRUE(packed_index == index) << "index differs from the hand-built records";
  EXPECT_TRUE(ReadFile(source + "Merolinta.000") == data) << "data is not the files joined";

  // The restore side: another program folder with older files, given the staging pair.
  const std::string target = temp.Sub("restored");
  // Two files of the set already exist with other contents and the rest are absent, so unpacking
  // has to replace as well as create.
  WriteFile(target + "Ferno.db", "an older, longer version of the table");
  WriteFile(target + "Merolinta.exe", "old");
  WriteFile(target + "Merolinta#.000", packed_index);
  WriteFile(target + "Merolinta.000", ReadFile(source + "Merolinta.000"));

  test::FakeUi unpack_ui;
  test::FaultyFileSystem unpack_fs;
  ASSERT_TRUE(UnpackArchive(target, unpack_ui, unpack_fs));
  EXPECT_EQ(unpack_ui.Boxes(),
            std::vector<std::string>{"message: Odtworzenie danych zakończyło się pomyślnie."});
  EXPECT_EQ(unpack_fs.OpenFiles(), 0);

  const auto restored = Snapshot(target);
  // Together with the search for each of the 63 names below, this count rules out any extra file.
  EXPECT_EQ(restored.size(), 63u);  // no staging pair, no working files
  for (const auto& name : BackupSet()) {
    SCOPED_TRACE(name);
    const auto it = restored.find(name);
    ASSERT_NE(it, restored.end());
    EXPECT_TRUE(it->second == ReadFile(source + name)) << "contents differ";
  }
}

}  // namespace
}  // namespace mero
