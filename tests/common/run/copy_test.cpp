/*
 * Tests copying a given number of bytes between open files and comparing a copy with its original.
 * Both functions go on from where the files stand and use the caller's buffers, which are kept
 * small here so that the work takes several rounds. A source that ends early gives false, while a
 * full medium raises IoError.
 */
#include "common/run/copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/io_error.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// ASSERT_EQ cannot be used in a function that returns a value, so a failed open is recorded with
// its path and does not end the test here.
FilePtr OpenOrFail(FileSystem& fs, const std::string& path) {
  FilePtr file;
  EXPECT_EQ(fs.Open(path, Access::Read, file), 0) << path;
  return file;
}

// A copy matches only the bytes it stands for, all of them and no more, from where the
// original's reading stands; buffers smaller than the files make it compare in pieces.
TEST(ReadsBackAs, HoldsExactlyTheNextBytesOfTheOriginal) {
  const struct {
    const char* name;
    std::string copy;
    std::int64_t skip;  // of the original, already read
    std::int64_t length;
    // The copy "defgh" agrees with the original in all five bytes and still fails, because the
    // length is 4 and the copy must end there.
    bool same;
  } rows[] = {
      {"whole file", "abcdefgh", 0, 8, true}, {"a later piece", "defg", 3, 4, true},
      {"nothing of nothing", "", 8, 0, true}, {"a byte more on the medium", "defgh", 3, 4, false},
      {"a byte short", "def", 3, 4, false},   {"a byte changed", "dXfg", 3, 4, false},
  };
  TempDir dir;
  WriteFile(dir.path() + "original", "abcdefgh");
  FileSystem& fs = FileSystem::Default();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(dir.path() + "copy", row.copy);
    FilePtr copy = OpenOrFail(fs, dir.path() + "copy");
    FilePtr original = OpenOrFail(fs, dir.path() + "original");
    // One byte more than needed, so that a skip of 0 still has a real buffer to point to.
    std::vector<char> skipped(static_cast<std::size_t>(row.skip) + 1);
    ASSERT_EQ(original->Read(skipped.data(), static_cast<std::size_t>(row.skip)),
              static_cast<std::size_t>(row.skip));
    std::vector<char> a(3);
    std::vector<char> b(3);
    EXPECT_EQ(ReadsBackAs(*copy, *original, row.length, a, b), row.same);
  }
}

TEST(CopyExactly, CopiesTheSizeGivenOrSaysTheSourceEndedOrRaisesNoSpace) {
  const struct {
    const char* name;
    std::int64_t size;
    std::int64_t room;  // -1: no limit
    bool result;
    // With 12 bytes asked for and 10 there, the result is false, yet the 10 bytes have been
    // written.
    std::string copied;
    bool no_space = false;
  } rows[] = {
      {"part of the source", 5, -1, true, "01234"},
      {"all of it, in pieces of 4", 10, -1, true, "0123456789"},
      {"more than the source holds", 12, -1, false, "0123456789"},
      {"a medium that fills", 10, 6, false, "", true},
  };
  TempDir dir;
  WriteFile(dir.path() + "source", "0123456789");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FaultyFileSystem fs;
    // With room for 6 bytes, the first piece of 4 fits and the second would make 8, so the medium
    // fills in the middle of the copy.
    if (row.room >= 0) fs.NoSpaceAfter(row.room, "target");
    FilePtr source = OpenOrFail(fs, dir.path() + "source");
    FilePtr target;
    ASSERT_EQ(fs.Create(dir.path() + "target", target), 0);
    std::vector<char> buffer(4);
    if (row.no_space) {
      try {
        CopyExactly(*source, *target, row.size, buffer);
        ADD_FAILURE() << "no error raised";
      } catch (const IoError& error) {
        EXPECT_TRUE(error.NoSpace());
        EXPECT_EQ(error.path(), dir.path() + "target");
      }
      continue;
    }
    EXPECT_EQ(CopyExactly(*source, *target, row.size, buffer), row.result);
    // Closed first, so that reading the file back finds everything that was written.
    target->Close();
    EXPECT_EQ(ReadFile(dir.path() + "target"), row.copied);
  }
}

}  // namespace
}  // namespace mero
