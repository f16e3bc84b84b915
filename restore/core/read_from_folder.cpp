#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "common/archive_format.h"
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
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

const char* const kVolumeTooShort = "Plik jest krótszy, niż podaje indeks archiwum: ";

class FolderReader {
 public:
  FolderReader(const std::string& backup_dir, const std::string& program_dir, UserInterface& ui,
               FileSystem& fs)
      : ui_(ui),
        fs_(fs),
        index_copy_(backup_dir + kIndexCopyName),
        volume_(backup_dir + kFirstVolumeName),
        staging_index_(program_dir + kStagingIndexName),
        staging_data_(program_dir + kStagingDataName) {}

  bool Run() {
    std::int64_t total = 0;
    return ReadIndex(total) && ReadData(total);
  }

 private:
  bool Refuse(const std::string& text) {
    ui_.ShowMessage(text);
    return false;
  }

  // Copies the index copy into the staging index and adds up the sizes it lists.
  bool ReadIndex(std::int64_t& total) {
    FilePtr source;
    if (!OpenSource(index_copy_, source)) return false;
    FilePtr index;
    if (fs_.Create(staging_index_, index) != 0) {
      return Refuse(Text(restore_msg::kCreateError) + staging_index_);
    }
    const Copied copied = CopyIndex(*source, *index, total);
    source->Close();
    index->Close();
    if (copied == Copied::kDamaged) return Discard(kDamagedIndex + index_copy_);
    if (copied == Copied::kNoSpace) return Discard(NoSpaceText(staging_index_));
    return true;
  }

  // Copies volume 1 into the staging data file; the set is refused unless it gives at
  // least the `total` bytes its index lists. A total of 0 needs no volume.
  bool ReadData(std::int64_t total) {
    FilePtr data;
    if (fs_.Create(staging_data_, data) != 0) {
      return Refuse(Text(restore_msg::kCreateError) + staging_data_);
    }
    ui_.StartProgress(0, static_cast<std::int32_t>(total));
    if (total > 0) {
      FilePtr volume;
      if (!OpenSource(volume_, volume)) return false;
      ui_.SetStatus(Text(restore_msg::kCopying) + volume_);
      std::int64_t read = 0;
      const bool complete = CopyVolume(*volume, *data, read);
      volume->DoneReading();
      volume->Close();
      if (!complete || read < total) {
        data.reset();
        return Discard(complete ? kVolumeTooShort + volume_ : NoSpaceText(staging_data_));
      }
    }
    data->Close();
    ui_.SetStatus("");
    return true;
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

  // Only read: a transfer set on a write-protected medium is restored as any other.
  bool OpenSource(const std::string& path, FilePtr& out) {
    if (!fs_.FileExists(path)) return Refuse(Text(restore_msg::kNoFile) + path);
    if (fs_.Open(path, Access::Read, out) != 0) {
      return Refuse(Text(restore_msg::kOpenError) + path);
    }
    return true;
  }

  // Copies the whole volume; false when the program folder's medium filled. The
  // position is shown for every 2048-byte block read, before it is written.
  bool CopyVolume(File& volume, File& data, std::int64_t& read) {
    std::vector<char> buffer(kBufferSize);
    for (;;) {
      const std::size_t got = volume.Read(buffer.data(), buffer.size());
      const std::int64_t end = read + static_cast<std::int64_t>(got);
      do {
        read = std::min(read + kBlock, end);
        ui_.SetProgress(static_cast<std::int32_t>(std::min(read, kMaxTotal)));
      } while (read < end);
      if (got == 0) return true;
      if (data.Write(buffer.data(), got) != got) return false;
    }
  }

  UserInterface& ui_;
  FileSystem& fs_;
  std::string index_copy_;
  std::string volume_;
  std::string staging_index_;
  std::string staging_data_;
};

}  // namespace

bool ReadFromFolder(const std::string& backup_dir, const std::string& program_dir,
                    UserInterface& ui, FileSystem& fs) {
  return FolderReader(backup_dir, program_dir, ui, fs).Run();
}

}  // namespace mero
