#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/format/checksum.h"
#include "common/format/set_info.h"

namespace mero {

// Beside the transfer set, never in it: a text file of checksums per medium (and one
// in the folder of a folder set), named so that no name of the archive can take it,
// and one beside the staging pair while a backup runs.
inline constexpr const char* kStagingSumsName = "Merolinta-sumy.000";
// "Merolinta-sumy." and n in three digits: the sums file of medium n (1 in a folder).
std::string SumsName(int medium);

// The length and checksum of a run of bytes.
struct Piece {
  std::int64_t length = 0;
  Checksum sum;

  bool operator==(const Piece&) const = default;
};

// What a sums file holds. The first medium (and the staging copy, medium 0) also
// carries the index copy and every packed file, in the order of the index; the others
// only their own volume.
struct SetSums {
  Checksum set;              // the identity of the backup set, the same on all its media
  int medium = 0;            // 0 for the staging copy
  Piece index;               // first medium only
  Piece volume;              // the volume on this medium; the whole data file in the staging copy
  std::vector<Piece> files;  // first medium only
  // What the set is; none in the sums of earlier versions, which did not record it.
  std::optional<SetInfo> info;

  bool operator==(const SetSums&) const = default;
  bool First() const { return medium <= 1; }
};

// The file's bytes: fixed-width fields for the sums, so the length depends only on the
// kind of medium, the number of files and what the set is (its texts), and a last line
// with the checksum of all before it. Sums without `info` are written as the earlier
// version wrote them.
std::string EncodeSums(const SetSums& sums);
// Nothing when `bytes` are not a whole sums file of a version this program knows, or do
// not add up to their own checksum.
std::optional<SetSums> DecodeSums(std::string_view bytes);
// The version a sums file says it is, when it begins as sums files begin; a later
// version than this program writes is one it cannot check, not a damaged file.
std::optional<int> SumsVersion(std::string_view bytes);
inline constexpr int kSumsVersion = 2;
// The length EncodeSums gives, without the sums themselves.
std::size_t SumsLength(int medium, std::size_t files, const std::optional<SetInfo>& info = {});

// What a medium's sums file holds from the moment a backup starts writing the medium
// until its sums are known: `length` bytes of filler, so that the room for the sums stays
// taken and a restore knows the medium for one whose backup has not ended.
std::string UnfinishedSums(std::size_t length);
// True for the bytes of a sums file whose writing did not end: the filler, empty, or
// the sums written over the filler only in part.
bool LooksUnfinished(std::string_view bytes);

}  // namespace mero
