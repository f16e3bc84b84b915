#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "backup/core/backup.h"
#include "backup/core/staging_sums.h"
#include "common/commit/replace_files.h"
#include "common/copy.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/messages.h"
#include "common/open_or_report.h"
#include "common/platform/io_error.h"
#include "common/sums_file.h"
#include "common/working_files.h"

namespace mero {
namespace {

using backup_msg::Text;

// The user sees one progress step per 2048-byte block; the system is asked for fewer,
// larger transfers.
constexpr std::int64_t kBlock = 2048;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// How much is written before the medium is asked to start taking it, so that it works
// while the copy goes on instead of all at the flush.
constexpr std::int64_t kWritebackStep = std::int64_t{8} << 20;

// The new file is written beside its final name; the earlier one waits beside it while
// the new set is put in place, so it can be put back.
std::string NewName(const std::string& path) {
  return path + kBackupTempSuffix;
}
std::string OldName(const std::string& path) {
  return path + kBackupAsideSuffix;
}

std::int32_t ProgressValue(std::int64_t n) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// A file being written beside `final_path`; removed again unless it was put in place.
class PendingFile {
 public:
  PendingFile(FileSystem& fs, std::string final_path)
      : fs_(fs), final_(std::move(final_path)), temp_(NewName(final_)) {}
  ~PendingFile() {
    file_.reset();
    if (created_ && !placed_) fs_.Delete(temp_);
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int Create() {
    const int code = fs_.Create(temp_, file_);
    created_ = code == 0;
    return code;
  }
  File& file() { return *file_; }
  void Close() { file_->Close(); }
  const std::string& final_path() const { return final_; }
  const std::string& temp_path() const { return temp_; }
  void MarkPlaced() { placed_ = true; }

 private:
  FileSystem& fs_;
  std::string final_;
  std::string temp_;
  FilePtr file_;
  bool created_ = false;
  bool placed_ = false;
};

// Copies `from` from its read position to its end; false when the medium filled.
// `on_block` gets the bytes put so far at the end of every 2048-byte block.
template <typename OnBlock>
bool CopyToEnd(File& from, File& to, std::vector<char>& buffer, OnBlock on_block) {
  std::int64_t total = 0;
  std::int64_t unsynced = 0;
  for (;;) {
    const std::size_t got = from.Read(buffer.data(), buffer.size());
    if (got == 0) return true;
    const std::size_t put = to.Write(buffer.data(), got);
    const std::int64_t end = total + static_cast<std::int64_t>(put);
    unsynced += static_cast<std::int64_t>(put);
    if (unsynced >= kWritebackStep) {
      to.StartSync();
      unsynced = 0;
    }
    while (total < end) {
      total = std::min(total + kBlock, end);
      on_block(total);
    }
    if (put != got) return false;
  }
}

// An earlier file at the destination that may not be written, as a read-only one, is
// left alone rather than replaced by a rename.
// 0, or the code that opening it for writing gives.
int MayReplace(FileSystem& fs, const std::string& path) {
  if (!fs.FileExists(path) && !fs.DirExists(path)) return 0;
  FilePtr existing;
  return fs.Open(path, Access::ReadWrite, existing);
}

class FolderWriter {
 public:
  FolderWriter(const std::string& program_dir, const std::string& backup_dir, UserInterface& ui,
               FileSystem& fs)
      : ui_(ui),
        fs_(fs),
        program_dir_(program_dir),
        backup_dir_(backup_dir),
        staging_index_(program_dir + kStagingIndexName),
        staging_data_(program_dir + kStagingDataName),
        staging_sums_(program_dir + kStagingSumsName),
        index_copy_(backup_dir + kIndexCopyName),
        volume_(backup_dir + kFirstVolumeName),
        sums_(backup_dir + SumsName(1)) {}

  bool Run() {
    FilePtr index;
    FilePtr data;
    // The copies must give the checksums the packing made.
    if (!OpenStaging(index, data) || !ReadStagingSums(program_dir_, ui_, fs_, sums_of_set_) ||
        !DestinationReplaceable()) {
      return false;
    }
    std::vector<char> buffer(kBufferSize);
    PendingFile new_index(fs_, index_copy_);
    PendingFile new_volume(fs_, volume_);
    PendingFile new_sums(fs_, sums_);
    if (!WriteIndex(*index, new_index, buffer) || !WriteVolume(*data, new_volume, buffer) ||
        !WriteSums(new_sums)) {
      return false;
    }
    index->Close();
    data->Close();
    if (!VerifiedOnMedium(new_index, new_volume, new_sums, buffer)) return false;
    PutInPlace(new_index, new_volume, new_sums);
    index.reset();
    data.reset();
    fs_.Delete(staging_index_);
    fs_.Delete(staging_data_);
    fs_.Delete(staging_sums_);
    ui_.SetStatus("");
    ui_.ShowMessage(Text(backup_msg::kSuccess));
    return true;
  }

  // The raising operations name the file the user knows, not the one beside it.
  const std::string& FinalPathOf(const std::string& path) const {
    for (const auto* final_path : {&index_copy_, &volume_, &sums_}) {
      if (path == NewName(*final_path) || path == OldName(*final_path)) return *final_path;
    }
    return path;
  }

 private:
  bool Refuse(const std::string& text) {
    ui_.ShowMessage(text);
    return false;
  }

  bool RefuseCreate(const PendingFile& file, int code) {
    const std::string& shown = TakenByNoFile(code) ? file.temp_path() : file.final_path();
    return Refuse(WithCause(Text(backup_msg::kCannotCreate) + shown, code));
  }

  static std::string NoSpaceText(const std::string& path) {
    return Text(backup_msg::kWriteError) + path + kNoSpaceNote;
  }

