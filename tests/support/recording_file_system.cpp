#include "tests/support/recording_file_system.h"

#include <cerrno>

#include "tests/support/temp_dir.h"

namespace mero::test {
namespace {

FileEvent NameEvent(FileEvent::Kind kind, std::string folder, std::string name = "",
                    std::string to = "") {
  FileEvent event{};
  event.kind = kind;
  event.folder = std::move(folder);
  event.name = std::move(name);
  event.to = std::move(to);
  return event;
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
    fs_.Written(file_, position_, static_cast<const char*>(buffer), put);
    position_ += static_cast<std::int64_t>(put);
    return put;
  }

  bool Eof() override { return real_->Eof(); }
  std::int64_t Size() override { return real_->Size(); }
  void Sync() override {
    real_->Sync();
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
  void Close() override { real_->Close(); }

 private:
  RecordingFileSystem& fs_;
  FilePtr real_;
  int file_;
  std::int64_t position_ = 0;
};

RecordingFileSystem::RecordingFileSystem(std::function<std::string(const std::string&)> folder_of,
                                         FileSystem& real)
    : ForwardingFileSystem(real), folder_of_(std::move(folder_of)), real_(real) {}

int RecordingFileSystem::CreateDir(const std::string& path) {
  const int code = real_.CreateDir(path);
  if (code == 0) recording_.unmodelled.push_back("a folder made: " + path);
  return code;
}

bool RecordingFileSystem::RemoveDir(const std::string& path) {
  const bool removed = real_.RemoveDir(path);
  if (removed) recording_.unmodelled.push_back("a folder removed: " + path);
  return removed;
}

void RecordingFileSystem::Watch(const std::string& key, const std::string& dir) {
  auto& names = names_[key];
  for (const auto& [name, bytes] : Snapshot(dir)) {
    const int file = static_cast<int>(contents_.size());
    contents_.push_back(bytes);
    names[name] = file;
  }
  recording_.start = names_;
  recording_.start_contents = contents_;
}

std::map<std::string, std::map<std::string, std::string>> RecordingFileSystem::ModelNow() const {
  std::map<std::string, std::map<std::string, std::string>> now;
  for (const auto& [folder, names] : names_) {
    auto& files = now[folder];
    for (const auto& [name, file] : names) files[name] = contents_[static_cast<std::size_t>(file)];
  }
  return now;
}

RecordingFileSystem::Place RecordingFileSystem::PlaceOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\") + 1;  // npos + 1 is 0: no folder
  Place place{folder_of_(path.substr(0, cut)), path.substr(cut)};
  if (!place.folder.empty() && !names_.contains(place.folder)) names_[place.folder];
  return place;
}

int RecordingFileSystem::FileAt(const Place& place) const {
  const auto folder = names_.find(place.folder);
  if (folder == names_.end()) return -1;
  const auto it = folder->second.find(place.name);
  return it == folder->second.end() ? -1 : it->second;
}

void RecordingFileSystem::Add(FileEvent event) {
  using Kind = FileEvent::Kind;
  if (event.kind != Kind::kWrite && event.kind != Kind::kSync && event.folder.empty()) {
    recording_.unmodelled.push_back("a change outside the watched folders: " + event.name);
    return;
  }
  auto& names = event.folder.empty() ? unnamed_ : names_[event.folder];
  switch (event.kind) {
    case Kind::kLink:
      event.file = static_cast<int>(contents_.size());
      contents_.emplace_back();
      recording_.start_contents.emplace_back();
      names[event.name] = event.file;
      break;
    case Kind::kUnlink:
      names.erase(event.name);
      break;
    case Kind::kRename: {
      const int file = names.at(event.name);
      names.erase(event.name);
      names[event.to] = file;
      break;
    }
    case Kind::kWrite: {
      std::string& contents = contents_[static_cast<std::size_t>(event.file)];
      const auto end = static_cast<std::size_t>(event.offset) + event.bytes.size();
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
  const Place place = PlaceOf(path);
  const int code = real_.Create(path, out);
  // A file left at the name is removed first, also when the creation then fails.
  NoteIfRemoved(place, path);
  if (code != 0) return code;
  if (FileAt(place) >= 0) Add(NameEvent(FileEvent::Kind::kUnlink, place.folder, place.name));
  Add(NameEvent(FileEvent::Kind::kLink, place.folder, place.name));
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

void RecordingFileSystem::Rename(const std::string& from, const std::string& to) {
  real_.Rename(from, to);
  const Place source = PlaceOf(from);
  const Place target = PlaceOf(to);
  if (source.folder != target.folder) {
    recording_.unmodelled.push_back("a move between folders: " + from + " -> " + to);
    return;
  }
  if (FileAt(source) < 0) {
    recording_.unmodelled.push_back("a move of a file the model does not know: " + from);
    return;
  }
  Add(NameEvent(FileEvent::Kind::kRename, source.folder, source.name, target.name));
}

void RecordingFileSystem::SyncDir(const std::string& dir) {
  real_.SyncDir(dir);
  std::string with_separator = dir;
  if (!with_separator.empty() && with_separator.back() != '/' && with_separator.back() != '\\') {
    with_separator += '/';
  }
  const std::string folder = folder_of_(with_separator);
  if (!folder.empty()) Add(NameEvent(FileEvent::Kind::kSyncDir, folder));
}

}  // namespace mero::test
