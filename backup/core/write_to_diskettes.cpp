#include "backup/core/write_to_diskettes.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "backup/core/staging_sums.h"
#include "common/commit/folder_flush.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/run/block_progress.h"
#include "common/run/copy.h"
#include "common/run/open_or_report.h"
#include "common/run/run_support.h"
#include "common/run/sums_file.h"
#include "common/run/working_files.h"
#include "common/ui/drive_ready.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

using backup_msg::Text;

// The system is asked for larger transfers than the blocks the user sees, each cut to the
// free space left as the blocks would be.
constexpr std::size_t kBufferSize = std::size_t{256} << 10;

const char* const kTooManyVolumes = "Archiwum wymaga więcej niż 255 dyskietek.";
// A full medium and a write-protected one call for different hands.
const char* const kWriteProtected = "Dyskietka jest zabezpieczona przed zapisem.";

enum class Placed { kYes, kNoRoom, kCannotCreate };

// "Brak miejsca na dyskietce." and how much room was needed beside what there was.
// `room` is -1 when the free space could not be found out.
std::string NoRoomText(std::int64_t needed, std::int64_t room) {
  std::string text = Text(backup_msg::kNoSpace) + " Potrzeba co najmniej " + ShortSize(needed) +
                     " wolnego miejsca";
  if (room >= 0) text += ", a na tej dyskietce jest " + ShortSize(room);
  return text + ".";
}

// The staging data read in order, with a way to give back the bytes a medium refused,
// so that they start the next volume.
class DataSource {
 public:
  explicit DataSource(File& file) : file_(file) {}

  std::size_t Take(char* buffer, std::size_t n) {
    std::size_t got = std::min(n, given_back_.size());
    std::copy_n(given_back_.begin(), got, buffer);
    given_back_.erase(given_back_.begin(), given_back_.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < n) got += file_.Read(buffer + got, n - got);
    return got;
  }
  void GiveBack(const char* bytes, std::size_t n) {
    given_back_.insert(given_back_.begin(), bytes, bytes + n);
  }
  bool AtEnd() { return given_back_.empty() && file_.Eof(); }

 private:
  File& file_;
  std::vector<char> given_back_;
};

class DisketteWriter {
 public:
  DisketteWriter(const std::string& program_dir, char letter, UserInterface& ui,
                 DriveServices& drives, FileSystem& fs)
      : letter_(UpperDriveLetter(letter)),
        ui_(ui),
        drives_(drives),
        fs_(fs),
        program_dir_(program_dir),
        staging_index_(program_dir + kStagingIndexName),
        staging_data_(program_dir + kStagingDataName),
        staging_sums_(program_dir + kStagingSumsName),
        consumed_(fs),
        buffer_(kBufferSize),
        other_(kBufferSize) {}

  // The media the set took, once it is written.
  int media() const { return media_; }

  bool Run() {
    try {
      if (WriteIndex() && WriteVolumes()) return true;
    } catch (...) {
      Abandon();
      throw;
    }
    Abandon();
    return false;
  }

 private:
  bool WriteIndex() {
    FilePtr index;
    if (!OpenStaging(staging_index_, index)) return false;
    if (!ReadStagingSums(program_dir_, ui_, fs_, sums_of_set_)) return false;
    const std::int64_t index_size = index->Size();
    // The first medium also takes its sums file.
    const auto needed = index_size + static_cast<std::int64_t>(SumsLength(
                                         1, sums_of_set_.files.size(), sums_of_set_.info));
    const std::string root = drives_.Root(letter_);
    for (;;) {
      ui_.ShowMediumNumber(1);
      if (!ui_.PromptForMedium(Text(backup_msg::kInsertDiskette) + letter_ + ":")) return false;
      if (!Ready()) return false;
      if (drives_.WriteProtected(letter_)) {
        ui_.ShowErrorBox(kWriteProtected);
        continue;
      }
      const std::int64_t room = Room(1);
      if (needed <= room) break;
      ui_.ShowErrorBox(NoRoomText(needed, room));
    }
    const std::string path = root + kIndexCopyName;
    if (!HoldMedium() || !TakeIndexAway(root)) return false;
    // The sums file says the backup has not ended until it holds the sums. An earlier
    // set's first volume stays until then, so that a medium cut off before still shows
    // a backup that did not end, unless the sums need its room.
    Placed placed = PlaceSums(1);
    if (placed == Placed::kNoRoom) {
      RemoveIfFile(root + VolumeName(1));
      placed = PlaceSums(1);
    }
    switch (placed) {
      case Placed::kYes:
        break;
      case Placed::kNoRoom:
        return Refuse(Text(backup_msg::kWriteError) + SumsPath(1) + kNoSpaceNote);
      case Placed::kCannotCreate:
        return Refuse(cannot_create_);
    }
    // Its room was counted as free.
    RemoveIfFile(root + VolumeName(1));
    FilePtr copy;
    if (const int code = fs_.Create(path, copy)) {
      return Refuse(WithCause(Text(backup_msg::kCannotCreate) + path, code));
    }
    DataSource source(*index);
    Hasher sum;
    if (Fill(source, *copy, std::numeric_limits<std::int64_t>::max(), false, {&sum}) !=
            index_size ||
        !source.AtEnd()) {
      return Reject(copy, Text(backup_msg::kWriteError) + path + kNoSpaceNote);
    }
    FilePtr original;
    if (!OpenStaging(staging_index_, original)) return false;
    if (!Verified(*copy, root, *original, index_size)) return Reject(copy, kVerifyError + path);
    if (Piece{index_size, sum.Result()} != sums_of_set_.index) {
      return Reject(copy, kChangedSincePacking + staging_index_);
    }
    copy->Close();
    original->Close();
    index->Close();
    // The staging pair is spent from here: what is left of it would be half a set.
    consumed_.Add(staging_index_);
    consumed_.Add(staging_data_);
    consumed_.Add(staging_sums_);
    fs_.Delete(staging_index_);
    return true;
  }

