/*
 * Judges the sets stored in a backup folder by comparing their index and volume with the sums kept
 * beside them. LookAtSet runs the checks from cheapest to dearest: the index's presence, the sums,
 * the lengths and, when asked, a checksum over every byte. The first check to fail settles the
 * verdict and ends the look. An IoError raised during these checks becomes a damaged verdict for
 * that set alone.
 */
#include "common/run/stored_sets.h"

#include <algorithm>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_names.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/copy.h"
#include "common/run/generation_folders.h"
#include "common/run/sums_file.h"

namespace mero {
namespace {

const char* const kNoIndex = "brak indeksu archiwum ";
const char* const kNoVolume = "brak pliku ";
const char* const kOtherLength = "inna długość pliku ";
const char* const kOtherBytes = "inna zawartość pliku ";

// The length and checksum of the file at `path`, read whole.
Piece PieceOf(FileSystem& fs, const std::string& path) {
  FilePtr file;
  if (const int code = fs.Open(path, Access::Read, file)) throw IoError(path, code);
  std::vector<char> buffer(std::size_t{1} << 20);
  const Piece piece = SumToEnd(*file, buffer);
  file->DoneReading();
  file->Close();
  return piece;
}

// Leaves `info` and `identity` as they are, so a set found damaged after its sums were read still
// carries both.
void Damaged(StoredSet& set, const std::string& problem) {
  set.verdict = SetVerdict::kDamaged;
  set.problem = problem;
}

void Look(FileSystem& fs, StoredSet& set, bool every_byte) {
  const auto index = fs.Find(set.dir, kIndexCopyName);
  if (!index) return Damaged(set, kNoIndex + std::string(kIndexCopyName));
  SetSums sums;
  switch (ReadSumsFile(fs, set.dir + SumsName(1), sums)) {
    case SumsRead::kMissing:
      set.verdict = SetVerdict::kNoSums;
      return;
    case SumsRead::kNewer:
      set.verdict = SetVerdict::kNewerSums;
      return;
    case SumsRead::kCannotOpen:
    case SumsRead::kDamaged:
    case SumsRead::kUnfinished:
      return Damaged(set, kDamagedSums + SumsName(1));
    case SumsRead::kRead:
      break;
  }
  if (!sums.First()) return Damaged(set, kDamagedSums + SumsName(1));
  set.info = sums.info;
  // Filled in before the comparisons below, because LookAtSet needs the identity to match a damage
  // mark even when one of them fails.
  set.identity = sums.set.Hex();
  const auto volume = fs.Find(set.dir, kFirstVolumeName);
  // A set whose files are all empty has no volume.
  if (!volume && sums.volume.length > 0)
    return Damaged(set, kNoVolume + std::string(kFirstVolumeName));
  if (index->size != sums.index.length) return Damaged(set, kOtherLength + index->name);
  // A missing volume counts as 0 bytes, which agrees only with sums that record a volume of length
  // 0.
  if ((volume ? volume->size : 0) != sums.volume.length) {
    return Damaged(set, kOtherLength + volume->name);
  }
  // Final for a quick look; a full look replaces it with kBytesMatch or, on a mismatch or a failed
  // read, with kDamaged.
  set.verdict = SetVerdict::kLengthsMatch;
  if (!every_byte) return;
  if (PieceOf(fs, set.dir + index->name) != sums.index)
    return Damaged(set, kOtherBytes + index->name);
  if (volume && PieceOf(fs, set.dir + volume->name) != sums.volume) {
    return Damaged(set, kOtherBytes + volume->name);
  }
  set.verdict = SetVerdict::kBytesMatch;
}

}  // namespace

StoredSet LookAtSet(FileSystem& fs, const std::string& name, const std::string& dir,
                    bool every_byte) {
  StoredSet set;
  set.name = name;
  set.dir = dir;
  try {
    Look(fs, set, every_byte);
  } catch (const IoError& error) {
    // The listing goes on: the set is one that cannot be read.
    Damaged(set, DescribeIoError(error));
  }
  // A mark of a set that has since moved on is left for the next check to remove.
  if (auto mark = ReadDamageMark(fs, dir); mark && mark->identity == set.identity) {
    set.mark = std::move(mark);
  }
  return set;
}

// Relative to the backup folder and without a closing separator, unlike the paths SetFolder
// returns.
std::string GenerationLabel(const std::string& name) {
  return kGenerationsFolder + std::string(1, kSeparator) + name;
}

std::string SetFolder(const std::string& dir, const std::string& name) {
  if (name == kLatestSetName) return dir;
  return GenerationsDir(dir) + name + kSeparator;
}

std::vector<StoredSet> ListStoredSets(FileSystem& fs, const std::string& dir, bool every_byte) {
  std::vector<StoredSet> sets;
  // The latest is left out when its index is missing, while each name from GenerationNames gets an
  // entry even then, marked as damaged.
  if (fs.Find(dir, kIndexCopyName)) sets.push_back(LookAtSet(fs, kLatestSetName, dir, every_byte));
  for (const std::string& name : GenerationNames(dir, fs)) {
    sets.push_back(LookAtSet(fs, name, SetFolder(dir, name), every_byte));
  }
  return sets;
}

}  // namespace mero
