#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mero::fuzz {

// The sums files a fuzz input lays beside its set, as one byte: bits 0-1 the kind, bits
// 2-4 one change made to the sums of medium 1 (kept sealed, so that the reader gets past
// its own checksum), bit 5 sums of another set on the later media, bits 6-7 which file
// the change touches.
enum class SumsKind : std::uint8_t {
  kNone = 0,     // a set written before sums existed
  kValid = 1,    // as the backup writes them for this set
  kRaw = 2,      // medium 1's sums file is a part of the input
  kForeign = 3,  // as the backup writes them for a set of other contents
};
enum class SumsChange : std::uint8_t {
  kNone,
  kSetIdentity,
  kMediumNumber,
  kIndexLength,
  kVolumeSum,
  kFileSum,
  kFileDropped,
  kFileAdded,
};

// A transfer set as an input gives it: the index copy and volumes 1, 2, ... in order;
// nullopt for a file that is not there; and its sums.
struct TransferSet {
  std::optional<std::string> index;
  std::vector<std::optional<std::string>> volumes;
  std::uint8_t sums = 0;
  std::optional<std::string> raw_sums;  // with SumsKind::kRaw

  SumsKind sums_kind() const { return static_cast<SumsKind>(sums & 3); }
  SumsChange sums_change() const { return static_cast<SumsChange>((sums >> 2) & 7); }
  bool later_media_foreign() const { return (sums & 0x20) != 0; }
  std::size_t changed_file() const { return sums >> 6; }
};

inline constexpr std::size_t kMaxVolumes = 8;

// The container of a fuzz input: the sums byte, then parts one after another, each a
// 2-byte little-endian length and that many bytes (fewer when the input ends first); the
// length 0xFFFF marks a missing file. With raw sums the first part is medium 1's sums
// file; then comes the index copy, then the volumes; parts past kMaxVolumes are ignored.
TransferSet DecodeTransferSet(const std::uint8_t* data, std::size_t size);
std::string EncodeTransferSet(const TransferSet& set);

enum class Source { kFolder, kDiskettes };

// Restores `set` from a folder or from one medium per volume into a program folder that
// holds files of its own, and checks what a restore promises: nothing written outside the
// program folder, nothing looked up outside it and the source, the source untouched, no
// file left open, no control character shown; on success exactly the listed files
// replaced by their contents; on a refusal the program folder as it was. Then checks the
// same set (--check) in a scene of its own, which must change nothing anywhere, create
// nothing, end with its verdict, and agree with the restore: it passes a set exactly when
// the restore takes it (a restore refused only for what stands in the program folder
// aside), and refuses with the restore's words.
struct Checked {
  std::string broken;  // "" when every promise held
  bool restored = false;
  bool check_passed_set = false;
};
Checked RestoreChecked(Source source, const TransferSet& set);

}  // namespace mero::fuzz
