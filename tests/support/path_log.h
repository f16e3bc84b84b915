/*
 * Logs the paths a run hands to its file system without changing any result. Each call sends its
 * path through Seen(), which appends it to paths_ and hands it back, so the same expression can
 * log and forward. Outside() then compares the log with the folders a test allows. Opened files
 * are passed out unwrapped, so reads and writes on them leave no entry.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/platform/file_system.h"

namespace mero::test {

// Passes every call on and keeps each path it is given, so that a test can see where a
// run looked.
class PathLog final : public FileSystem {
 public:
  explicit PathLog(FileSystem& real) : real_(real) {}

  int Open(const std::string& path, Access access, FilePtr& out) override {
    return real_.Open(Seen(path), access, out);
  }
  int Create(const std::string& path, FilePtr& out) override {
    return real_.Create(Seen(path), out);
  }
  int ClearWorkingName(const std::string& path) override {
    return real_.ClearWorkingName(Seen(path));
  }
  int Examine(const std::string& path) override { return real_.Examine(Seen(path)); }
  std::optional<std::int64_t> ModifiedTime(const std::string& path) override {
    return real_.ModifiedTime(Seen(path));
  }
  bool FileExists(const std::string& path) override { return real_.FileExists(Seen(path)); }
  bool DirExists(const std::string& path) override { return real_.DirExists(Seen(path)); }
  bool Delete(const std::string& path) override { return real_.Delete(Seen(path)); }
  std::optional<FoundFile> Find(const std::string& dir, const std::string& name) override {
    // Logged as one joined path, since the folder alone would not show which file was looked for.
    Seen(dir + name);
    return real_.Find(dir, name);
  }
  int CopyAccess(const std::string& from, const std::string& to) override {
    Seen(from);
    return real_.CopyAccess(from, Seen(to));
  }
  std::vector<std::string> ListFiles(const std::string& dir) override {
    return real_.ListFiles(Seen(dir));
  }
  std::vector<std::string> ListFolders(const std::string& dir) override {
    return real_.ListFolders(Seen(dir));
  }
  bool HoldsAnything(const std::string& dir) override { return real_.HoldsAnything(Seen(dir)); }
  int CreateDir(const std::string& path) override { return real_.CreateDir(Seen(path)); }
  bool RemoveDir(const std::string& path) override { return real_.RemoveDir(Seen(path)); }
  std::int64_t FreeSpace(const std::string& dir) override { return real_.FreeSpace(Seen(dir)); }
  void Rename(const std::string& from, const std::string& to) override {
    Seen(from);
    real_.Rename(from, Seen(to));
  }
  void SyncDir(const std::string& dir) override { real_.SyncDir(Seen(dir)); }

  // The paths outside the given folders, or that climb out of them.
  std::vector<std::string> Outside(const std::vector<std::string>& folders) const;

 private:
  // Appends before the real call runs, so paths of failing calls are kept too, in call order and
  // with repeats. It returns the caller's own string, not the stored copy, whose address would not
  // last when paths_ grows.
  const std::string& Seen(const std::string& path) {
    paths_.push_back(path);
    return path;
  }

  FileSystem& real_;
  std::vector<std::string> paths_;
};

}  // namespace mero::test
