#include "restore/core/check_run.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "common/commit/plan_file.h"
#include "common/commit/plan_recovery.h"
#include "common/format/archive_format.h"
#include "common/format/text_helpers.h"
#include "common/platform/io_error.h"
#include "common/run/copy.h"
#include "common/run/recovery.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"
#include "restore/core/chosen_set.h"
#include "restore/core/read_from_diskettes.h"
#include "restore/core/read_from_folder.h"
#include "restore/core/remote_source.h"

namespace mero {
namespace {

using restore_msg::Text;

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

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
  void Seek(std::int64_t) override {}
  void Close() override {}

 private:
  std::string path_;
  std::int64_t size_ = 0;
};

// The file system as the readers see it during a check: the staging pair they build in
// the program folder goes nowhere, so a check reads exactly as a restore does and leaves
// the program folder as it was.
class StagingNowhere final : public ForwardingFileSystem {
 public:
  StagingNowhere(FileSystem& real, const std::string& program_dir)
      : ForwardingFileSystem(real),
        real_(real),
        staging_{program_dir + kStagingIndexName, program_dir + kStagingDataName} {}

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
  bool Delete(const std::string& path) override { return Staging(path) || real_.Delete(path); }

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
// returns how many. The names passed the restore's tests: each is a file directly in the
// program folder.
int CompareWithProgramFolder(const std::string& program_dir, const std::vector<FileSum>& files,
                             UserInterface& ui, FileSystem& fs) {
  std::vector<char> buffer(kBufferSize);
  int differ = 0;
  for (const auto& file : files) {
    const std::string path = program_dir + Printable(file.name);
    const auto found = fs.Find(program_dir, file.name);
    if (!found) {
      // A folder there in the words the restore would refuse it with.
      ui.ShowMessage(fs.DirExists(program_dir + file.name)
                         ? WithCause(Text(restore_msg::kOpenError) + path, EISDIR)
                         : Text(restore_msg::kNoFile) + path);
      ++differ;
      continue;
    }
    // A link there is no file of the folder: the restore would replace it, so the check
    // reads nothing through it.
    if (const int code = fs.Examine(program_dir + found->name); code != 0) {
      ui.ShowMessage(WithCause(Text(restore_msg::kOpenError) + path, code));
      ++differ;
      continue;
    }
    ui.SetStatus(restore_msg::kComparing + path);
    if (found->size != file.size || !Holds(fs, program_dir + found->name, file, buffer)) {
      ui.ShowMessage(restore_msg::kFileDiffers + path);
      ++differ;
    }
  }
  ui.SetStatus("");
  return differ;
}

std::string JoinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : ", ") + Printable(name);
  return joined;
}

}  // namespace

void ReportWaitingWork(const std::string& dir, FolderRole role, FileSystem& fs, UserInterface& ui) {
  const ForeseenRecovery foreseen = ForeseeRecovery(dir, fs);
  const bool restore = foreseen.kind == ReplaceKind::kRestore;
  switch (foreseen.recovery) {
    case Recovery::kCompleted:
      ui.ShowMessage(
          (restore ? restore_msg::kWillCompleteRestore : restore_msg::kWillCompleteBackup) + dir);
      break;
    case Recovery::kRolledBack:
      ui.ShowMessage(
          (restore ? restore_msg::kWillRollBackRestore : restore_msg::kWillRollBackBackup) + dir);
      break;
    case Recovery::kRefused:
      ui.ShowMessage(restore_msg::kWillStopAtPlan + dir);
      return;
    case Recovery::kNone:
      break;
  }
  std::vector<std::string> names = role == FolderRole::kProgram ? ProgramFolderLeftovers(dir, fs)
                                                                : TransferFolderLeftovers(dir, fs);
  // A plan that changed nothing yet goes with the working files.
  if (foreseen.plan && foreseen.recovery == Recovery::kNone) {
    names.insert(names.begin(), kJournalName);
  }
  if (!names.empty()) ui.ShowMessage(restore_msg::WillRemoveText(JoinedNames(names), dir));
}

