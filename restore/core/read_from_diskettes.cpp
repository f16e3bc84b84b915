#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "common/archive_format.h"
#include "common/drive_ready.h"
#include "common/io_error.h"
#include "common/messages.h"
#include "restore/core/index_copy.h"
#include "restore/core/wczytaj.h"

namespace mero {
namespace {

using restore_msg::Text;

// The user sees one progress step per 2048-byte block; the system is asked for fewer,
// larger transfers.
constexpr std::int64_t kBlock = 2048;
constexpr std::size_t kBufferSize = std::size_t{256} << 10;

const char* const kTooFewData = "Na 255 dyskietkach jest mniej danych, niż podaje indeks archiwum.";

class DisketteReader {
 public:
  DisketteReader(char letter, const std::string& program_dir, UserInterface& ui,
                 DriveServices& drives, FileSystem& fs)
      : letter_(UpperDriveLetter(letter)),
        ui_(ui),
        drives_(drives),
        fs_(fs),
        staging_index_(program_dir + kStagingIndexName),
        staging_data_(program_dir + kStagingDataName) {}

  bool Run() {
    if (!ui_.PromptForMedium(restore_msg::InsertDisketteText(1)) || !Ready()) return false;
    std::int64_t total = 0;
    {
      const std::string index_copy = drives_.Root(letter_) + kIndexCopyName;
      FilePtr source;
      if (!OpenSource(index_copy, source)) return false;
      FilePtr index;
      if (fs_.Create(staging_index_, index) != 0) {
        return Refuse(Text(restore_msg::kCreateError) + staging_index_);
      }
      const Copied copied = CopyIndex(*source, *index, total);
      source->Close();
      index->Close();
      if (copied == Copied::kDamaged) return Discard(kDamagedIndex + index_copy);
      if (copied == Copied::kNoSpace) return Discard(NoSpaceText(staging_index_));
    }

    FilePtr data;
    if (fs_.Create(staging_data_, data) != 0) {
      return Refuse(Text(restore_msg::kCreateError) + staging_data_);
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

  bool Refuse(const std::string& text) {
    ui_.ShowMessage(text);
    return false;
  }

  // A staging pair that does not match its index must not stay to be unpacked later.
  bool Discard(const std::string& text) {
    ui_.ShowMessage(text);
    fs_.Delete(staging_index_);
    fs_.Delete(staging_data_);
    return false;
  }

  static std::string NoSpaceText(const std::string& path) {
    return kWriteError + path + kNoSpaceNote;
  }

  // Only read: a write-protected medium is restored as any other.
  bool OpenSource(const std::string& path, FilePtr& out) {
    if (!fs_.FileExists(path)) return Refuse(Text(restore_msg::kNoFile) + path);
    if (fs_.Open(path, Access::Read, out) != 0) {
      return Refuse(Text(restore_msg::kOpenError) + path);
    }
    return true;
  }

  // Copies the whole volume; false when the program folder's medium filled. The
  // position is shown for every 2048-byte block read, before it is written.
  bool CopyVolume(File& volume, File& data, std::vector<char>& buffer, std::int64_t& read) {
    for (;;) {
      const std::size_t got = volume.Read(buffer.data(), buffer.size());
      const std::int64_t end = read + static_cast<std::int64_t>(got);
      while (read < end) {
        read = std::min(read + kBlock, end);
        ui_.SetProgress(static_cast<std::int32_t>(std::min(read, kMaxTotal)));
      }
      if (got == 0) return true;
      if (data.Write(buffer.data(), got) != got) return false;
    }
  }

  const char letter_;
  UserInterface& ui_;
  DriveServices& drives_;
  FileSystem& fs_;
  const std::string staging_index_;
  const std::string staging_data_;
};

}  // namespace

bool ReadFromDiskettes(char letter, const std::string& program_dir, UserInterface& ui,
                       DriveServices& drives, FileSystem& fs) {
  return DisketteReader(letter, program_dir, ui, drives, fs).Run();
}

}  // namespace mero
