#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/io_error.h"

namespace mero {

enum class Access { Read, ReadWrite };

// An open file. Reads, writes, end-of-file tests, size queries, flushes and closes
// raise IoError. The destructor closes a file still open and ignores a failure
// there; call Close() where the result matters.
class File {
 public:
  virtual ~File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  virtual const std::string& path() const = 0;
  // Reads up to n bytes; fewer only at the end of the file, 0 there.
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  // Writes n bytes, looping over short writes. Returns fewer than n only when the
  // medium is full (no space); any other failure raises.
  virtual std::size_t Write(const void* buffer, std::size_t n) = 0;
  // True when the read position is at or past the current end of the file.
  virtual bool Eof() = 0;
  virtual std::int64_t Size() = 0;
  // Puts the written bytes on the medium, so that a later power loss keeps them.
  virtual void Sync() = 0;
  // Best effort: asks the system to start putting the written bytes on the medium and
  // returns at once, so that the next file is written meanwhile. Sync still waits.
  virtual void StartSync() = 0;
  // Best effort: tells the system that the bytes read will not be read again, so the
  // memory holding them can take the next writes instead of fresh memory.
  virtual void DoneReading() = 0;
  // Best effort: asks the system to drop its cached pages of this file, so that the
  // next reads come from the medium. Rewinds the read position to the start.
  virtual void DropCacheAndRewind() = 0;
  // Moves the read and write position to `offset` bytes from the start.
  virtual void Seek(std::int64_t offset) = 0;
  virtual void Close() = 0;

 protected:
  File() = default;
};

using FilePtr = std::unique_ptr<File>;

// True for the codes with which a working file's name is refused because something other
// than a plain file stands there; such a refusal names the working file itself.
inline bool TakenByNoFile(int code) {
  return code == ELOOP || code == EISDIR || code == EINVAL || code == EEXIST;
}

struct FoundFile {
  std::string name;  // as the folder stores it
  std::int64_t size;
};

// The file services of both programs. One instance per platform, chosen at build time;
// tests wrap it to inject faults.
//
// Three kinds of operation: tested ones return 0 or the system's error code, raising
// ones throw IoError, silent ones return a bool.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The platform's file system.
  static FileSystem& Default();

  // Tested. Opens an existing file, following a link as the folder shows it.
  virtual int Open(const std::string& path, Access access, FilePtr& out) = 0;
  // Tested. Creates a working file for reading and writing, new and never through a
  // link: a file left at `path` is removed first (see ClearWorkingName), and a name
  // taken in the meantime is refused as that function refuses it.
  virtual int Create(const std::string& path, FilePtr& out) = 0;
  // Tested. Makes `path` free for a working file: removes a plain file left there and
  // refuses what is not one, writing nothing: ELOOP for a link (a reparse point on
  // Windows), EISDIR for a folder, EINVAL for anything else; a file that may not be
  // written gives the code opening it for writing would.
  virtual int ClearWorkingName(const std::string& path) = 0;
  // Silent. What stands at `path`, a link not followed: 0 for a plain file, ENOENT for
  // nothing, else the code ClearWorkingName would refuse it with.
  virtual int Examine(const std::string& path) = 0;

  // Silent. When the file at `path` was last written, in nanoseconds of the system's
  // clock, comparable between files of one folder; nothing when it cannot be found out.
  virtual std::optional<std::int64_t> ModifiedTime(const std::string& path) {
    static_cast<void>(path);
    return std::nullopt;
  }

  // Silent. True for an existing file; a folder does not count.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirExists(const std::string& path) = 0;
  virtual bool Delete(const std::string& path) = 0;

  // File search: the entry of folder `dir` (ending in a separator) named `name`, as
  // the folder stores it. On a file system that tells case apart, a name that exists
  // only in another case is found too. Only files are found, never folders.
  virtual std::optional<FoundFile> Find(const std::string& dir, const std::string& name) = 0;