namespace {

// What a check found.
struct Findings {
  bool read = false;     // the set was read whole and passed every test of the restore
  bool checked = false;  // ...and carried sums, which it matched
  int differ = 0;        // files of the program folder that differ from the set
};

Findings CheckSet(const RestoreRequest& request, Env& env, UserInterface& ui, RunOutcome& outcome) {
  const Location& from = request.source;
  if (from.folder && !SetLooksThere(request.set, *from.folder, env.fs, ui)) return {};
  RunLock lock;
  if (!TakeRunLock(lock, request.program_dir, ui, {}, env.locks)) return {};
  const RunUnderWay running(ui);

  RunLock source_lock;
  std::string set_dir;
  // A set on a remote is read from the working folder it is downloaded into, which goes
  // again when the check ends.
  std::optional<DownloadedSet> downloaded;
  if (!from.remote.empty()) {
    downloaded.emplace(env.fs, request.program_dir);
    RemoteSet fetched;
    const auto dir = downloaded->Fetch(request.set, from.remote, request.rclone, source_lock,
                                       request.program_dir, env, ui, fetched);
    if (!dir) return {};
    set_dir = *dir;
  } else if (from.folder) {
    if (!TakeFolder(*from.folder, restore_msg::kFolderRequired, kPathMissingText, ui, env.fs,
                    outcome)) {
      return {};
    }
    // A backup writing there now would be read half written.
    if (!env.locks.TryTake(source_lock, outcome.folder, request.program_dir)) {
      ui.ShowMessage(kTransferBusy + outcome.folder);
      return {};
    }
    const auto taken = TakeSetFolder(request.set, outcome.folder, env.fs, ui);
    if (!taken) return {};
    set_dir = *taken;
    // In the restore's words for a folder without a set.
    const std::string index_copy = set_dir + kIndexCopyName;
    if (!env.fs.FileExists(index_copy)) {
      ui.ShowMessage(Text(restore_msg::kNoFile) + index_copy + kNoSetInFolder);
      return {};
    }
  }
  // No recovery and no clean-up: a check changes nothing, and says what the next backup
  // or restore will do instead.
  ReportWaitingWork(request.program_dir, FolderRole::kProgram, env.fs, ui);
  if (from.folder && outcome.folder != request.program_dir) {
    ReportWaitingWork(outcome.folder, FolderRole::kTransfer, env.fs, ui);
  }

  StagingNowhere fs(env.fs, request.program_dir);
  SetReading reading;
  const bool read =
      from.folder || !from.remote.empty()
          ? ReadFromFolder(set_dir, request.program_dir, ui, fs, &reading, request.without_sums)
          : ReadFromDiskettes(from.drive, request.program_dir, ui, env.drives, fs, &reading,
                              request.without_sums);
  if (!read) return {};
  outcome.files = static_cast<std::int64_t>(reading.files.size());
  for (const auto& file : reading.files) outcome.bytes += file.size;
  outcome.set_identity = reading.identity;
  ui.ShowProgressBar(false);
  ui.ShowMessage(reading.checked ? restore_msg::kSetWhole : restore_msg::kSetReadUnchecked);
  const int differ = CompareWithProgramFolder(request.program_dir, reading.files, ui, env.fs);
  ui.ShowMessage(differ == 0 ? std::string(restore_msg::kFolderMatches)
                             : restore_msg::kFilesDiffer + std::to_string(differ));
  return {true, reading.checked, differ};
}

}  // namespace

RunOutcome RunCheck(const RestoreRequest& request, Env& env, UserInterface& user) {
  RunOutcome outcome;
  RememberingUi ui(user);
  Findings found;
  try {
    found = CheckSet(request, env, ui, outcome);
  } catch (const IoError& error) {
    // The verdict still comes last.
    ui.ShowErrorBox(DescribeIoError(error));
  }
  // What stopped the reading says more than the verdict.
  const std::string cause = found.read ? "" : ui.last_error();
  if (!found.read) {
    ui.ShowMessage(restore_msg::kCheckFailed);
  } else if (found.differ > 0) {
    ui.ShowMessage(restore_msg::CheckDiffersText(found.checked, found.differ));
  } else {
    // Without sums, every file found equal to the program folder's vouches for the set.
    ui.ShowMessage(found.checked ? restore_msg::kCheckPassed : restore_msg::kCheckPassedUnchecked);
  }
  outcome.end = DoneOrFailed(found.read && found.differ == 0);
  if (!outcome.done()) outcome.error = cause.empty() ? ui.last_error() : cause;
  return outcome;
}

}  // namespace mero
