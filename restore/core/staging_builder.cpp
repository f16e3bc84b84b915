/*
 * Rebuilds the staging index and data files in the program folder from a transfer set, or only
 * reads the set's index, while a SetCheck follows the bytes as they pass. LookForSums has to come
 * first, because it settles whether the set is checked and IndexAccepted depends on that. The
 * index then yields the total, CopyVolume appends each volume, and FilesWhole gives the verdict.
 * Files made through CreateStaging are registered with made_, and only FilesWhole tells it to keep
 * them. Most failures are shown to the user and returned as false, but an index that shrinks while
 * being read throws IoError.
 */
#include "restore/core/staging_builder.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/format/archive_format.h"
#include "common/platform/io_error.h"
#include "common/run/block_progress.h"
#include "common/run/copy.h"
#include "common/run/open_or_report.h"
#include "common/run/sums_file.h"
#include "common/ui/messages.h"
#include "restore/core/index_rules.h"

namespace mero {
namespace {

using restore_msg::Text;

// The index is read and written this many records at a time.
constexpr std::size_t kRecordsPerBlock = 4096;
// kNoSpace stands for a write that took fewer bytes than it was given; a short read is thrown
// instead.
enum class Copied { kComplete, kNoSpace, kDamaged };
constexpr std::size_t kEarlierVersionBuffer = std::size_t{1} << 20;

// "Kopię w folderze K zapisała prawdopodobnie wcześniejsza wersja programu…".
std::string EarlierVersionText(const std::string& where, const std::string& sums) {
  return "Kopię " + where +
         " zapisała prawdopodobnie wcześniejsza wersja programu, która nie zapisuje sum "
         "kontrolnych: indeks i plik danych zgadzają się ze sobą, a plik sum kontrolnych " +
         sums + " jest starszy od nich i opisuje inną kopię.";
}
// This and the two texts below start with a space because they are appended to EarlierVersionText.
const char* const kEarlierVersionAsk = " Odtworzyć ją bez sprawdzania sum kontrolnych?";
const char* const kEarlierVersionRefused =
    " Aby odtworzyć ją bez sprawdzania sum kontrolnych, uruchom program ponownie z opcją "
    "--without-sums.";
const char* const kEarlierVersionTaken =
    " Kopia zostanie odczytana bez sprawdzania sum kontrolnych.";

// Copies the whole records of `from` into `to` in blocks (when `to` is not null), decoding
// them into `records` and adding up their sizes into `total`, and shows each to `check`.
// More records than an archive holds is damage, refused before anything is read.
Copied CopyIndex(File& from, File* to, std::vector<IndexRecord>& records, std::int64_t& total,
                 SetCheck& check) {
  const std::int64_t length = from.Size();
  // The division drops a tail shorter than one record; IndexRead below still gets the full length,
  // tail included.
  std::int64_t left = length / static_cast<std::int64_t>(kRecordSize);
  total = 0;
  if (left > kMaxRecords) return Copied::kDamaged;
  check.StartIndex();
  std::vector<unsigned char> block(kRecordSize * kRecordsPerBlock);
  while (left > 0) {
    // The last block may be shorter: 10000 records go as 4096, 4096 and 1808.
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(kRecordsPerBlock)));
    const std::size_t bytes = count * kRecordSize;
    // The count came from the file's size, so fewer bytes here mean that the file changed after it
    // was measured.
    if (from.Read(block.data(), bytes) != bytes) {
      throw IoError(from.path(), EIO, "plik skrócił się podczas odczytu");
    }
    for (std::size_t at = 0; at < bytes; at += kRecordSize) {
      records.push_back(DecodeRecord(block.data() + at));
      total += records.back().size;
      check.AddRecord(block.data() + at, records.back());
    }
    // Leaving here skips IndexRead, and total and records then cover only the part read so far.
    if (to != nullptr && to->Write(block.data(), bytes) != bytes) return Copied::kNoSpace;
    left -= static_cast<std::int64_t>(count);
  }
  check.IndexRead(length);
  return Copied::kComplete;
}

}  // namespace

