#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mero {

// The texts Linux gives of its processes under /proc, read without touching the system.

// One lock of /proc/locks: "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a lock
// waited for ("1: -> FLOCK ...") reads the same.
struct ProcLock {
  std::int64_t process = 0;  // 0 when the lock names none (-1 for a lock of an open file)
  unsigned major = 0;        // the device, as the line gives it in hexadecimal
  unsigned minor = 0;
  std::uint64_t inode = 0;
  bool write = false;  // a lock for writing, which no reader takes
};
std::optional<ProcLock> ParseProcLock(std::string_view line);

// Whether the file of /proc/PID/fdinfo/FD (its text) is open for writing: its "flags:"
// field, in octal, holds the access mode in its lowest two bits. Nothing when the text
// has no such field.
std::optional<bool> OpenForWriting(std::string_view fdinfo);

}  // namespace mero
