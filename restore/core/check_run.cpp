#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "common/copy.h"
#include "common/format/archive_format.h"
#include "common/messages.h"
#include "restore/core/restore_run.h"
#include "restore/core/wczytaj.h"

namespace mero {
namespace {

using restore_msg::Text;

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

const char* const kSetWhole = "Kopia jest cała: sumy kontrolne wszystkich plików się zgadzają.";
const char* const kSetReadUnchecked =
    "Kopia została odczytana w całości, ale bez sum kontrolnych nie wiadomo, czy nie jest "
    "uszkodzona.";
const char* const kComparing = "Porównywanie pliku: ";
const char* const kFileDiffers = "Plik różni się od kopii: ";
const char* const kFolderMatches = "Pliki folderu programu są takie same jak w kopii.";
const char* const kFilesDiffer = "Liczba plików różnych od kopii: ";

// Takes every byte written and keeps none.
class NullFile final : public File {
 public:
  explicit NullFile(std::string path) : path_(std::move(path)) {}
  const std::string& path() const override { return path_; }
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t n) override {
    size_ += static_cast<std::int64_t>(n);
    return n;
  }
  bool Eof() override { return true; }
  std::int64_t Size() override { return size_; }
  void Sync() override {}
  void StartSync() override {}
  void DoneReading() override {}
  void DropCacheAndRewind() override {}
  void Close() override {}

 private:
  std::string path_;
  std::int64_t size_ = 0;
};

// The file system as the readers see it during a check: the staging pair they build in
// the program folder goes nowhere, so a check reads exactly as a restore does and leaves
// the program folder as it was.
class StagingNowhere final : public FileSystem {
 public:
  StagingNowhere(FileSystem& real, const std::string& program_dir)
      : real_(real), staging_{program_dir + kStagingIndexName, program_dir + kStagingDataName} {}

  int Open(const std::string& path, Access access, FilePtr& out) override {
    return real_.Open(path, access, out);
  }
  int Create(const std::string& path, FilePtr& out) override {
    if (!Staging(path)) return real_.Create(path, out);
    out = std::make_unique<NullFile>(path);
    return 0;
  }
  int ClearWorkingName(const std::string& path) override {
    return Staging(path) ? 0 : real_.ClearWorkingName(path);
  }
  int Examine(const std::string& path) override {
    return Staging(path) ? ENOENT : real_.Examine(path);
  }
  bool FileExists(const std::string& path) override {
    return !Staging(path) && real_.FileExists(path);
  }
  bool DirExists(const std::string& path) override { return real_.DirExists(path); }
  bool Delete(const std::string& path) override { return Staging(path) || real_.Delete(path); }
  std::optional<FoundFile> Find(const std::string& dir, const std::string& name) override {
    return real_.Find(dir, name);
  }
  int CopyAccess(const std::string& from, const std::string& to) override {
    return real_.CopyAccess(from, to);
  }
  std::vector<std::string> ListFiles(const std::string& dir) override {
    return real_.ListFiles(dir);
  }
  void Rename(const std::string& from, const std::string& to) override { real_.Rename(from, to); }
  void SyncDir(const std::string& dir) override { real_.SyncDir(dir); }

 private:
  bool Staging(const std::string& path) const {
    return std::find(staging_.begin(), staging_.end(), path) != staging_.end();
  }

  FileSystem& real_;
  std::vector<std::string> staging_;
};

// True when the file at `path` holds `size` bytes whose checksum is `sum`.
bool Holds(FileSystem& fs, const std::string& path, const FileSum& file,
           std::vector<char>& buffer) {
  FilePtr current;
  if (fs.Open(path, Access::Read, current) != 0) return false;
  const Piece read = SumToEnd(*current, buffer);
  current->DoneReading();
  current->Close();
  return read == Piece{file.size, file.sum};
}

// Names each file of the set that the program folder lacks or holds with other bytes;
// returns how many.
int CompareWithProgramFolder(const std::string& program_dir, const std::vector<FileSum>& files,
                             UserInterface& ui, FileSystem& fs) {
  std::vector<char> buffer(kBufferSize);
  int differ = 0;
  for (const auto& file : files) {
    const std::string path = program_dir + file.name;
    const auto found = fs.Find(program_dir, file.name);
    if (!found) {
      ui.ShowMessage(Text(restore_msg::kNoFile) + path);
      ++differ;
      continue;
    }
    ui.SetStatus(kComparing + path);
    if (found->size != file.size || !Holds(fs, program_dir + found->name, file, buffer)) {
      ui.ShowMessage(kFileDiffers + path);
      ++differ;
    }
  }
  ui.SetStatus("");
  return differ;
}

}  // namespace

RunOutcome RunCheck(const RestoreRequest& request, Env& env, UserInterface& ui) {
  RunOutcome outcome;
  RunLock lock;
  // No recovery of an interrupted commit: a check changes nothing in the program folder,
  // and leaves that to the next backup or restore.
  if (!TakeRunLock(lock, request.program_dir, ui)) return outcome;
  const RunUnderWay running(ui);

  const Location& from = request.source;
  if (from.folder && !TakeFolder(*from.folder, restore_msg::kFolderRequired, kPathMissingText, ui,
                                 env.fs, outcome)) {
    return outcome;
  }
  StagingNowhere fs(env.fs, request.program_dir);
  SetReading reading;
  const bool read =
      from.folder
          ? ReadFromFolder(outcome.folder, request.program_dir, ui, fs, &reading)
          : ReadFromDiskettes(from.drive, request.program_dir, ui, env.drives, fs, &reading);
  if (!read) return outcome;
  ui.ShowProgressBar(false);
  ui.ShowMessage(reading.checked ? kSetWhole : kSetReadUnchecked);
  const int differ = CompareWithProgramFolder(request.program_dir, reading.files, ui, env.fs);
  ui.ShowMessage(differ == 0 ? std::string(kFolderMatches) : kFilesDiffer + std::to_string(differ));
  outcome.done = true;
  return outcome;
}

}  // namespace mero
