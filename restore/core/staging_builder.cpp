#include "restore/core/staging_builder.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/format/archive_format.h"
#include "common/messages.h"
#include "common/open_or_report.h"
#include "common/platform/io_error.h"

namespace mero {
namespace {

using restore_msg::Text;

constexpr std::int64_t kBlock = 2048;
// The index is read and written this many records at a time.
constexpr std::size_t kRecordsPerBlock = 4096;
// The largest total the index's sizes may add up to.
constexpr std::int64_t kMaxTotal = std::numeric_limits<std::int32_t>::max();

const char* const kDamagedIndex = "Uszkodzony indeks archiwum: ";

enum class Copied { kComplete, kNoSpace, kDamaged };

// Copies the whole records of `from` into `to` in blocks, adding up their sizes into
// `total`. More records than an archive holds, a record with a negative size, or a total
// past what the format holds, is damage; the first is refused before anything is read.
Copied CopyIndex(File& from, File& to, std::int64_t& total) {
  std::int64_t records = from.Size() / static_cast<std::int64_t>(kRecordSize);
  total = 0;
  if (records > kMaxRecords) return Copied::kDamaged;
  std::vector<unsigned char> block(kRecordSize * kRecordsPerBlock);
  while (records > 0) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(records, static_cast<std::int64_t>(kRecordsPerBlock)));
    const std::size_t bytes = count * kRecordSize;
    if (from.Read(block.data(), bytes) != bytes) {
      throw IoError(from.path(), EIO, "plik skrócił się podczas odczytu");
    }
    for (std::size_t at = 0; at < bytes; at += kRecordSize) {
      const std::int32_t size = DecodeRecord(block.data() + at).size;
      total += size;
      if (size < 0 || total > kMaxTotal) return Copied::kDamaged;
    }
    if (to.Write(block.data(), bytes) != bytes) return Copied::kNoSpace;
    records -= static_cast<std::int64_t>(count);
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
