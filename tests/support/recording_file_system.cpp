/*
 * Keeps a model of the watched folders beside the real ones and records each modelled change as an
 * event, so that a test can rebuild states from the starting tree and the events. Calls go to the
 * real file system, and Add() then applies the outcome to folders_ and contents_ and appends it to
 * the recording. Folders and files are known by ids that index those vectors; names only point at
 * ids. Changes that the model cannot place are listed in recording_.unmodelled instead. Watch()
 * must come before the run.
 */
#include "tests/support/recording_file_system.h"

#include <cerrno>
#include <filesystem>

#include "common/platform/utf8_path.h"
#include "tests/support/temp_dir.h"

namespace mero::test {
namespace {

FileEvent NameEvent(FileEvent::Kind kind, int folder, std::string name = "") {
  FileEvent event{};
  event.kind = kind;
  event.folder = folder;
  event.name = std::move(name);
  return event;
}

std::string Below(const std::string& key, const std::string& name) {
  return key + "/" + name;
}

// Adds the folder with id `folder` under `key`, then its sub-folders under "key/name". The map
// ends up flat, from folder key to file names and their ids.
void AddTree(const std::string& key, int folder, const std::vector<Names>& folders,
             std::map<std::string, std::map<std::string, int>>& into, int depth) {
  // Made before anything is found in it, so an empty folder shows up as well. The reference
  // survives the recursion, since std::map does not move its elements.
  auto& files = into[key];
  // A folder moved into itself cannot be; the bound only keeps a broken model finite.
  if (depth > 64) return;
  for (const auto& [name, node] : folders.at(static_cast<std::size_t>(folder))) {
    if (node.folder) {
      AddTree(Below(key, name), node.id, folders, into, depth + 1);
    } else {
      files[name] = node.id;
    }
  }
}

// The sub-folders of `dir`, links left out, as ListFolders finds them.
std::vector<std::string> SubFolders(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PathFromUtf8(dir))) {
    if (entry.is_directory() && !entry.is_symlink()) {
      names.push_back(Utf8FromPath(entry.path().filename()));
    }
  }
  return names;
}

FileEvent DataEvent(FileEvent::Kind kind, int file, std::int64_t offset = 0,
                    std::string bytes = "") {
  FileEvent event{};
  event.kind = kind;
  event.file = file;
  event.offset = offset;
  event.bytes = std::move(bytes);
  return event;
}

}  // namespace

// Passes every call on and tells the file system what was written where, and flushed.
class RecordingFile final : public File {
 public:
  RecordingFile(RecordingFileSystem& fs, FilePtr real, int file)
      : fs_(fs), real_(std::move(real)), file_(file) {}

  const std::string& path() const override { return real_->path(); }

  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t got = real_->Read(buffer, n);
    position_ += static_cast<std::int64_t>(got);
    return got;
  }

  std::size_t Write(const void* buffer, std::size_t n) override {
    const std::size_t put = real_->Write(buffer, n);
    // Reports the bytes that were really put, at the position before they were written, so a short
    // write is recorded as short.
    fs_.Written(file_, position_, static_cast<const char*>(buffer), put);
    position_ += static_cast<std::int64_t>(put);
    return put;
  }

  bool Eof() override { return real_->Eof(); }
  std::int64_t Size() override { return real_->Size(); }
  void Sync() override {
    real_->Sync();
    // Added after the real flush, so one that throws leaves no event.
    if (file_ >= 0) fs_.Add(DataEvent(FileEvent::Kind::kSync, file_));
  }
  void StartSync() override { real_->StartSync(); }
  void DoneReading() override { real_->DoneReading(); }
  // Not counted as a flush, although one platform flushes here: the programs flush
  // explicitly what must last.
  void DropCacheAndRewind() override {
    real_->DropCacheAndRewind();
    position_ = 0;
  }
  void Seek(std::int64_t offset) override {
    real_->Seek(offset);
    position_ = offset;
  }
  void Close() override { real_->Close(); }

 private:
  RecordingFileSystem& fs_;
  FilePtr real_;
  int file_;
  std::int64_t position_ = 0;
};

std::map<std::string, std::map<std::string, int>> TreeOf(const std::map<std::string, int>& roots,
                                                         const std::vector<Names>& folders) {
  std::map<std::string, std::map<std::string, int>> tree;
  for (const auto& [key, folder] : roots) AddTree(key, folder, folders, tree, 0);
  return tree;
}

