#include "restore/core/read_from_folder.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/run/block_progress.h"
#include "common/run/copy.h"
#include "common/run/sums_file.h"
#include "common/ui/messages.h"
#include "restore/core/staging_builder.h"
#include "restore/core/unpack.h"

namespace mero {
namespace {

using restore_msg::Text;

// The user sees one progress step per 2048-byte block; the system is asked for fewer,
// larger transfers.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

const char* const kVolumeTooShort = "Plik jest krótszy, niż podaje indeks archiwum: ";
// Without sums, the index's total is all that ties the volume to it.
const char* const kVolumeTooLong =
    "Plik jest dłuższy, niż podaje indeks archiwum (niepełna kopia albo część innej kopii): ";

class FolderReader : StagingBuilder {
 public:
  using StagingBuilder::no_room;

  FolderReader(const std::string& backup_dir, const std::string& program_dir, UserInterface& ui,
               FileSystem& fs, WithoutSums without_sums)
      : StagingBuilder(program_dir, ui, fs),
        without_sums_(without_sums),
        backup_dir_(backup_dir),
        program_dir_(program_dir),
        index_copy_(backup_dir + kIndexCopyName),
        volume_(backup_dir + kFirstVolumeName),
        sums_(backup_dir + SumsName(1)) {}

  bool Run(SetReading* reading) {
    if (!FindSums()) return false;
    std::int64_t total = 0;
    if (!ReadIndex(index_copy_, total)) return false;
    // Only a set that is there can be said to lack its sums.
    if (!check_.checked()) ui_.ShowMessage(UncheckedText(sums_));
    std::vector<IndexRecord> records;
    if (!check_.IndexWhole() && !TakeAsEarlierVersions(total, records)) return false;
    return ReadData(total) && FilesWhole(reading);
  }

  // Unpacks straight from the set in the folder, checking it on the way: nothing is put
  // in place before every byte has matched its sums and `agreed` has said yes.
  bool Restore(const std::function<bool()>& agreed, SetReading* reading, RecordsGuard* guard,
               UndoKeeping* undo) {
    if (!FindSums()) return false;
    std::int64_t total = 0;
    std::vector<IndexRecord> records;
    if (!ReadIndexInPlace(index_copy_, total, records)) return false;
    if (!check_.checked()) ui_.ShowMessage(UncheckedText(sums_));
    if (!check_.IndexWhole() && !TakeAsEarlierVersions(total, records)) return false;
    if (!VolumeNotLonger(total)) return false;
    ui_.StartProgress(0, static_cast<std::int32_t>(total));
    // A set whose files are all empty needs no volume.
    FilePtr volume;
    if (total > 0) {
      if (!OpenSource(volume_, volume)) return false;
      if (volume->Size() < total) {
        volume->Close();
        return Refuse(kVolumeTooShort + volume_);
      }
      // Said before a byte is written, when the length alone shows it.
      if (check_.checked() && volume->Size() != check_.expected().volume.length) {
        volume->Close();
        return Refuse(kDamagedCopy + volume_);
      }
    }
    check_.StartVolume();
    BlockProgress progress(ui_);
    UnpackSource source{index_copy_,
                        volume.get(),
                        [&](const char* bytes, std::size_t n) {
                          check_.AddData(bytes, n);
                          progress.Advance(static_cast<std::int64_t>(n));
                        },
                        [&] {
                          // The block the data ends in.
                          progress.Finish();
                          if (!SetWhole(volume, total)) return false;
                          if (reading != nullptr) *reading = Reading();
                          // The bar and the last file's name go before the question.
                          ui_.ShowProgressBar(false);
                          ui_.SetStatus("");
                          return agreed();
                        },
                        guard,
                        undo,
                        /*asks_before_commit=*/true};
    if (!UnpackRecords(program_dir_, records, source, ui_, fs_)) {
      if (volume) volume->Close();
      return false;
    }
    ui_.ShowSuccess(Text(restore_msg::kSuccess));
    return true;
  }

 private:
  bool FindSums() {
    switch (LookForSums(sums_)) {
      case FirstSums::kFound:
      case FirstSums::kNone:
        return true;
      case FirstSums::kCannotOpen:
        return Refuse(WithCause(Text(restore_msg::kOpenError) + sums_, sums_cause_));
      case FirstSums::kDamaged:
      case FirstSums::kUnfinished:
        break;
    }
    return Refuse(kDamagedSums + sums_);
  }