  bool WriteVolumes() {
    FilePtr data;
    FilePtr original;
    if (!OpenStaging(staging_data_, data) || !OpenStaging(staging_data_, original)) return false;
    ui_.StartProgress(0, ProgressValue(data->Size()));
    ui_.SetProgress(0);
    DataSource source(*data);
    Hasher whole;
    int volume = 1;
    for (; !source.AtEnd(); ++volume) {
      if (volume > kMaxVolumes) return Refuse(kTooManyVolumes);
      // The first volume goes onto the medium that has just taken the index.
      if (volume > 1 && !WaitForFreeSpace(volume)) return GiveUp();
      if (!Ready()) return GiveUp();
      in_play_ = drives_.Root(letter_) + VolumeName(volume);
      if (!WriteVolume(volume, source, *original, whole)) return false;
    }
    // No data, no volume: the first medium still says what it holds.
    if (volume == 1 && !FinishSums(1, {0, ChecksumOf("")})) return false;
    media_ = std::max(1, volume - 1);
    index_in_play_.clear();
    if (Piece{progress_.position(), whole.Result()} != sums_of_set_.volume) {
      return Refuse(kChangedSincePacking + staging_data_);
    }
    data->Close();
    original->Close();
    in_play_.clear();
    sums_in_play_.clear();
    fs_.Delete(staging_data_);
    fs_.Delete(staging_sums_);
    consumed_.Keep();
    ui_.SetStatus("");
    ui_.ShowSuccess(Text(backup_msg::kSuccess));
    return true;
  }

  // A No in the drive check only brings the prompt back; so does a failed query. A
  // medium with room for the sums of `volume` and some data gets the sums file first, so
  // that the volume leaves room for it.
  bool WaitForFreeSpace(int volume) {
    // The medium that took the last volume is whole; what comes next is not yet known.
    in_play_.clear();
    sums_in_play_.clear();
    const auto needed = static_cast<std::int64_t>(SumsLength(volume, 0)) + 1;
    for (;;) {
      medium_lock_.Release();
      ui_.ShowMediumNumber(volume);
      if (!ui_.PromptForMedium(Text(backup_msg::kInsertDiskette) + letter_)) return false;
      if (!Ready()) continue;
      if (drives_.WriteProtected(letter_)) {
        ui_.ShowErrorBox(kWriteProtected);
        continue;
      }
      const std::int64_t room = Room(volume);
      if (room < 0) continue;
      if (room >= needed) {
        if (!HoldMedium()) return false;
        // An earlier set's volume of this number goes before the sums take its room.
        RemoveIfFile(drives_.Root(letter_) + VolumeName(volume));
        const Placed placed = PlaceSums(volume);
        if (placed == Placed::kYes) return true;
        if (placed == Placed::kCannotCreate) return Refuse(cannot_create_);
      }
      ui_.ShowErrorBox(NoRoomText(needed, room));
    }
  }