// Gives the real tree in the same shape as ModelNow(), so the two can be compared. `dir` must end
// in a separator, because names are appended to it directly.
std::map<std::string, std::map<std::string, std::string>> SnapshotTree(const std::string& key,
                                                                       const std::string& dir) {
  std::map<std::string, std::map<std::string, std::string>> tree;
  tree[key] = Snapshot(dir);
  for (const std::string& name : SubFolders(dir)) {
    tree.merge(SnapshotTree(Below(key, name), dir + name + "/"));
  }
  return tree;
}

RecordingFileSystem::RecordingFileSystem(std::function<std::string(const std::string&)> folder_of,
                                         FileSystem& real)
    : ForwardingFileSystem(real), folder_of_(std::move(folder_of)), real_(real) {}

// Grows folders_, start and folder_keys together, so one id is valid in all three. A folder made
// during the run is thus present in start, but empty.
int RecordingFileSystem::NewFolder(const std::string& key) {
  folders_.emplace_back();
  recording_.start.emplace_back();
  recording_.folder_keys.push_back(key);
  return static_cast<int>(folders_.size()) - 1;
}

void RecordingFileSystem::Fill(int folder, const std::string& key, const std::string& dir) {
  for (const auto& [name, bytes] : Snapshot(dir)) {
    const int file = static_cast<int>(contents_.size());
    contents_.push_back(bytes);
    folders_[static_cast<std::size_t>(folder)][name] = {file, false};
  }
  for (const std::string& name : SubFolders(dir)) {
    const int sub = NewFolder(Below(key, name));
    // Indexed afresh each time, because NewFolder() and the recursion can grow folders_ and would
    // leave a kept reference dangling.
    folders_[static_cast<std::size_t>(folder)][name] = {sub, true};
    Fill(sub, Below(key, name), dir + name + "/");
  }
}

// Call it for each folder before any change is recorded: the start state is replaced by the model
// as it is now, and earlier events would then be applied to it twice.
void RecordingFileSystem::Watch(const std::string& key, const std::string& dir) {
  const int folder = NewFolder(key);
  roots_[key] = folder;
  Fill(folder, key, dir);
  recording_.roots = roots_;
  recording_.start = folders_;
  recording_.start_contents = contents_;
}

std::map<std::string, std::map<std::string, std::string>> RecordingFileSystem::ModelNow() const {
  std::map<std::string, std::map<std::string, std::string>> now;
  for (const auto& [key, names] : TreeOf(roots_, folders_)) {
    auto& files = now[key];
    for (const auto& [name, file] : names) files[name] = contents_[static_cast<std::size_t>(file)];
  }
  return now;
}

// Returns the id of the folder, or -1 if the model does not know it. `dir` must end in a
// separator. A key that folder_of_ names but nobody watched becomes a new, empty root.
int RecordingFileSystem::FolderAt(const std::string& dir) {
  if (const std::string key = folder_of_(dir); !key.empty()) {
    if (const auto it = roots_.find(key); it != roots_.end()) return it->second;
    const int folder = NewFolder(key);
    roots_[key] = folder;
    recording_.roots[key] = folder;
    return folder;
  }
  // A folder below a watched one, by its name in its parent's as the model has it now.
  if (dir.size() < 2) return -1;
  // The search starts before the closing separator. For "/b/gen/x/" it finds index 6, giving the
  // parent "/b/gen/" and the name "x".
  const std::size_t cut = dir.find_last_of("/\\", dir.size() - 2);
  if (cut == std::string::npos) return -1;
  const int parent = FolderAt(dir.substr(0, cut + 1));
  if (parent < 0) return -1;
  const Names& names = folders_[static_cast<std::size_t>(parent)];
  const auto it = names.find(dir.substr(cut + 1, dir.size() - cut - 2));
  return it != names.end() && it->second.folder ? it->second.id : -1;
}

RecordingFileSystem::Place RecordingFileSystem::PlaceOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\") + 1;  // npos + 1 is 0: no folder
  return {FolderAt(path.substr(0, cut)), path.substr(cut)};
}

int RecordingFileSystem::FileAt(const Place& place) const {
  if (place.folder < 0) return -1;
  const Names& names = folders_[static_cast<std::size_t>(place.folder)];
  const auto it = names.find(place.name);
  return it == names.end() || it->second.folder ? -1 : it->second.id;
}

