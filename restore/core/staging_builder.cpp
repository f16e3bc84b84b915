#include "restore/core/staging_builder.h"

#include <algorithm>
#include <cerrno>

#include "common/format/archive_format.h"
#include "common/messages.h"
#include "common/open_or_report.h"
#include "common/platform/io_error.h"

namespace mero {
namespace {

using restore_msg::Text;

constexpr std::int64_t kBlock = 2048;
// The largest total the index's sizes may add up to.
constexpr std::int64_t kMaxTotal = std::numeric_limits<std::int32_t>::max();

const char* const kDamagedIndex = "Uszkodzony indeks archiwum: ";

enum class Copied { kComplete, kNoSpace, kDamaged };

// Copies the whole records of `from` into `to`, adding up their sizes into `total`.
// A record with a negative size, or a total past what the format holds, is damage.
Copied CopyIndex(File& from, File& to, std::int64_t& total) {
  const std::int64_t records = from.Size() / static_cast<std::int64_t>(kRecordSize);
  RecordBytes record{};
  total = 0;
  for (std::int64_t i = 0; i < records; ++i) {
    if (from.Read(record.data(), record.size()) != record.size()) {
      throw IoError(from.path(), EIO, "plik skrócił się podczas odczytu");
    }
    const std::int32_t size = DecodeRecord(record.data()).size;
    total += size;
    if (size < 0 || total > kMaxTotal) return Copied::kDamaged;
    if (to.Write(record.data(), record.size()) != record.size()) return Copied::kNoSpace;
  }
  return Copied::kComplete;
}

}  // namespace

StagingBuilder::StagingBuilder(const std::string& program_dir, UserInterface& ui, FileSystem& fs)
    : ui_(ui),
      fs_(fs),
      staging_index_(program_dir + kStagingIndexName),
      staging_data_(program_dir + kStagingDataName) {}

bool StagingBuilder::ReadIndex(const std::string& index_copy, std::int64_t& total) {
  FilePtr source;
  if (!OpenSource(index_copy, source)) return false;
  FilePtr index;
  if (const int code = fs_.Create(staging_index_, index)) {
    return Refuse(WithCause(Text(restore_msg::kCreateError) + staging_index_, code));
  }
  const Copied copied = CopyIndex(*source, *index, total);
  source->Close();
  index->Close();
  if (copied == Copied::kDamaged) return Discard(kDamagedIndex + index_copy);
  if (copied == Copied::kNoSpace) return Discard(NoSpaceText(staging_index_));
  return true;
}

bool StagingBuilder::CopyVolume(File& volume, File& data, std::vector<char>& buffer,
                                std::int64_t& read) {
  for (;;) {
    const std::size_t got = volume.Read(buffer.data(), buffer.size());
    const std::int64_t end = read + static_cast<std::int64_t>(got);
    while (read < end) {
      read = std::min(read + kBlock, end);
      ShowPosition(read);
    }
    if (got == 0) return true;
    if (data.Write(buffer.data(), got) != got) return false;
  }
}

void StagingBuilder::ShowPosition(std::int64_t read) {
  ui_.SetProgress(static_cast<std::int32_t>(std::min(read, kMaxTotal)));
}

bool StagingBuilder::OpenSource(const std::string& path, FilePtr& out) {
  return OpenOrReport(fs_, ui_, path, Access::Read, out);
}

bool StagingBuilder::Refuse(const std::string& text) {
  ui_.ShowMessage(text);
  return false;
}

bool StagingBuilder::Discard(const std::string& text) {
  ui_.ShowMessage(text);
  fs_.Delete(staging_index_);
  fs_.Delete(staging_data_);
  return false;
}

std::string StagingBuilder::NoSpaceText(const std::string& path) {
  return kWriteErrorText + path + kNoSpaceNote;
}

}  // namespace mero