  bool WriteVolume(int number, DataSource& source, File& original, Hasher& whole) {
    const std::string root = drives_.Root(letter_);
    const std::string path = root + VolumeName(number);
    FilePtr volume;
    if (const int code = fs_.Create(path, volume)) {
      return Refuse(WithCause(Text(backup_msg::kCannotCreate) + path, code));
    }
    ui_.SetStatus(Text(backup_msg::kCopying) + path);
    // Measured with the new, empty volume in place: an older one of that name is gone.
    Hasher sum;
    const std::int64_t put =
        Fill(source, *volume, drives_.FreeSpace(letter_), true, {&sum, &whole});
    if (!Verified(*volume, root, original, put)) return Reject(volume, kVerifyError + path);
    volume->Close();
    if (!FinishSums(number, {put, sum.Result()})) return false;
    // The first medium holds a whole set from here.
    index_in_play_.clear();
    return true;
  }

  // Before anything of an earlier set on the first medium is touched: refuses the medium
  // when a name the set takes there is not free for a file, then removes the index, and
  // for good, so that until the new sums are written the medium holds either no index
  // or sums that say the backup has not ended, never an index beside a volume it does
  // not describe.
  bool TakeIndexAway(const std::string& root) {
    for (const std::string& name : {std::string(kIndexCopyName), SumsName(1), VolumeName(1)}) {
      const int code = fs_.Examine(root + name);
      if (code != 0 && code != ENOENT) {
        return Refuse(WithCause(Text(backup_msg::kCannotCreate) + root + name, code));
      }
    }
    const std::string path = root + kIndexCopyName;
    if (const int code = fs_.ClearWorkingName(path)) {
      return Refuse(WithCause(Text(backup_msg::kCannotCreate) + path, code));
    }
    index_in_play_ = path;
    fs_.SyncDir(root);
    return true;
  }

  // The bytes the medium in the drive can take for the files of medium `medium`: its free
  // space and what the plain files already at their names take, as the set written
  // there removes them. -1 when the free space cannot be found out.
  std::int64_t Room(int medium) {
    std::int64_t room = drives_.FreeSpace(letter_);
    if (room < 0) return room;
    const std::string root = drives_.Root(letter_);
    std::vector<std::string> names = {VolumeName(medium), SumsName(medium)};
    if (medium == 1) names.emplace_back(kIndexCopyName);
    for (const std::string& name : names) {
      // Only the name itself: one in another case is not written over.
      const auto found = fs_.Find(root, name);
      if (found && found->name == name && fs_.Examine(root + name) == 0) room += found->size;
    }
    return room;
  }

  // Held only while one medium is written: the user swaps media at the prompts. A medium
  // that is another run's has nothing on it that this run may remove.
  bool HoldMedium() {
    if (medium_lock_.Take(drives_.Root(letter_), program_dir_, ui_)) return true;
    index_in_play_.clear();
    in_play_.clear();
    sums_in_play_.clear();
    return false;
  }

  std::string SumsPath(int volume) { return drives_.Root(letter_) + SumsName(volume); }

  // Keeps the room for the sums of `volume` on the medium in the drive with a file of
  // their length, written over once the volume is done. Where the file cannot be
  // created, `cannot_create_` says why.
  Placed PlaceSums(int volume) {
    const std::string path = SumsPath(volume);
    const std::size_t length = volume == 1
                                   ? SumsLength(1, sums_of_set_.files.size(), sums_of_set_.info)
                                   : SumsLength(volume, 0);
    FilePtr file;
    if (const int code = fs_.Create(path, file)) {
      cannot_create_ = WithCause(Text(backup_msg::kCannotCreate) + path, code);
      return Placed::kCannotCreate;
    }
    sums_in_play_ = path;
    const std::string unfinished = UnfinishedSums(length);
    if (file->Write(unfinished.data(), length) < length) {
      file.reset();
      fs_.Delete(path);
      sums_in_play_.clear();
      return Placed::kNoRoom;
    }
    // On the medium before the volume it stands for is touched.
    file->Sync();
    file->Close();
    fs_.SyncDir(drives_.Root(letter_));
    return Placed::kYes;
  }

  // Writes the sums of the medium in the drive, holding `volume` as `piece`, over the
  // room kept for them, and reads them back before the medium may be taken out.
  bool FinishSums(int volume, const Piece& piece) {
    SetSums sums;
    sums.set = sums_of_set_.set;
    sums.medium = volume;
    sums.volume = piece;
    if (volume == 1) {
      sums.index = sums_of_set_.index;
      sums.files = sums_of_set_.files;
      // What the set is goes with the index, on the first medium.
      sums.info = sums_of_set_.info;
    }
    const std::string bytes = EncodeSums(sums);
    const std::string path = SumsPath(volume);
    FilePtr file;
    if (fs_.Open(path, Access::ReadWrite, file) != 0) {
      return Refuse(Text(backup_msg::kOpenError) + path);
    }
    if (file->Write(bytes.data(), bytes.size()) < bytes.size()) {
      return Reject(file, Text(backup_msg::kWriteError) + path + kNoSpaceNote);
    }
    file->Sync();
    if (!ReadsBackAs(*file, bytes)) return Reject(file, kVerifyError + path);
    file->Close();
    return true;
  }

