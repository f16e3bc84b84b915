#pragma once

#include <map>
#include <memory>
#include <string>

#include "common/platform/run_lock.h"

namespace mero::test {

// A fresh folder under the system's temporary folder, removed with all it holds.
class TempDir {
 public:
  TempDir();
  // Under `base` instead, where it exists (a memory file system, say, for runs that flush
  // often); else under the system's temporary folder.
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending in a separator, as the operations take it.
  const std::string& path() const { return path_; }
  // A subfolder, created if missing, ending in a separator.
  std::string Sub(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Bytes with no short period, so a piece copied from the wrong offset never matches.
std::string PatternBytes(std::size_t size, unsigned seed = 0);
// Every file of a folder (not recursive): name to contents.
std::map<std::string, std::string> Snapshot(const std::string& dir);
// Every file and folder below `dir` (ending in a separator), by its path there, a folder
// as "<folder>", so that nothing in a sub-folder escapes a comparison.
std::map<std::string, std::string> FolderTree(const std::string& dir);
// Makes `to` hold exactly the files of `from` (neither recursive).
void CopyFolder(const std::string& from, const std::string& to);
// `text` with "@prog" and "@dest" replaced by the two folders, "@sep" by the separator
// of paths, and "@bare" by `dest` without its final separator.
std::string Expand(std::string text, const std::string& prog, const std::string& dest);

// Holds `dir` as a run of another process would, for as long as it lives: a run of this
// process takes a folder it holds already again, so a RunLock here would not do.
class FolderHeldElsewhere {
 public:
  explicit FolderHeldElsewhere(const std::string& dir);
  ~FolderHeldElsewhere();
  FolderHeldElsewhere(const FolderHeldElsewhere&) = delete;
  FolderHeldElsewhere& operator=(const FolderHeldElsewhere&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  std::unique_ptr<RunLock> lock_;
  bool held_ = false;
};

}  // namespace mero::test
