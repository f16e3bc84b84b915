#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/platform/file_system.h"

namespace mero::test {

// One change a run made to its files, in the terms a power cut keeps or loses: names in
// a folder (made, removed, moved, put on the medium by a folder flush) and the bytes of
// a file (written, put on the medium by its flush). A file is known by a number that
// stays with it across renames, as an inode does.
struct FileEvent {
  enum class Kind { kLink, kUnlink, kRename, kWrite, kSync, kSyncDir };

  Kind kind;
  std::string folder;  // the folder's key: every kind but kWrite and kSync
  std::string name;    // kLink, kUnlink; kRename: the name moved from
  std::string to;      // kRename
  int file = -1;       // kLink (the new file), kWrite, kSync
  std::int64_t offset = 0;
  std::string bytes;  // kWrite
};

// The files of the watched folders when the recording started, and every change since.
struct Recording {
  // Folder key to name to file.
  std::map<std::string, std::map<std::string, int>> start;
  // The contents of each file as the recording started: empty for those made since.
  std::vector<std::string> start_contents;
  std::vector<FileEvent> events;
  // What went past the model: a change in a folder that is not watched, a file opened
  // that the model does not know. A recording with any is no ground for a verdict.
  std::vector<std::string> unmodelled;
};

// Wraps a file system and records every change the run makes in the watched folders.
// A folder is watched under a key; `folder_of` names the key of the folder a path lies in
// (ending in a separator) at the moment of the call, "" for none, so that one drive's
// folder can stand for whichever medium is in it.
class RecordingFileSystem : public ForwardingFileSystem {
 public:
  RecordingFileSystem(std::function<std::string(const std::string& dir)> folder_of,
                      FileSystem& real = FileSystem::Default());

  // Takes the files of `dir` as those of folder `key` at the start.
  void Watch(const std::string& key, const std::string& dir);
  const Recording& recording() const { return recording_; }
  // Each watched folder's files as the model has them now: name to contents.
  std::map<std::string, std::map<std::string, std::string>> ModelNow() const;

  int Open(const std::string& path, Access access, FilePtr& out) override;
  int Create(const std::string& path, FilePtr& out) override;
  int ClearWorkingName(const std::string& path) override;
  bool Delete(const std::string& path) override;
  // Folders made or removed are beyond the model, which knows the files of its folders.
  int CreateDir(const std::string& path) override;
  bool RemoveDir(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void SyncDir(const std::string& dir) override;

 private:
  friend class RecordingFile;
  struct Place {
    std::string folder;
    std::string name;
  };
  Place PlaceOf(const std::string& path);
  // The file at `place` in the model, -1 for none.
  int FileAt(const Place& place) const;
  // Records the removal of the model's file at `place` if the real one is gone.
  void NoteIfRemoved(const Place& place, const std::string& path);
  void Add(FileEvent event);
  void Written(int file, std::int64_t offset, const char* bytes, std::size_t n);

  std::function<std::string(const std::string&)> folder_of_;
  FileSystem& real_;
  Recording recording_;
  // The model as the run sees it: names and contents.
  std::map<std::string, std::map<std::string, int>> names_;
  std::vector<std::string> contents_;
  std::map<std::string, int> unnamed_;  // stands for no folder in events without one
};

}  // namespace mero::test
