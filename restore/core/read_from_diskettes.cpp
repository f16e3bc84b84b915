#include "restore/core/read_from_diskettes.h"

#include <cerrno>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/run/copy.h"
#include "common/run/run_support.h"
#include "common/run/sums_file.h"
#include "common/ui/drive_ready.h"
#include "common/ui/messages.h"
#include "restore/core/staging_builder.h"

namespace mero {
namespace {

using restore_msg::Text;

// The user sees one progress step per 2048-byte block; the system is asked for fewer,
// larger transfers.
constexpr std::size_t kBufferSize = std::size_t{256} << 10;

const char* const kTooFewData = "Na 255 dyskietkach jest mniej danych, niż podaje indeks archiwum.";
const char* const kChecking = "Sprawdzanie pliku: ";
const char* const kNotTheFirstMedium = " - to nie jest pierwsza dyskietka kopii.";
// Why a medium is taken for one whose backup did not end.
const char* const kInterrupted = "archiwizacja została przerwana";
const char* const kLengthDiffers = "długość danych nie zgadza się z indeksem";

// "Na dyskietce nr n jest niepełna kopia (why): path".
std::string IncompleteMediumText(int medium, const std::string& why, const std::string& path) {
  return "Na dyskietce nr " + std::to_string(medium) + " jest niepełna kopia (" + why +
         "): " + path;
}

enum class Medium { kAccepted, kRefused, kGivenUp };

class DisketteReader : StagingBuilder {
 public:
  using StagingBuilder::no_room;

  DisketteReader(char letter, const std::string& program_dir, UserInterface& ui,
                 DriveServices& drives, FileSystem& fs, WithoutSums without_sums)
      : StagingBuilder(program_dir, ui, fs),
        without_sums_(without_sums),
        program_dir_(program_dir),
        letter_(UpperDriveLetter(letter)),
        drives_(drives),
        buffer_(kBufferSize) {}

  bool Run(SetReading* reading) {
    std::int64_t total = 0;
    for (;;) {
      const Medium first = ReadFirstMedium(total);
      if (first == Medium::kGivenUp) return false;
      if (first == Medium::kAccepted) break;
    }

    FilePtr data;
    if (!CreateStaging(staging_data_, data)) return false;
    ui_.StartProgress(0, static_cast<std::int32_t>(total));
    std::int64_t read = 0;
    // Each volume is read whole; the total is reached only between volumes.
    for (int volume = 1; read < total; ++volume) {
      if (volume > kMaxVolumes) {
        return Refuse(kTooFewData);
      }
      // The first volume is on the medium that holds the index.
      for (bool prompt = volume > 1;; prompt = true) {
        if (prompt) {
          medium_lock_.Release();
          if (!ui_.PromptForMedium(restore_msg::InsertDisketteText(volume))) return false;
        }
        if (!Ready() || !HoldMedium()) return false;
        const Medium medium = CheckMedium(volume);
        if (medium == Medium::kGivenUp) return false;
        if (medium == Medium::kAccepted) break;
      }
      const std::string path = drives_.Root(letter_) + VolumeName(volume);
      FilePtr source;
      if (!OpenSource(path, source)) return false;
      // Without sums, the index's total is all that ties the volumes to it: a volume
      // that brings more than the total still lacks is another set's.
      if (!check_.checked() && source->Size() > total - read) {
        return Refuse(IncompleteMediumText(volume, kLengthDiffers, path));
      }
      ui_.SetStatus(Text(restore_msg::kCopying) + path);
      const bool complete = CopyVolume(*source, *data, buffer_, read);
      source->DoneReading();
      source->Close();
      if (!complete) {
        return RefuseNoRoom(staging_data_);
      }
    }
    data->Close();
    ui_.SetStatus("");
    return FilesWhole(reading);
  }