// Searches down from the roots on each call instead of using folder_keys, whose entries stay as
// they were at creation, so a folder that was moved is reported where it is now. Gives "" if no
// root leads to it.
std::string RecordingFileSystem::KeyOf(int folder) const {
  const std::function<std::string(int, const std::string&, int)> find =
      [&](int at, const std::string& key, int depth) -> std::string {
    if (at == folder) return key;
    if (depth > 64) return "";
    for (const auto& [name, node] : folders_[static_cast<std::size_t>(at)]) {
      if (!node.folder) continue;
      if (std::string found = find(node.id, Below(key, name), depth + 1); !found.empty()) {
        return found;
      }
    }
    return "";
  };
  for (const auto& [key, root] : roots_) {
    if (std::string found = find(root, key, 0); !found.empty()) return found;
  }
  return "";
}

void RecordingFileSystem::Add(FileEvent event) {
  using Kind = FileEvent::Kind;
  const bool names_change = event.kind != Kind::kWrite && event.kind != Kind::kSync;
  // A move needs both ends inside the model; with one end outside, it is only listed as unmodelled
  // and the model stays as it was.
  if (names_change && (event.folder < 0 || (event.kind == Kind::kRename && event.to_folder < 0))) {
    recording_.unmodelled.push_back("a change outside the watched folders: " + event.name);
    return;
  }
  if (names_change) {
    // Worked out before the switch, so the keys describe the tree as it was before this change.
    event.where = KeyOf(event.folder);
    if (event.kind == Kind::kRename) event.to_where = KeyOf(event.to_folder);
  }
  const auto names = [&](int folder) -> Names& {
    return folders_[static_cast<std::size_t>(folder)];
  };
  switch (event.kind) {
    case Kind::kLink:
      // A file made at an old name gets a new id, so a handle still open on the previous file goes
      // on writing to its own contents. start_contents grows in step, to keep ids valid there too.
      event.file = static_cast<int>(contents_.size());
      contents_.emplace_back();
      recording_.start_contents.emplace_back();
      names(event.folder)[event.name] = {event.file, false};
      break;
    case Kind::kMakeDir:
      // For a new folder, `file` carries a folder id, an index into folders_ and not into
      // contents_.
      event.file = NewFolder(Below(event.where, event.name));
      names(event.folder)[event.name] = {event.file, true};
      break;
    case Kind::kUnlink:
    case Kind::kRemoveDir:
      names(event.folder).erase(event.name);
      break;
    case Kind::kRename: {
      // Copied before the erase, and erased before the insert, so a move onto the same name keeps
      // the entry. A moved folder keeps its id, and everything below it follows without events of
      // its own.
      const Node node = names(event.folder).at(event.name);
      names(event.folder).erase(event.name);
      names(event.to_folder)[event.to] = node;
      break;
    }
    case Kind::kWrite: {
      std::string& contents = contents_[static_cast<std::size_t>(event.file)];
      const auto end = static_cast<std::size_t>(event.offset) + event.bytes.size();
      // Fills a gap with zeros: 3 bytes written at offset 10 of a 4-byte file resize it to 13,
      // with bytes 4 to 9 zero.
      if (contents.size() < end) contents.resize(end, '\0');
      contents.replace(static_cast<std::size_t>(event.offset), event.bytes.size(), event.bytes);
      break;
    }
    case Kind::kSync:
    case Kind::kSyncDir:
      break;
  }
  recording_.events.push_back(std::move(event));
}

void RecordingFileSystem::Written(int file, std::int64_t offset, const char* bytes, std::size_t n) {
  if (n == 0) return;
  if (file < 0) {
    recording_.unmodelled.push_back("a write to a file the model does not know");
    return;
  }
  Add(DataEvent(FileEvent::Kind::kWrite, file, offset, std::string(bytes, n)));
}

// Asks the real file system whether the name is gone instead of relying on the result of the call,
// so a removal counts even when the operation as a whole failed.
void RecordingFileSystem::NoteIfRemoved(const Place& place, const std::string& path) {
  if (FileAt(place) >= 0 && real_.Examine(path) == ENOENT) {
    Add(NameEvent(FileEvent::Kind::kUnlink, place.folder, place.name));
  }
}