  // Both staging files are opened before anything at the destination is touched.
  bool OpenStaging(FilePtr& index, FilePtr& data) {
    return OpenOrReport(fs_, ui_, staging_index_, Access::ReadWrite, index) &&
           OpenOrReport(fs_, ui_, staging_data_, Access::ReadWrite, data);
  }

  bool DestinationReplaceable() {
    for (const auto* path : {&index_copy_, &volume_, &sums_}) {
      if (const int code = MayReplace(fs_, *path)) {
        return Refuse(WithCause(Text(backup_msg::kCannotCreate) + *path, code));
      }
      // The earlier file waits under this name: a link there is refused, never followed.
      if (const int code = fs_.Examine(OldName(*path)); TakenByNoFile(code)) {
        return Refuse(WithCause(Text(backup_msg::kCannotCreate) + OldName(*path), code));
      }
    }
    return true;
  }

  bool WriteIndex(File& index, PendingFile& new_index, std::vector<char>& buffer) {
    if (const int code = new_index.Create()) return RefuseCreate(new_index, code);
    if (!CopyToEnd(index, new_index.file(), buffer, [](std::int64_t) {})) {
      return Refuse(NoSpaceText(index_copy_));
    }
    return true;
  }

  bool WriteVolume(File& data, PendingFile& new_volume, std::vector<char>& buffer) {
    ui_.StartProgress(0, ProgressValue(data.Size()));
    ui_.SetProgress(0);
    if (const int code = new_volume.Create()) return RefuseCreate(new_volume, code);
    ui_.SetStatus(Text(backup_msg::kCopying) + volume_);
    std::int64_t total = 0;
    const bool complete = CopyToEnd(data, new_volume.file(), buffer, [&](std::int64_t put) {
      total = put;
      ui_.SetProgress(ProgressValue(total));
    });
    // The last pass, which finds the end, shows the position once more.
    ui_.SetProgress(ProgressValue(total));
    if (!complete) return Refuse(NoSpaceText(volume_));
    return true;
  }

  // The sums of the set as its first and only medium carries them.
  bool WriteSums(PendingFile& new_sums) {
    SetSums sums = sums_of_set_;
    sums.medium = 1;
    sums_bytes_ = EncodeSums(sums);
    if (const int code = new_sums.Create()) return RefuseCreate(new_sums, code);
    if (new_sums.file().Write(sums_bytes_.data(), sums_bytes_.size()) < sums_bytes_.size()) {
      return Refuse(NoSpaceText(sums_));
    }
    return true;
  }

  // Flushes the new files, then checks what the medium gives back against the sums the
  // packing made from the files themselves: that proves the medium and the staging pair
  // at once, without reading the pair again.
  bool VerifiedOnMedium(PendingFile& new_index, PendingFile& new_volume, PendingFile& new_sums,
                        std::vector<char>& buffer) {
    new_index.file().Sync();
    new_volume.file().Sync();
    new_sums.file().Sync();
    fs_.SyncDir(backup_dir_);
    // The one volume is the whole data file.
    if (!VerifiedAgainst(new_index, sums_of_set_.index, staging_index_, buffer) ||
        !VerifiedAgainst(new_volume, sums_of_set_.volume, staging_data_, buffer)) {
      return false;
    }
    if (!ReadsBackAs(new_sums.file(), sums_bytes_)) return Refuse(kVerifyError + sums_);
    new_index.Close();
    new_volume.Close();
    new_sums.Close();
    return true;
  }

  // Only when the copy does not give the packing's sum is the staging file read again, to
  // tell a medium that changed the bytes from a staging file changed since the packing.
  bool VerifiedAgainst(PendingFile& pending, const Piece& packed, const std::string& original_path,
                       std::vector<char>& buffer) {
    if (ReadsBackAs(pending.file(), packed, buffer)) return true;
    FilePtr original;
    if (!OpenOrReport(fs_, ui_, original_path, Access::Read, original)) return false;
    std::vector<char> other(buffer.size());
    if (ReadsBackAs(pending.file(), *original, original->Size(), buffer, other)) {
      return Refuse(kChangedSincePacking + original_path);
    }
    return Refuse(kVerifyError + pending.final_path());
  }

  // The earlier index goes aside first and the new index comes last, so the folder
  // never holds an index beside a volume or sums of another set; the journal repairs any
  // moment in between.
  void PutInPlace(PendingFile& new_index, PendingFile& new_volume, PendingFile& new_sums) {
    // From here the replacement owns the new files, also when it fails.
    new_index.MarkPlaced();
    new_volume.MarkPlaced();
    new_sums.MarkPlaced();
    ReplaceFiles(backup_dir_, ReplaceKind::kBackup,
                 {Names(kIndexCopyName), Names(kFirstVolumeName), Names(SumsName(1))}, fs_);
  }

  static Replacement Names(const std::string& name) { return {name, NewName(name), OldName(name)}; }

  UserInterface& ui_;
  FileSystem& fs_;
  std::string program_dir_;
  std::string backup_dir_;
  std::string staging_index_;
  std::string staging_data_;
  std::string staging_sums_;
  std::string index_copy_;
  std::string volume_;
  std::string sums_;
  SetSums sums_of_set_;
  std::string sums_bytes_;
};

}  // namespace

bool WriteToFolder(const std::string& program_dir, const std::string& backup_dir, UserInterface& ui,
                   FileSystem& fs) {
  FolderWriter writer(program_dir, backup_dir, ui, fs);
  try {
    return writer.Run();
  } catch (const IoError& error) {
    // Something that is no file, standing at a working file's name, is named itself.
    const std::string& shown =
        TakenByNoFile(error.code()) ? error.path() : writer.FinalPathOf(error.path());
    if (shown == error.path()) throw;
    throw IoError(shown, error.code(), error.reason());
  }
}

}  // namespace mero
