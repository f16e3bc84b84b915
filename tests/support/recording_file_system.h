#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/platform/file_system.h"

namespace mero::test {

// What a name in a folder stands for: a file or a folder, each known by a number that
// stays with it across renames, as an inode does.
struct Node {
  int id = -1;
  bool folder = false;
};

// One folder's names.
using Names = std::map<std::string, Node>;

// One change a run made to its files, in the terms a power cut keeps or loses: names in
// a folder (a file or a folder made, removed, moved within the folder or into another,
// put on the medium by a folder flush) and the bytes of a file (written, put on the
// medium by its flush).
struct FileEvent {
  enum class Kind { kLink, kUnlink, kRename, kMakeDir, kRemoveDir, kWrite, kSync, kSyncDir };

  Kind kind;
  int folder = -1;     // the folder changed or flushed: every kind but kWrite and kSync
  std::string name;    // kLink, kUnlink, kMakeDir, kRemoveDir; kRename: the name moved from
  int to_folder = -1;  // kRename: the folder moved into, `folder` itself for a move within it
  std::string to;      // kRename
  int file = -1;       // kLink (the new file), kMakeDir (the new folder), kWrite, kSync
  std::int64_t offset = 0;
  std::string bytes;  // kWrite
  // The keys of `folder` and `to_folder` at the time, to describe the change.
  std::string where;
  std::string to_where;
};

// The files and folders of the watched folders when the recording started, and every
// change since.
struct Recording {
  // Each watched folder's key and its folder.
  std::map<std::string, int> roots;
  // The names of each folder as the recording started: empty for those made since.
  std::vector<Names> start;
  // The key each folder had when it was first seen, which orders them alike in every run.
  std::vector<std::string> folder_keys;
  // The contents of each file as the recording started: empty for those made since.
  std::vector<std::string> start_contents;
  std::vector<FileEvent> events;
  // What went past the model: a change in a folder that is not watched, a file opened
  // that the model does not know. A recording with any is no ground for a verdict.
  std::vector<std::string> unmodelled;
};

// Folder key to name to file: every folder the roots reach, each keyed by its root's key
// and the names of the folders on the way ("kopia/Poprzednie/2026-12-16_1530"), empty
// ones too. Only the files of each are listed; its sub-folders have keys of their own.
std::map<std::string, std::map<std::string, int>> TreeOf(const std::map<std::string, int>& roots,
                                                         const std::vector<Names>& folders);

// The files of `dir` and of every folder below it, keyed as TreeOf keys them under `key`:
// name to contents.
std::map<std::string, std::map<std::string, std::string>> SnapshotTree(const std::string& key,
                                                                       const std::string& dir);

// Wraps a file system and records every change the run makes in the watched folders
// and the folders below them. A folder is watched under a key; `folder_of` names the key
// of the watched folder a path is (ending in a separator) at the moment of the call, ""
// for none, so that one drive's folder can stand for whichever medium is in it; the
// folders below a watched one are found by their names in the model.
class RecordingFileSystem : public ForwardingFileSystem {
 public:
  RecordingFileSystem(std::function<std::string(const std::string& dir)> folder_of,
                      FileSystem& real = FileSystem::Default());

  // Takes the files and folders of `dir` as those of folder `key` at the start.
  void Watch(const std::string& key, const std::string& dir);
  const Recording& recording() const { return recording_; }
  // Each folder's files as the model has them now, keyed as TreeOf keys them: name to
  // contents.
  std::map<std::string, std::map<std::string, std::string>> ModelNow() const;

  int Open(const std::string& path, Access access, FilePtr& out) override;
  int Create(const std::string& path, FilePtr& out) override;
  int ClearWorkingName(const std::string& path) override;
  bool Delete(const std::string& path) override;
  int CreateDir(const std::string& path) override;
  bool RemoveDir(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void SyncDir(const std::string& dir) override;

 private:
  friend class RecordingFile;
  struct Place {
    int folder = -1;  // -1: not in a watched folder
    std::string name;
  };
  // The model's folder at `dir` (ending in a separator), -1 for one not watched.
  int FolderAt(const std::string& dir);
  Place PlaceOf(const std::string& path);
  // The model's file at `place`, -1 for none.
  int FileAt(const Place& place) const;
  // The key of folder `folder` in the model now, "" for one no longer reached.
  std::string KeyOf(int folder) const;
  int NewFolder(const std::string& key);
  void Fill(int folder, const std::string& key, const std::string& dir);
  // Records the removal of the model's file at `place` if the real one is gone.
  void NoteIfRemoved(const Place& place, const std::string& path);
  void Add(FileEvent event);
  void Written(int file, std::int64_t offset, const char* bytes, std::size_t n);

  std::function<std::string(const std::string&)> folder_of_;
  FileSystem& real_;
  Recording recording_;
  // The model as the run sees it: roots, names and contents.
  std::map<std::string, int> roots_;
  std::vector<Names> folders_;
  std::vector<std::string> contents_;
};

}  // namespace mero::test