int RecordingFileSystem::Open(const std::string& path, Access access, FilePtr& out) {
  const int code = real_.Open(path, access, out);
  if (code != 0) return code;
  const Place place = PlaceOf(path);
  const int file = FileAt(place);
  // Reading what the model does not know changes nothing; writing it would.
  if (file < 0 && access == Access::ReadWrite) {
    recording_.unmodelled.push_back("opened for writing, unknown to the model: " + path);
  }
  out = std::make_unique<RecordingFile>(*this, std::move(out), file);
  return 0;
}

int RecordingFileSystem::Create(const std::string& path, FilePtr& out) {
  // Looked up once, before the creation. The place stays valid afterwards because it holds a
  // folder id and a name, not a file id.
  const Place place = PlaceOf(path);
  const int code = real_.Create(path, out);
  // A file left at the name is removed first, also when the creation then fails.
  NoteIfRemoved(place, path);
  if (code != 0) return code;
  // After a successful creation the path exists again, so NoteIfRemoved() saw nothing missing; the
  // old file's removal is recorded here, ahead of the new link.
  if (FileAt(place) >= 0) Add(NameEvent(FileEvent::Kind::kUnlink, place.folder, place.name));
  Add(NameEvent(FileEvent::Kind::kLink, place.folder, place.name));
  // FileAt() now finds the id that the kLink event has just assigned, or -1 outside the model,
  // where later writes are listed as unmodelled.
  out = std::make_unique<RecordingFile>(*this, std::move(out), FileAt(place));
  return 0;
}

int RecordingFileSystem::ClearWorkingName(const std::string& path) {
  const int code = real_.ClearWorkingName(path);
  NoteIfRemoved(PlaceOf(path), path);
  return code;
}

bool RecordingFileSystem::Delete(const std::string& path) {
  const bool removed = real_.Delete(path);
  NoteIfRemoved(PlaceOf(path), path);
  return removed;
}

int RecordingFileSystem::CreateDir(const std::string& path) {
  const int code = real_.CreateDir(path);
  if (code == 0) {
    const Place place = PlaceOf(path);
    Add(NameEvent(FileEvent::Kind::kMakeDir, place.folder, place.name));
  }
  return code;
}

bool RecordingFileSystem::RemoveDir(const std::string& path) {
  const bool removed = real_.RemoveDir(path);
  if (!removed) return false;
  const Place place = PlaceOf(path);
  const Names* names = nullptr;
  if (place.folder >= 0) {
    const Names& in = folders_[static_cast<std::size_t>(place.folder)];
    if (const auto it = in.find(place.name); it != in.end() && it->second.folder) {
      names = &folders_[static_cast<std::size_t>(it->second.id)];
    }
  }
  // The real folder is already gone, so the result is still true; only the disagreement with the
  // model is noted. An unknown parent is left to Add(), which lists it.
  if (place.folder >= 0 && (names == nullptr || !names->empty())) {
    recording_.unmodelled.push_back("a folder removed that the model does not hold empty: " + path);
    return true;
  }
  Add(NameEvent(FileEvent::Kind::kRemoveDir, place.folder, place.name));
  return true;
}

void RecordingFileSystem::Rename(const std::string& from, const std::string& to) {
  real_.Rename(from, to);
  const Place source = PlaceOf(from);
  const Place target = PlaceOf(to);
  // Add() looks the source up with at(), which would throw for a missing name, so that case is
  // caught here.
  if (source.folder >= 0 &&
      !folders_[static_cast<std::size_t>(source.folder)].contains(source.name)) {
    recording_.unmodelled.push_back("a move of a name the model does not know: " + from);
    return;
  }
  FileEvent event = NameEvent(FileEvent::Kind::kRename, source.folder, source.name);
  event.to_folder = target.folder;
  event.to = target.name;
  Add(std::move(event));
}

void RecordingFileSystem::SyncDir(const std::string& dir) {
  real_.SyncDir(dir);
  std::string with_separator = dir;
  // FolderAt() takes the last character for the separator, so one is added when the caller gave
  // none.
  if (!with_separator.empty() && with_separator.back() != '/' && with_separator.back() != '\\') {
    with_separator += '/';
  }
  // Flushing an unknown folder changes no names, so it is passed over and not listed as
  // unmodelled.
  if (const int folder = FolderAt(with_separator); folder >= 0) {
    Add(NameEvent(FileEvent::Kind::kSyncDir, folder));
  }
}

}  // namespace mero::test
