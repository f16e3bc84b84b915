#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/checksum.h"
#include "common/format/set_sums.h"

namespace mero {

// Texts of the checks made while a set is read. Each leads a path or a file's name.
extern const char* const kUncheckedSet;       // a set without sums, read unchecked
extern const char* const kUncheckedNewerSet;  // one whose sums this version cannot read
extern const char* const kDamagedCopy;        // a file of the set whose checksum differs
extern const char* const kDamagedFileInSet;   // a packed file whose checksum differs
// "Dyskietka nr n jest uszkodzona (why): path".
std::string DamagedMediumText(int medium, const std::string& why, const std::string& path);
// The medium in drive `letter` is not medium n of the set being read.
std::string NotThisMediumText(char letter, int medium);
// The reasons DamagedMediumText gives.
extern const char* const kSumDiffers;
extern const char* const kSumsUnreadable;
extern const char* const kFileMissing;

// A file of a set and the checksum of its bytes as they were read.
struct FileSum {
  std::string name;
  std::int64_t size = 0;
  Checksum sum;

  bool operator==(const FileSum&) const = default;
};

// Follows a set as it is read: the checksums of its index copy, of each volume and of
// each packed file, made from the bytes as they pass, and what its sums files say they
// must be. A set whose first medium has no sums is followed all the same, unchecked.
class SetCheck {
 public:
  // The set is checked against `first`, the sums of its first medium; with nothing, it
  // is read unchecked.
  void Expect(std::optional<SetSums> first) { expected_ = std::move(first); }
  bool checked() const { return expected_.has_value(); }
  const SetSums& expected() const { return *expected_; }

  // Each record of the index copy in turn, from a start, then the length of the whole
  // file.
  void StartIndex();
  void AddRecord(const unsigned char* bytes, const IndexRecord& record);
  void IndexRead(std::int64_t length);
  // False when the set is checked and the index copy is not the one its sums describe.
  bool IndexWhole() const;

  // The data from the first byte of the first volume on, in order.
  void StartVolume();
  void AddData(const char* bytes, std::size_t n);
  // The length and checksum of what was added since StartVolume.
  Piece VolumeRead() const { return {volume_length_, volume_sum_.Result()}; }

  // The first packed file whose bytes differ from its sums; nothing when all match, or
  // when the set is unchecked.
  std::optional<std::string> DamagedFile() const;
  // Every file the index lists with the checksum of its bytes; complete once the data
  // has reached the total of the index.
  const std::vector<FileSum>& Files() const { return files_; }

 private:
  // Closes the files whose bytes have all passed, empty ones at once.
  void Advance();

  std::optional<SetSums> expected_;
  Hasher index_sum_;
  Piece index_read_;
  std::vector<FileSum> files_;  // names and sizes from the index; sums as completed
  Hasher volume_sum_;
  std::int64_t volume_length_ = 0;
  Hasher file_sum_;
  std::size_t file_ = 0;        // the file the data reaches
  std::int64_t file_left_ = 0;  // bytes of it still to come
};

}  // namespace mero