  // Copies from `source` until `free` is used up, the source ends or the medium takes
  // less than it was given; what it refused goes back to the source, and what it took is
  // added to `sums`. Returns the bytes put.
  std::int64_t Fill(DataSource& source, File& target, std::int64_t free, bool progress,
                    std::initializer_list<Hasher*> sums) {
    std::int64_t put_total = 0;
    for (;;) {
      const auto count =
          static_cast<std::size_t>(std::clamp<std::int64_t>(free, 0, buffer_.size()));
      const std::size_t got = source.Take(buffer_.data(), count);
      if (got == 0) return put_total;
      const std::size_t put = target.Write(buffer_.data(), got);
      for (Hasher* sum : sums) sum->Add(buffer_.data(), put);
      const auto put_bytes = static_cast<std::int64_t>(put);
      free -= put_bytes;
      if (progress) ShowBlocks(put_total, put_total + put_bytes);
      put_total += put_bytes;
      if (put != got) {
        source.GiveBack(buffer_.data() + put, got - put);
        return put_total;
      }
    }
  }

  // One progress step per block of what a medium took, the last one partial.
  void ShowBlocks(std::int64_t from, std::int64_t to) {
    progress_.Advance(to - from);
    progress_.Finish();
  }

  // Puts the file on the medium and reads it back from there: it must hold exactly the
  // next `length` bytes of `original`, so a medium taken out at the next prompt keeps a
  // whole volume.
  bool Verified(File& copy, const std::string& root, File& original, std::int64_t length) {
    copy.Sync();
    fs_.SyncDir(root);
    return ReadsBackAs(copy, original, length, buffer_, other_);
  }

  bool Ready() { return DriveReady(letter_, Program::kBackup, ui_, drives_); }

  // Which medium is in the drive after the user stopped at a prompt is not known.
  bool GiveUp() {
    index_in_play_.clear();
    in_play_.clear();
    sums_in_play_.clear();
    return false;
  }

  // The sizes in the index on the first medium are those of the new set, so a volume of
  // it, or an older one under the name it was to take, must not stay where the set
  // stopped: a restore would join it to volumes of another set. Nor do the sums of
  // that medium. The index goes first and for good: a medium without it is never taken
  // for a set. Only plain files go: what else stands at a name was refused, never written.
  void Abandon() {
    if (!index_in_play_.empty()) {
      RemoveIfFile(index_in_play_);
      // What was to be reported has been; the index goes as far as the medium lets it.
      TrySyncDir(drives_.Root(letter_), fs_);
    }
    if (!in_play_.empty()) RemoveIfFile(in_play_);
    if (!sums_in_play_.empty()) RemoveIfFile(sums_in_play_);
  }

  void RemoveIfFile(const std::string& path) {
    if (fs_.Examine(path) == 0) fs_.Delete(path);
  }

  bool OpenStaging(const std::string& path, FilePtr& out) {
    return OpenOrReport(fs_, ui_, path, Access::ReadWrite, out);
  }

  bool Refuse(const std::string& text) {
    ui_.ShowMessage(text);
    return false;
  }

  // A file on the medium that does not hold what it should must not be restored from.
  bool Reject(FilePtr& file, const std::string& text) {
    const std::string path = file->path();
    file.reset();
    fs_.Delete(path);
    return Refuse(text);
  }

  const char letter_;
  UserInterface& ui_;
  DriveServices& drives_;
  FileSystem& fs_;
  const std::string program_dir_;
  const std::string staging_index_;
  const std::string staging_data_;
  const std::string staging_sums_;
  WorkingFilesGuard consumed_;
  std::vector<char> buffer_;
  std::vector<char> other_;
  BlockProgress progress_{ui_};  // of the staging data put on the media
  int media_ = 0;
  SetSums sums_of_set_;
  std::string cannot_create_;
  // The files of this set on the medium in the drive that a failure must remove: the
  // first medium's index until its sums are written, the volume, the sums file.
  std::string index_in_play_;
  std::string in_play_;
  std::string sums_in_play_;
  MediumLock medium_lock_;
};

}  // namespace

bool WriteToDiskettes(const std::string& program_dir, char letter, UserInterface& ui,
                      DriveServices& drives, FileSystem& fs, int* media) {
  DisketteWriter writer(program_dir, letter, ui, drives, fs);
  const bool done = writer.Run();
  if (media != nullptr) *media = writer.media();
  return done;
}

}  // namespace mero