  // Where the set has no sums to tell: false, after telling the user, when its volume
  // holds more than the `total` its index lists, as a volume of another set would.
  bool VolumeNotLonger(std::int64_t total) {
    if (check_.checked()) return true;
    const auto found = fs_.Find(backup_dir_, kFirstVolumeName);
    if (!found || found->size <= total) return true;
    return Refuse(kVolumeTooLong + volume_);
  }

  // For an index that differs from its sums: the set is refused as damaged, unless it
  // looks like an earlier version's, which is then read as a set without sums where
  // `without_sums_` lets it, its index read again into `records` through the tests of a
  // set without sums. False after telling the user.
  bool TakeAsEarlierVersions(std::int64_t total, std::vector<IndexRecord>& records) {
    if (!LooksLikeEarlierVersions(backup_dir_, total)) return Refuse(kDamagedCopy + index_copy_);
    if (!ReadWithoutSums("w folderze " + backup_dir_, sums_, without_sums_)) return false;
    records.clear();
    std::int64_t again = 0;
    return ReadIndexInPlace(index_copy_, again, records);
  }

  // Copies volume 1 into the staging data file; the set is refused unless it gives at
  // least the `total` bytes its index lists. A total of 0 needs no volume.
  bool ReadData(std::int64_t total) {
    FilePtr data;
    if (!CreateStaging(staging_data_, data)) return false;
    ui_.StartProgress(0, static_cast<std::int32_t>(total));
    if (!VolumeNotLonger(total)) return false;
    if (total > 0) {
      FilePtr volume;
      if (!OpenSource(volume_, volume)) return false;
      ui_.SetStatus(Text(restore_msg::kCopying) + volume_);
      std::vector<char> buffer(kBufferSize);
      std::int64_t read = 0;
      const bool complete = CopyVolume(*volume, *data, buffer, read);
      // The pass that finds the end of the volume shows the position once more.
      if (complete) ShowPosition(read);
      volume->DoneReading();
      volume->Close();
      if (!complete || read < total) {
        return complete ? Refuse(kVolumeTooShort + volume_) : RefuseNoRoom(staging_data_);
      }
      if (check_.checked() && check_.VolumeRead() != check_.expected().volume) {
        return Refuse(kDamagedCopy + volume_);
      }
    }
    data->Close();
    ui_.SetStatus("");
    return true;
  }

  // Once the files are written: the rest of the volume, which its checksum covers too,
  // then the verdict of the sums. False after telling the user.
  bool SetWhole(FilePtr& volume, std::int64_t total) {
    if (volume) {
      if (check_.checked()) {
        std::vector<char> buffer(kBufferSize);
        for (std::size_t got; (got = volume->Read(buffer.data(), buffer.size())) > 0;) {
          check_.AddData(buffer.data(), got);
        }
      }
      volume->DoneReading();
      volume->Close();
    }
    if (check_.checked() && total > 0 && check_.VolumeRead() != check_.expected().volume) {
      return Refuse(kDamagedCopy + volume_);
    }
    if (const auto name = check_.DamagedFile()) return Refuse(kDamagedFileInSet + *name);
    return true;
  }

  const WithoutSums without_sums_;
  const std::string backup_dir_;
  const std::string program_dir_;
  const std::string index_copy_;
  const std::string volume_;
  const std::string sums_;
};

}  // namespace

bool ReadFromFolder(const std::string& backup_dir, const std::string& program_dir,
                    UserInterface& ui, FileSystem& fs, SetReading* reading,
                    WithoutSums without_sums) {
  FolderReader reader(backup_dir, program_dir, ui, fs, without_sums);
  if (reader.Run(reading)) return true;
  if (reading != nullptr) reading->no_room = reader.no_room();
  return false;
}

bool RestoreFromFolder(const std::string& backup_dir, const std::string& program_dir,
                       UserInterface& ui, FileSystem& fs, const std::function<bool()>& agreed,
                       SetReading* reading, WithoutSums without_sums, RecordsGuard* guard,
                       UndoKeeping* undo) {
  FolderReader reader(backup_dir, program_dir, ui, fs, without_sums);
  if (reader.Restore(agreed, reading, guard, undo)) return true;
  if (reading != nullptr) reading->no_room = reader.no_room();
  return false;
}

}  // namespace mero