 private:
  // Reads the index from the first medium, checked against its sums when it has them.
  Medium ReadFirstMedium(std::int64_t& total) {
    medium_lock_.Release();
    if (!ui_.PromptForMedium(restore_msg::InsertDisketteText(1)) || !Ready() || !HoldMedium()) {
      return Medium::kGivenUp;
    }
    const std::string root = drives_.Root(letter_);
    const std::string sums = root + SumsName(1);
    const std::string index = root + kIndexCopyName;
    switch (LookForSums(sums)) {
      case FirstSums::kFound:
      case FirstSums::kNone:
        break;
      case FirstSums::kCannotOpen:
        return Refused(WithCause(DamagedMediumText(1, kSumsUnreadable, sums), sums_cause_));
      case FirstSums::kDamaged:
        return Refused(DamagedMediumText(1, kSumsUnreadable, sums));
      case FirstSums::kUnfinished:
        return Refused(IncompleteMediumText(1, kInterrupted, sums));
    }
    // A backup takes the index away before anything else of the medium: sums or a volume
    // without it are what a backup left that did not end.
    if (fs_.Examine(index) == ENOENT &&
        (check_.checked() || fs_.Examine(root + VolumeName(1)) != ENOENT)) {
      return Refused(IncompleteMediumText(1, kInterrupted, index));
    }
    // A medium with nothing of a set is not the first one: asked for again, as later
    // ones are.
    if (!fs_.FileExists(index)) {
      return Refused(Text(restore_msg::kNoFile) + index + kNotTheFirstMedium);
    }
    if (!ReadIndex(index, total)) return Medium::kGivenUp;
    // Only a set that is there can be said to lack its sums.
    if (!check_.checked()) ui_.ShowMessage(UncheckedText(sums));
    if (!check_.IndexWhole()) {
      if (!LooksLikeEarlierVersions(root, total)) {
        return Refused(DamagedMediumText(1, kSumDiffers, index));
      }
      if (!ReadWithoutSums(std::string("na dyskietce w stacji ") + letter_, sums, without_sums_)) {
        return Medium::kGivenUp;
      }
      // Once more, through the tests of a set without sums.
      if (!ReadIndex(index, total)) return Medium::kGivenUp;
    }
    return Medium::kAccepted;
  }

  // For a checked set: whether the medium in the drive is medium `volume` of the set,
  // whole, read once through before any of it is copied.
  Medium CheckMedium(int volume) {
    if (!check_.checked()) return Medium::kAccepted;
    const std::string root = drives_.Root(letter_);
    const std::string sums_path = root + SumsName(volume);
    SetSums sums;
    int cause = 0;
    switch (ReadSumsFile(fs_, sums_path, sums, &cause)) {
      case SumsRead::kRead:
        break;
      case SumsRead::kMissing:
        return Refused(NotThisMediumText(letter_, volume));
      case SumsRead::kCannotOpen:
        return Refused(WithCause(DamagedMediumText(volume, kSumsUnreadable, sums_path), cause));
      case SumsRead::kDamaged:
      case SumsRead::kNewer:  // the first medium's were this version's
        return Refused(DamagedMediumText(volume, kSumsUnreadable, sums_path));
      case SumsRead::kUnfinished:
        return Refused(IncompleteMediumText(volume, kInterrupted, sums_path));
    }
    if (sums.set != check_.expected().set || sums.medium != volume) {
      return Refused(NotThisMediumText(letter_, volume));
    }
    const std::string path = root + VolumeName(volume);
    FilePtr source;
    if (!fs_.FileExists(path) || fs_.Open(path, Access::Read, source) != 0) {
      return Refused(DamagedMediumText(volume, kFileMissing, path));
    }
    ui_.SetStatus(kChecking + path);
    const Piece read = SumToEnd(*source, buffer_);
    source->Close();
    if (read != sums.volume) {
      return Refused(DamagedMediumText(volume, kSumDiffers, path));
    }
    return Medium::kAccepted;
  }

  Medium Refused(const std::string& text) {
    ui_.ShowMessage(text);
    return Medium::kRefused;
  }

  bool Ready() { return DriveReady(letter_, Program::kRestore, ui_, drives_); }

  // Held only while one medium is read: the user swaps media at the prompts.
  bool HoldMedium() { return medium_lock_.Take(drives_.Root(letter_), program_dir_, ui_); }

  const WithoutSums without_sums_;
  const std::string program_dir_;
  const char letter_;
  DriveServices& drives_;
  std::vector<char> buffer_;
  MediumLock medium_lock_;
};

}  // namespace

bool ReadFromDiskettes(char letter, const std::string& program_dir, UserInterface& ui,
                       DriveServices& drives, FileSystem& fs, SetReading* reading,
                       WithoutSums without_sums) {
  DisketteReader reader(letter, program_dir, ui, drives, fs, without_sums);
  if (reader.Run(reading)) return true;
  if (reading != nullptr) reading->no_room = reader.no_room();
  return false;
}

}  // namespace mero
