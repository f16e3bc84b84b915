#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/platform/file_system.h"

namespace mero::test {

enum class Op {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kEof,
  kSize,
  kSync,
  kClose,
  kRename,
  kSyncDir,
  kDelete,
  kReadBack,  // DropCacheAndRewind: the next reads come from the medium
  kClearWorkingName,
  kCopyAccess,
  kListFiles,  // fails as a folder that cannot be read: no names
  kListFolders,
  kCreateDir,
  kRemoveDir,
};

// Thrown instead of an error to stand for a kill: no code of the program catches it, so
// nothing is undone or cleaned up, as after a SIGKILL.
struct Killed {};

// Wraps a file system and fails chosen calls. Calls are counted per operation among
// those whose path contains a given part ("" matches all; "/" matches either
// separator), from 1. Also counts the
// files open at any moment, so tests can check that none is left open.
class FaultyFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& real = FileSystem::Default())
      : ForwardingFileSystem(real), real_(real) {}

  // The nth matching call of `op` fails with `code`: tested operations return it,
  // raising ones raise IoError, Delete returns false. A Write failing with ENOSPC
  // writes nothing and returns 0, as a full medium does.
  void FailNth(Op op, int nth, int code, std::string path_part = "");
  // From the nth matching call of `op` on, every call of every operation fails with
  // `code`, as on a medium that went away.
  void FailFrom(Op op, int nth, int code, std::string path_part = "");
  // The nth matching call of `op` never happens: Killed is thrown instead.
  void KillAtNth(Op op, int nth, std::string path_part = "");
  // The nth matching write puts only half of its bytes, as a medium that fills does.
  void ShortWriteNth(int nth, std::string path_part = "");
  // Matching writes take only `bytes` more in all, then report no space; removing a
  // matching file gives its bytes back, and FreeSpace of a matching folder says what is left.
  void NoSpaceAfter(std::int64_t bytes, std::string path_part = "");
  // After DropCacheAndRewind, reads of matching files return their first byte changed,
  // as a medium that lost what it was given does.
  void CorruptReadBack(std::string path_part);
  // After the nth matching DropCacheAndRewind, the next read returns its first byte changed.
  void CorruptNthReadBack(int nth, std::string path_part = "");

  int Calls(Op op) const;
  int OpenFiles() const { return static_cast<int>(open_.size()); }
  std::vector<std::string> OpenPaths() const;

  int Open(const std::string& path, Access access, FilePtr& out) override;
  int Create(const std::string& path, FilePtr& out) override;
  int ClearWorkingName(const std::string& path) override;
  bool Delete(const std::string& path) override;
  int CopyAccess(const std::string& from, const std::string& to) override;
  std::vector<std::string> ListFiles(const std::string& dir) override;
  std::vector<std::string> ListFolders(const std::string& dir) override;
  int CreateDir(const std::string& path) override;
  bool RemoveDir(const std::string& path) override;
  std::int64_t FreeSpace(const std::string& dir) override;
  void Rename(const std::string& from, const std::string& to) override;
  void SyncDir(const std::string& dir) override;

 private:
  friend class FaultyFile;
  struct Rule {
    Op op;
    int nth;
    int code;
    std::string path_part;
    bool short_write = false;
    bool kill = false;
    bool from_here = false;
    int seen = 0;
  };
  // The rule that fires on this call, if any; counts the call.
  const Rule* Hit(Op op, const std::string& path);
  int Wrap(int code, FilePtr& out);

  FileSystem& real_;
  std::vector<Rule> rules_;
  std::optional<Rule> failing_all_;  // once a FailFrom rule fired
  std::map<Op, int> calls_;
  std::multiset<std::string> open_;
  std::int64_t space_left_ = -1;
  std::string space_part_;
  std::vector<std::string> corrupt_parts_;
};

}  // namespace mero::test