// The staging paths are plain concatenations, so program_dir must end in a separator.
StagingBuilder::StagingBuilder(const std::string& program_dir, UserInterface& ui, FileSystem& fs)
    : ui_(ui),
      fs_(fs),
      made_(fs),
      program_dir_(program_dir),
      staging_index_(program_dir + kStagingIndexName),
      staging_data_(program_dir + kStagingDataName) {}

bool StagingBuilder::ReadIndex(const std::string& index_copy, std::int64_t& total) {
  FilePtr source;
  // The source is opened before the staging index is created, so an unreadable index copy leaves
  // nothing to remove.
  if (!OpenSource(index_copy, source)) return false;
  FilePtr index;
  if (!CreateStaging(staging_index_, index)) return false;
  std::vector<IndexRecord> records;
  const Copied copied = CopyIndex(*source, index.get(), records, total, check_);
  source->Close();
  index->Close();
  if (copied == Copied::kDamaged) return Refuse(restore_msg::kDamagedIndex + index_copy);
  if (copied == Copied::kNoSpace) return RefuseNoRoom(staging_index_);
  return IndexAccepted(records, index_copy);
}

// Records are appended, so the caller passes an empty vector. Without a file to write, kNoSpace
// cannot occur and only kDamaged is tested.
bool StagingBuilder::ReadIndexInPlace(const std::string& index_copy, std::int64_t& total,
                                      std::vector<IndexRecord>& records) {
  FilePtr source;
  if (!OpenSource(index_copy, source)) return false;
  const Copied copied = CopyIndex(*source, nullptr, records, total, check_);
  source->Close();
  if (copied == Copied::kDamaged) return Refuse(restore_msg::kDamagedIndex + index_copy);
  return IndexAccepted(records, index_copy);
}

// True does not yet mean a sound index: for a checked set the caller still has to ask IndexWhole.
bool StagingBuilder::IndexAccepted(const std::vector<IndexRecord>& records,
                                   const std::string& index_copy) {
  // An index its sums find damaged is refused by the caller as damaged, not for the names
  // the damage made.
  if (check_.checked() && !check_.IndexWhole()) return true;
  // Refused here, before any data is read, by the tests the unpacking runs again.
  if (const auto refusal = IndexRefusal(records, index_copy, program_dir_)) return Refuse(*refusal);
  return true;
}

StagingBuilder::FirstSums StagingBuilder::LookForSums(const std::string& path) {
  SetSums sums;
  const SumsRead found = ReadSumsFile(fs_, path, sums, &sums_cause_);
  // A sums file that reads well but names another medium, say 2, is not usable and ends as
  // kDamaged below.
  const bool usable = found == SumsRead::kRead && sums.medium == 1;
  // Set on every path, so that an expectation from an earlier call does not outlive a failed one.
  check_.Expect(usable ? std::optional<SetSums>(sums) : std::nullopt);
  if (usable) return FirstSums::kFound;
  switch (found) {
    case SumsRead::kMissing:
      return FirstSums::kNone;
    case SumsRead::kNewer:
      newer_sums_ = true;
      return FirstSums::kNone;
    case SumsRead::kCannotOpen:
      return FirstSums::kCannotOpen;
    case SumsRead::kUnfinished:
      return FirstSums::kUnfinished;
    case SumsRead::kRead:
    case SumsRead::kDamaged:
      break;
  }
  return FirstSums::kDamaged;
}

