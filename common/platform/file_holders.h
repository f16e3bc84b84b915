#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mero {

// How long every file of a set must have been left alone before the set is read as one
// moment. A program updating a table and then its index leaves them, between the two
// writes, in a state it never meant to keep, and nothing in the files tells that the
// second write is still to come; only the quiet before the first read does.
inline constexpr std::chrono::milliseconds kQuietBeforeReading(100);

// How long until a file last changed at `changed` has been left alone for `quiet`, given
// the system's clock `now` and its tick (times since the epoch); nothing once it has.
// Never less than a tick, so that a later change shows in the file's times, and two
// seconds on a file system that keeps whole seconds only (a time without a fraction).
std::optional<std::chrono::nanoseconds> UntilQuiet(std::chrono::nanoseconds changed,
                                                   std::chrono::nanoseconds now,
                                                   std::chrono::nanoseconds tick,
                                                   std::chrono::nanoseconds quiet);

// Another program that has one of the watched files open or locked.
struct FileHolder {
  std::string path;          // the file, as it was asked for
  std::string program{};     // its name as the system gives it; "" when it does not
  std::int64_t process = 0;  // its process number; 0 when not known
  bool locked = false;       // found by a lock it holds rather than by an open file
};

// What a watch found: the programs that hold the files as its purpose forbids, and the
// files that differ from what they were when the watch began (also those that had not
// been quiet long enough when it began: see UntilQuiet).
struct HoldFindings {
  std::vector<FileHolder> holders;
  std::vector<std::string> changed;
  bool Clear() const { return holders.empty() && changed.empty(); }
};

enum class HoldPurpose {
  kRead,     // the run reads the files: another program that may write them counts
  kReplace,  // the run replaces the files: any other program that has them counts
};

// A watch over a set of files, from before a run's first read of them to after its last
// read or before its renames. On Windows the files stay opened, sharing reading only
// (to read) or nothing (to replace), so that no other program can start writing them;
// elsewhere, where no lock binds another program, their identities (device, file
// number, size, modification and change times) are kept to compare. Ends when destroyed.
class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // What the start found.
  virtual const HoldFindings& AtStart() const = 0;
  // Looks again: who holds the files now, and which of them changed since the start.
  virtual HoldFindings Again() = 0;
};

// Who else holds a set of files: the processes' open files and locks on Linux, the
// sharing of the files and the Restart Manager on Windows. A file that is not there is
// left out: the run itself reports it.
class FileHolders {
 public:
  virtual ~FileHolders() = default;
  // Begins watching `paths` (full paths) for `purpose`.
  virtual std::unique_ptr<FileWatch> Watch(const std::vector<std::string>& paths,
                                           HoldPurpose purpose) = 0;

  // The machine's.
  static FileHolders& Default();
  // Finds nobody and no change: for runs that need not look, as the tests of one
  // operation.
  static FileHolders& Nobody();
};

}  // namespace mero
