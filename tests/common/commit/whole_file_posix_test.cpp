/*
 * Drives ReplaceWholeFile through a file system told to fail at one chosen step, then looks at the
 * real folder to see what is left. Each row has a temporary folder and faults of its own, so no
 * failure carries over. The return value, the folder's content, the permission bits and the count
 * of open files are judged together.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>

#include "common/commit/whole_file.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::Op;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

// The whole-file replacement the settings and the history use: all of the new content or
// the earlier file whole, its permission bits kept, the folder flushed, nothing beside it.
TEST(ReplaceWholeFile, PutsTheNewFileInPlaceOrLeavesTheEarlierOneWhole) {
  const struct {
    const char* label;
    std::function<void(FaultyFileSystem&)> faults;
    bool replaced;
  } rows[] = {
      {"replaced", nullptr, true},
      {"the new file cannot be made",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kCreate, 1, EACCES); }, false},
      {"the medium fills", [](FaultyFileSystem& fs) { fs.NoSpaceAfter(3, ".tmp"); }, false},
      {"the flush fails", [](FaultyFileSystem& fs) { fs.FailNth(Op::kSync, 1, EIO); }, false},
      {"the rename fails", [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 1, EIO); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir dir;
    const std::string path = dir.path() + "historia.txt";
    WriteFile(path, "wcześniej\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    FaultyFileSystem fs;
    // The first row has no faults, and calling an empty std::function would throw.
    if (row.faults) row.faults(fs);
    EXPECT_EQ(ReplaceWholeFile(path, "teraz\n", fs), row.replaced);
    // The whole folder is compared, not one file, so a working file left behind fails the row too.
    EXPECT_EQ(Snapshot(dir.path()),
              (std::map<std::string, std::string>{
                  {"historia.txt", row.replaced ? "teraz\n" : "wcześniej\n"}}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (row.replaced) {
      EXPECT_EQ(fs.Calls(Op::kSyncDir), 1);
    }
    EXPECT_EQ(fs.OpenFiles(), 0);
  }
}

}  // namespace
}  // namespace mero