// Call only while the check holds sums, since expected() dereferences them.
bool StagingBuilder::LooksLikeEarlierVersions(const std::string& dir, std::int64_t total) {
  const std::string index_path = dir + kIndexCopyName;
  const std::string volume_path = dir + kFirstVolumeName;
  // What costs no read of the volume first: a damaged index is refused without one.
  const auto sums = fs_.ModifiedTime(dir + SumsName(1));
  const auto index = fs_.ModifiedTime(index_path);
  const auto data = fs_.ModifiedTime(volume_path);
  // The comparison is strict: a sums file with the same time as the index or the volume is not
  // older, and a time that cannot be read also gives false.
  if (!sums || !index || !data || *sums >= *index || *sums >= *data) return false;
  const auto found = fs_.Find(dir, kFirstVolumeName);
  if (!found || found->size != total || fs_.Examine(volume_path) != 0) return false;
  const Piece& listed = check_.expected().volume;
  // A differing length already proves other bytes: with a total of 5000 and 7000 listed, the
  // answer is true without reading the volume.
  if (total != listed.length) return true;
  FilePtr volume;
  if (fs_.Open(volume_path, Access::Read, volume) != 0) return false;
  std::vector<char> buffer(kEarlierVersionBuffer);
  // The lengths are equal here, so only the checksum can tell the two apart.
  const bool differs = SumToEnd(*volume, buffer) != listed;
  volume->Close();
  return differs;
}

bool StagingBuilder::ReadWithoutSums(const std::string& where, const std::string& sums,
                                     WithoutSums policy) {
  const std::string text = EarlierVersionText(where, sums);
  switch (policy) {
    case WithoutSums::kRefuse:
      return Refuse(text + kEarlierVersionRefused);
    case WithoutSums::kAsk:
      if (!ui_.AskCaution(text + kEarlierVersionAsk)) return false;
      break;
    case WithoutSums::kAllow:
      ui_.ShowMessage(text + kEarlierVersionTaken);
      break;
  }
  // From here checked() is false, so the sums that did not match no longer decide anything.
  check_.Expect(std::nullopt);
  return true;
}

std::string StagingBuilder::UncheckedText(const std::string& path) const {
  return newer_sums_ ? kUncheckedNewerSet + path + kNewerSums : kUncheckedSet + path;
}

SetReading StagingBuilder::Reading() const {
  // expected() may be called only on a checked set, hence the test before each use.
  return {check_.checked(), check_.Files(),
          check_.checked() ? check_.expected().info : std::nullopt,
          check_.checked() ? check_.expected().set.Hex() : ""};
}

bool StagingBuilder::FilesWhole(SetReading* reading) {
  // Returning before Keep leaves the staging pair to be removed by made_.
  if (const auto name = check_.DamagedFile()) return Refuse(kDamagedFileInSet + *name);
  if (reading != nullptr) *reading = Reading();
  made_.Keep();
  return true;
}

// The buffer must not be empty, as a read of zero bytes is taken for the end of the volume.
bool StagingBuilder::CopyVolume(File& volume, File& data, std::vector<char>& buffer,
                                std::int64_t& read) {
  check_.StartVolume();
  BlockProgress progress(ui_, read);
  for (;;) {
    const std::size_t got = volume.Read(buffer.data(), buffer.size());
    check_.AddData(buffer.data(), got);
    progress.Advance(static_cast<std::int64_t>(got));
    progress.Finish();
    // Updated before the write, so on false the count includes the block that did not fit.
    read = progress.position();
    if (got == 0) return true;
    if (data.Write(buffer.data(), got) != got) return false;
  }
}

void StagingBuilder::ShowPosition(std::int64_t read) {
  ui_.SetProgress(ProgressValue(read));
}

bool StagingBuilder::OpenSource(const std::string& path, FilePtr& out) {
  return OpenOrReport(fs_, ui_, path, Access::Read, out);
}

bool StagingBuilder::Refuse(const std::string& text) {
  ui_.ShowMessage(text);
  return false;
}

bool StagingBuilder::CreateStaging(const std::string& path, FilePtr& out) {
  if (const int code = fs_.Create(path, out)) {
    return Refuse(WithCause(Text(restore_msg::kCreateError) + path, code));
  }
  // Registered only once created, so a file that could not be made is not among those to remove.
  made_.Add(path);
  return true;
}

bool StagingBuilder::RefuseNoRoom(const std::string& path) {
  // Reading() does not carry this flag; it is available through no_room().
  no_room_ = true;
  return Refuse(kWriteErrorText + path + kNoSpaceNote);
}

}  // namespace mero
