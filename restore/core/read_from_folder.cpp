#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/messages.h"
#include "common/sums_file.h"
#include "restore/core/staging_builder.h"
#include "restore/core/wczytaj.h"

namespace mero {
namespace {

using restore_msg::Text;

// The user sees one progress step per 2048-byte block; the system is asked for fewer,
// larger transfers.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

const char* const kVolumeTooShort = "Plik jest krótszy, niż podaje indeks archiwum: ";

class FolderReader : StagingBuilder {
 public:
  FolderReader(const std::string& backup_dir, const std::string& program_dir, UserInterface& ui,
               FileSystem& fs)
      : StagingBuilder(program_dir, ui, fs),
        index_copy_(backup_dir + kIndexCopyName),
        volume_(backup_dir + kFirstVolumeName),
        sums_(backup_dir + SumsName(1)) {}

  bool Run(SetReading* reading) {
    if (!FindSums()) return false;
    std::int64_t total = 0;
    if (!ReadIndex(index_copy_, total)) return false;
    // Only a set that is there can be said to lack its sums.
    if (!check_.checked()) ui_.ShowMessage(kUncheckedSet + sums_);
    if (!check_.IndexWhole()) return Refuse(kDamagedCopy + index_copy_);
    return ReadData(total) && FilesWhole(reading);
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

  // Copies volume 1 into the staging data file; the set is refused unless it gives at
  // least the `total` bytes its index lists. A total of 0 needs no volume.
  bool ReadData(std::int64_t total) {
    FilePtr data;
    if (!CreateStaging(staging_data_, data)) return false;
    ui_.StartProgress(0, static_cast<std::int32_t>(total));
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
        return Refuse(complete ? kVolumeTooShort + volume_ : NoSpaceText(staging_data_));
      }
      if (check_.checked() && check_.VolumeRead() != check_.expected().volume) {
        return Refuse(kDamagedCopy + volume_);
      }
    }
    data->Close();
    ui_.SetStatus("");
    return true;
  }

  const std::string index_copy_;
  const std::string volume_;
  const std::string sums_;
};

}  // namespace

bool ReadFromFolder(const std::string& backup_dir, const std::string& program_dir,
                    UserInterface& ui, FileSystem& fs, SetReading* reading) {
  return FolderReader(backup_dir, program_dir, ui, fs).Run(reading);
}

}  // namespace mero
