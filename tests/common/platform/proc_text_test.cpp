/*
 * Feeds sample text in the form of Linux's /proc/locks and fdinfo to the two parsers, so no real
 * lock or open file is needed. Text that does not fit must give an empty result, not a guess.
 */
#include "common/platform/proc_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mero {
namespace {

TEST(ProcText, LocksAreReadAsLinuxListsThem) {
  // The device numbers are hexadecimal and the inode decimal: fd:01:99 is major 0xfd, minor 1,
  // inode 99. A process of -1 becomes 0, and the arrow of a waiting lock moves the later fields
  // along by one.
  const struct {
    const char* label;
    const char* line;
    std::optional<ProcLock> lock;
  } rows[] = {
      {"a record lock for writing", "1: POSIX  ADVISORY  WRITE 4242 08:01:1234567 0 EOF",
       ProcLock{4242, 8, 1, 1234567, true}},
      {"a whole-file lock for reading", "2: FLOCK  ADVISORY  READ  77 fd:01:99 0 EOF",
       ProcLock{77, 0xfd, 1, 99, false}},
      {"a lock of an open file names no process", "3: OFDLCK ADVISORY  WRITE -1 103:02:55 0 100",
       ProcLock{0, 0x103, 2, 55, true}},
      {"a lock waited for", "4: -> POSIX  ADVISORY  WRITE 900 08:01:12 0 EOF",
       ProcLock{900, 8, 1, 12, true}},
      {"a lease", "5: LEASE  ACTIVE    READ  31 00:2a:8 0 EOF", ProcLock{31, 0, 0x2a, 8, false}},
      {"cut short", "6: POSIX  ADVISORY  WRITE 4242", std::nullopt},
      {"a device without its inode", "7: POSIX  ADVISORY  WRITE 1 08:01 0 EOF", std::nullopt},
      {"no lock at all", "", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const auto lock = ParseProcLock(row.line);
    // Stops the test when just one side has a value, as the lines below read through both.
    ASSERT_EQ(lock.has_value(), row.lock.has_value());
    if (!lock) continue;
    EXPECT_EQ(lock->process, row.lock->process);
    EXPECT_EQ(lock->major, row.lock->major);
    EXPECT_EQ(lock->minor, row.lock->minor);
    EXPECT_EQ(lock->inode, row.lock->inode);
    EXPECT_EQ(lock->write, row.lock->write);
  }
}

TEST(ProcText, TheAccessModeComesFromTheFlags) {
  // The flags are octal and their lowest two bits hold the access mode: 0100000 gives 0, reading;
  // 02100001 gives 1, writing; 0100002 gives 2, both.
  const struct {
    const char* label;
    const char* fdinfo;
    std::optional<bool> writing;
  } rows[] = {
      {"read only", "pos:\t0\nflags:\t0100000\nmnt_id:\t29\nino:\t123\n", false},
      {"write only", "pos:\t0\nflags:\t02100001\nmnt_id:\t29\n", true},
      {"read and write", "pos:\t10\nflags:\t0100002\n", true},
      {"no flags", "pos:\t0\nmnt_id:\t29\n", std::nullopt},
      {"flags that are no number", "flags:\tx12\n", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(OpenForWriting(row.fdinfo), row.writing);
  }
}

}  // namespace
}  // namespace mero
