#include <vector>

#include "common/drive_ready.h"
#include "common/format/archive_format.h"
#include "common/messages.h"
#include "common/platform/run_lock.h"
#include "restore/core/staging_builder.h"
#include "restore/core/wczytaj.h"

namespace mero {
namespace {

using restore_msg::Text;

// The user sees one progress step per 2048-byte block; the system is asked for fewer,
// larger transfers.
constexpr std::size_t kBufferSize = std::size_t{256} << 10;

const char* const kTooFewData = "Na 255 dyskietkach jest mniej danych, niż podaje indeks archiwum.";

class DisketteReader : StagingBuilder {
 public:
  DisketteReader(char letter, const std::string& program_dir, UserInterface& ui,
                 DriveServices& drives, FileSystem& fs)
      : StagingBuilder(program_dir, ui, fs),
        program_dir_(program_dir),
        letter_(UpperDriveLetter(letter)),
        drives_(drives) {}

  bool Run() {
    if (!ui_.PromptForMedium(restore_msg::InsertDisketteText(1)) || !Ready()) return false;
    std::int64_t total = 0;
    {
      RunLock medium_lock;
      if (!TakeMedium(medium_lock) || !ReadIndex(drives_.Root(letter_) + kIndexCopyName, total)) {
        return false;
      }
    }

    FilePtr data;
    if (const int code = fs_.Create(staging_data_, data)) {
      return Refuse(WithCause(Text(restore_msg::kCreateError) + staging_data_, code));
    }
    ui_.StartProgress(0, static_cast<std::int32_t>(total));
    std::vector<char> buffer(kBufferSize);
    std::int64_t read = 0;
    // Each volume is read whole; the total is reached only between volumes.
    for (int volume = 1; read < total; ++volume) {
      if (volume > kMaxVolumes) {
        data.reset();
        return Discard(kTooFewData);
      }
      // The first volume is on the medium that holds the index.
      if (volume > 1 && !ui_.PromptForMedium(restore_msg::InsertDisketteText(volume))) {
        return false;
      }
      if (!Ready()) return false;
      const std::string path = drives_.Root(letter_) + VolumeName(volume);
      RunLock medium_lock;
      if (!TakeMedium(medium_lock)) return false;
      FilePtr source;
      if (!OpenSource(path, source)) return false;
      ui_.SetStatus(Text(restore_msg::kCopying) + path);
      const bool complete = CopyVolume(*source, *data, buffer, read);
      source->DoneReading();
      source->Close();
      if (!complete) {
        data.reset();
        return Discard(NoSpaceText(staging_data_));
      }
    }
    data->Close();
    ui_.SetStatus("");
    return true;
  }

 private:
  bool Ready() { return DriveReady(letter_, Program::kRestore, ui_, drives_); }

  // Held only while this medium is read: the user swaps media at the prompts.
  bool TakeMedium(RunLock& lock) {
    const std::string root = drives_.Root(letter_);
    return lock.TryTake(root, program_dir_) || Refuse(kTransferBusy + root);
  }

  const std::string program_dir_;
  const char letter_;
  DriveServices& drives_;
};

}  // namespace

bool ReadFromDiskettes(char letter, const std::string& program_dir, UserInterface& ui,
                       DriveServices& drives, FileSystem& fs) {
  return DisketteReader(letter, program_dir, ui, drives, fs).Run();
}

}  // namespace mero