  // Tested. Gives the file `to` the permission bits and owner of the file `from` (its
  // attributes on Windows), without following a link at `to`. The owner is kept where
  // the system lets this process give the file away; elsewhere the group, if it may.
  virtual int CopyAccess(const std::string& from, const std::string& to) = 0;
  // The names of the plain files of folder `dir` (ending in a separator), links and
  // folders left out; empty when the folder cannot be read.
  virtual std::vector<std::string> ListFiles(const std::string& dir) = 0;

  // The names of the sub-folders of folder `dir` (ending in a separator), links to
  // folders left out; empty when the folder cannot be read.
  virtual std::vector<std::string> ListFolders(const std::string& dir) = 0;
  // Silent. Whether folder `dir` (ending in a separator) holds anything at all: a file,
  // a folder, a link or any other entry; true also when it cannot be read.
  virtual bool HoldsAnything(const std::string& dir) = 0;
  // Tested. Makes the folder `path` (no separator at its end), in an existing folder;
  // EEXIST when anything stands at that name.
  virtual int CreateDir(const std::string& path) = 0;
  // Silent. Removes the empty folder `path` (no separator at its end), never a link.
  virtual bool RemoveDir(const std::string& path) = 0;
  // Silent. The bytes an ordinary user may still write in folder `dir` (ending in a
  // separator); -1 when that cannot be found out.
  virtual std::int64_t FreeSpace(const std::string& dir) = 0;
  // Raising. Puts `from` in place of `to` in one step, replacing `to` if it exists and
  // is a file; a folder is moved only to a name that is free.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Raising. Puts the folder's entries (renames, creations) on the medium.
  virtual void SyncDir(const std::string& dir) = 0;
  // Raising. Puts the files at `paths`, written and closed, on the medium, as a Sync of
  // each would; a platform may flush their whole file system at once instead.
  virtual void SyncFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      FilePtr file;
      if (const int code = Open(path, Access::ReadWrite, file)) throw IoError(path, code);
      file->Sync();
      file->Close();
    }
  }
};

// Passes every call on to the file system it wraps: the base of wrappers that change a
// few calls (inject faults, record, refuse), so each names only those.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& real) : real_(real) {}

  int Open(const std::string& path, Access access, FilePtr& out) override {
    return real_.Open(path, access, out);
  }
  int Create(const std::string& path, FilePtr& out) override { return real_.Create(path, out); }
  int ClearWorkingName(const std::string& path) override { return real_.ClearWorkingName(path); }
  int Examine(const std::string& path) override { return real_.Examine(path); }
  std::optional<std::int64_t> ModifiedTime(const std::string& path) override {
    return real_.ModifiedTime(path);
  }
  bool FileExists(const std::string& path) override { return real_.FileExists(path); }
  bool DirExists(const std::string& path) override { return real_.DirExists(path); }
  bool Delete(const std::string& path) override { return real_.Delete(path); }
  std::optional<FoundFile> Find(const std::string& dir, const std::string& name) override {
    return real_.Find(dir, name);
  }
  int CopyAccess(const std::string& from, const std::string& to) override {
    return real_.CopyAccess(from, to);
  }
  std::vector<std::string> ListFiles(const std::string& dir) override {
    return real_.ListFiles(dir);
  }
  std::vector<std::string> ListFolders(const std::string& dir) override {
    return real_.ListFolders(dir);
  }
  bool HoldsAnything(const std::string& dir) override { return real_.HoldsAnything(dir); }
  int CreateDir(const std::string& path) override { return real_.CreateDir(path); }
  bool RemoveDir(const std::string& path) override { return real_.RemoveDir(path); }
  std::int64_t FreeSpace(const std::string& dir) override { return real_.FreeSpace(dir); }
  void Rename(const std::string& from, const std::string& to) override { real_.Rename(from, to); }
  void SyncDir(const std::string& dir) override { real_.SyncDir(dir); }
  // SyncFiles stays the base's: it flushes each file through this wrapper's own calls,
  // so what a wrapper changes applies there too.

 protected:
  FileSystem& real() { return real_; }

 private:
  FileSystem& real_;
};

}  // namespace mero
