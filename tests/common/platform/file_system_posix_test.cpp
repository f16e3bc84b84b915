#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/platform/file_system.h"
#include "common/platform/io_error.h"
#include "common/platform/stop_request.h"
#include "tests/support/temp_dir.h"

// What only a POSIX system can set up: links, named pipes and signals.
namespace mero {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  FileSystem& files_ = FileSystem::Default();
  TempDir temp_;
  const std::string dir_ = temp_.path();
};

// A working file is made new; whatever stands at its name is never written through.
TEST_F(PosixFileSystemTest, CreateMakesANewFileAndFollowsNoLink) {
  struct Row {
    const char* label;
    std::function<void(const std::string& path)> plant;
    int expected;
  };
  const std::string victim = dir_ + "cudzy.txt";
  const Row rows[] = {
      {"nothing there", [](const std::string&) {}, 0},
      {"a file left by an earlier run", [](const std::string& p) { WriteFile(p, "stare dane"); },
       0},
      {"a link to another file", [&](const std::string& p) { fs::create_symlink(victim, p); },
       ELOOP},
      {"a link that points nowhere",
       [&](const std::string& p) { fs::create_symlink(dir_ + "nie-ma", p); }, ELOOP},
      {"a link to a folder",
       [&](const std::string& p) { fs::create_directory_symlink(temp_.Sub("inny"), p); }, ELOOP},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, EISDIR},
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       EINVAL},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    WriteFile(victim, "nie ruszać");
    const std::string path = dir_ + "Merolinta.000." + std::to_string(++n);
    row.plant(path);
    const auto before = fs::symlink_status(path).type();
    FilePtr file;
    EXPECT_EQ(files_.Create(path, file), row.expected);
    EXPECT_EQ(files_.ClearWorkingName(path), row.expected == 0 ? 0 : row.expected);
    if (row.expected == 0) {
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->Size(), 0);
      file->Write("nowe", 4);
      file->Close();
    } else {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(fs::symlink_status(path).type(), before) << "what stood there was changed";
    }
    EXPECT_EQ(ReadFile(victim), "nie ruszać");
  }
  EXPECT_FALSE(fs::exists(dir_ + "nie-ma"));
}

// A signal only asks the run to stop; the next block read or written raises, so every
// copy loop ends there and the run's failure path cleans up.
// A link to a folder is no folder of this one: never listed, never removed through.
TEST_F(PosixFileSystemTest, ALinkToAFolderIsNoFolderHere) {
  const std::string elsewhere = temp_.Sub("inny");
  fs::create_directory(dir_ + "Poprzednie");
  fs::create_directory_symlink(elsewhere, dir_ + "link");
  std::vector<std::string> listed = files_.ListFolders(dir_);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Poprzednie", "inny"}));
  EXPECT_FALSE(files_.RemoveDir(dir_ + "link"));
  EXPECT_TRUE(fs::is_directory(elsewhere));
}

TEST_F(PosixFileSystemTest, AStopRequestEndsTheNextReadOrWrite) {
  const std::string path = dir_ + "Merolinta.000";
  FilePtr file;
  ASSERT_EQ(files_.Create(path, file), 0);
  {
    StopOnSignals stop_on_signals;
    EXPECT_EQ(file->Write("abc", 3), 3u);
    ASSERT_EQ(::raise(SIGINT), 0);
    for (const auto& call : std::vector<std::function<void()>>{[&] { file->Write("d", 1); },
                                                               [&] {
                                                                 char c;
                                                                 file->Read(&c, 1);
                                                               }}) {
      try {
        call();
        ADD_FAILURE() << "the stop request was not seen";
      } catch (const IoError& error) {
        EXPECT_TRUE(error.Stopped());
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(DescribeIoError(error),
                  "Przerwano na żądanie (Ctrl+C lub polecenie zakończenia programu).");
      }
    }
  }
  EXPECT_FALSE(StopRequested());
  EXPECT_EQ(file->Write("d", 1), 1u);
  file->Close();
  EXPECT_EQ(ReadFile(path), "abcd");
}

}  // namespace
}  // namespace mero

namespace mero {
namespace {

// The files of one folder are flushed together; a file that is gone, or a link standing
// at one's name, is an error, never a flush of something else.
TEST(PosixFileSystemSync, SyncFilesTakesTheFilesOfOneFolderOrOfSeveral) {
  TempDir temp;
  FileSystem& files = FileSystem::Default();
  const std::string a = temp.path() + "a.db";
  const std::string b = temp.Sub("inny") + "b.db";
  WriteFile(a, "a");
  WriteFile(b, "b");
  EXPECT_NO_THROW(files.SyncFiles({}));
  EXPECT_NO_THROW(files.SyncFiles({a}));
  EXPECT_NO_THROW(files.SyncFiles({a, b}));
  const struct {
    const char* label;
    std::vector<std::string> paths;
  } rows[] = {{"one folder, the first gone", {temp.path() + "nie-ma", a}},
              {"two folders, the last gone", {a, b, temp.path() + "nie-ma"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    try {
      files.SyncFiles(row.paths);
      ADD_FAILURE() << "no error raised";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), ENOENT);
    }
  }
  fs::create_symlink(a, temp.path() + "link.db");
  EXPECT_THROW(files.SyncFiles({temp.path() + "link.db"}), IoError);
}

}  // namespace
}  // namespace mero
