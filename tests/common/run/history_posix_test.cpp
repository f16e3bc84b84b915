#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "common/cli/history_report.h"
#include "common/platform/file_system.h"
#include "common/run/history.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

HistoryEntry Entry(const std::string& place) {
  return {.time = "2026-12-18 14:30:05",
          .program = "Zabezpiecz",
          .mode = "folder",
          .front = kFrontCommandLine,
          .place = place,
          .result = HistoryResult::kSuccess};
}

// Something other than a plain file at the history's name, or at its lock's, is refused:
// nothing is written through it, nothing made where a link points, nothing waits on a
// pipe; the run is told why in one line, and --history says so with exit 1.
TEST(History, WhatIsNoPlainFileAtItsNameIsRefused) {
  const std::string name = kHistoryFileName;
  const std::string lock = name + kHistoryLockEnding;
  const struct {
    const char* name;
    std::function<void(const std::string& dir, const std::string& elsewhere)> plant;
    std::string why;  // after the history's folder
    bool read_refused;
  } rows[] = {
      {"a link to a file elsewhere",
       [&](const std::string& dir, const std::string& elsewhere) {
         WriteFile(elsewhere + "cudzy.txt", "cudzy\n");
         ASSERT_EQ(::symlink((elsewhere + "cudzy.txt").c_str(), (dir + name).c_str()), 0);
       },
       name + " to dowiązanie symboliczne, a nie zwykły plik.", true},
      {"a link to nothing yet",
       [&](const std::string& dir, const std::string& elsewhere) {
         ASSERT_EQ(::symlink((elsewhere + "nowy.txt").c_str(), (dir + name).c_str()), 0);
       },
       name + " to dowiązanie symboliczne, a nie zwykły plik.", true},
      {"a folder",
       [&](const std::string& dir, const std::string&) {
         ASSERT_EQ(::mkdir((dir + name).c_str(), 0755), 0);
       },
       name + " to folder, a nie plik.", true},
      {"a named pipe",
       [&](const std::string& dir, const std::string&) {
         ASSERT_EQ(::mkfifo((dir + name).c_str(), 0644), 0);
       },
       name + " nie jest zwykłym plikiem (to np. potok).", true},
      {"a link at the lock's name",
       [&](const std::string& dir, const std::string& elsewhere) {
         ASSERT_EQ(::symlink((elsewhere + "blokada").c_str(), (dir + lock).c_str()), 0);
       },
       lock + " to dowiązanie symboliczne, a nie zwykły plik.", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir tmp;
    const std::string dir = tmp.Sub("config");
    const std::string elsewhere = tmp.Sub("gdzie indziej");
    row.plant(dir, elsewhere);
    const auto before = test::FolderTree(tmp.path());
    const HistoryLocation where{dir + name, ""};
    const HistoryWritten written = AppendToHistory(FileSystem::Default(), where, Entry("/k/"));
    EXPECT_FALSE(written.written);
    EXPECT_EQ(written.why, "historia uruchomień pominięta: " + dir + row.why);
    EXPECT_EQ(test::FolderTree(tmp.path()), before);

    std::ostringstream out;
    std::ostringstream err;
    const int code = PrintHistory(FileSystem::Default(), where, 20, out, err);
    if (row.read_refused) {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(err.str(), "Nie można odczytać historii: " + dir + row.why + "\n");
    } else {
      EXPECT_EQ(code, 0);
    }
  }
}

// A history grown to 1 GiB by something else costs a run only its end: the last entries
// are read, and the next append leaves the newest of them alone in the file.
TEST(History, AHugeHistoryIsReadOnlyAtItsEnd) {
  TempDir tmp;
  const std::string path = tmp.Sub("config") + kHistoryFileName;
  WriteFile(path, "");
  // Sparse: the gigabyte takes no room.
  std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
  {
    std::string lines = "\n";
    for (const char* place : {"/a/", "/b/", "/c/"}) lines += HistoryLine(Entry(place)) + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(fd);
  }
  const HistoryLocation where{path, ""};
  const auto places = [&] {
    std::string said;
    for (const HistoryEntry& e : ReadHistory(FileSystem::Default(), where)) said += e.place;
    return said;
  };
  EXPECT_EQ(places(), "/a//b//c/");
  ASSERT_TRUE(AppendToHistory(FileSystem::Default(), where, Entry("/d/")).written);
  EXPECT_LT(std::filesystem::file_size(path), 4096u);
  EXPECT_EQ(places(), "/a//b//c//d/");
}

}  // namespace
}  // namespace mero
