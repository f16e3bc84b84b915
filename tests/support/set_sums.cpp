/*
 * Computes the sums a backup set should carry, straight from the index and volume contents a test
 * holds. The data of all volumes is joined first, because the files are cut out by their record
 * sizes, and the result is then shared out over the media.
 */
#include "tests/support/set_sums.h"

#include "common/format/archive_format.h"

namespace mero::test {

// The same number gives the same identity each time, and it depends on nothing in the set's
// contents.
Checksum SetIdentity(int n) {
  return ChecksumOf("set " + std::to_string(n));
}

SetSums SumsOf(const std::string& index, const std::string& data, int set) {
  SetSums sums;
  sums.set = SetIdentity(set);
  sums.index = {static_cast<std::int64_t>(index.size()), ChecksumOf(index)};
  sums.volume = {static_cast<std::int64_t>(data.size()), ChecksumOf(data)};
  std::size_t at = 0;
  // Only whole records are read; a shorter rest at the end of the index is ignored.
  for (std::size_t r = 0; r + kRecordSize <= index.size(); r += kRecordSize) {
    const IndexRecord record =
        DecodeRecord(reinterpret_cast<const unsigned char*>(index.data()) + r);
    // `at` never passes the end of the data, so the subtraction cannot wrap. With 10 bytes of
    // data, sizes 4 and 6 give two files, but 4 and 7 fail as 7 is more than the 6 left, and one
    // entry for all 10 bytes replaces the list.
    if (record.size < 0 || static_cast<std::size_t>(record.size) > data.size() - at) {
      sums.files = {{static_cast<std::int64_t>(data.size()), ChecksumOf(data)}};
      return sums;
    }
    const std::string bytes = data.substr(at, static_cast<std::size_t>(record.size));
    sums.files.push_back({record.size, ChecksumOf(bytes)});
    at += bytes.size();
  }
  return sums;
}

std::vector<SetSums> MediaSetSums(const std::string& index, const std::vector<std::string>& volumes,
                                  int set) {
  std::string data;
  for (const auto& volume : volumes) data += volume;
  const SetSums whole = SumsOf(index, data, set);
  std::vector<SetSums> media;
  // A set without data has no volume, but its first medium still has its sums.
  const std::size_t count = volumes.empty() ? 1 : volumes.size();
  for (std::size_t n = 1; n <= count; ++n) {
    SetSums sums;
    sums.set = whole.set;
    sums.medium = static_cast<int>(n);
    const std::string volume = volumes.empty() ? "" : volumes[n - 1];
    sums.volume = {static_cast<std::int64_t>(volume.size()), ChecksumOf(volume)};
    // Only the first medium carries the sums of the index and the files; later ones have just the
    // set, their number and their own volume.
    if (n == 1) {
      sums.index = whole.index;
      sums.files = whole.files;
    }
    media.push_back(sums);
  }
  return media;
}

std::vector<std::string> MediaSums(const std::string& index,
                                   const std::vector<std::string>& volumes, int set) {
  std::vector<std::string> media;
  for (const auto& sums : MediaSetSums(index, volumes, set)) media.push_back(EncodeSums(sums));
  return media;
}

}  // namespace mero::test
