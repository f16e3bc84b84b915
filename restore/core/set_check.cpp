/*
 * Checksums a set's index, volumes and packed files while their bytes stream past once.
 * StartIndex, AddRecord and IndexRead must come before the data, because they fill files_ and
 * place the cursor, file_ and file_left_, that AddData moves along. Volume and file sums run side
 * by side: StartVolume resets the first and leaves the second alone, so a packed file may span
 * volumes. IndexWhole and DamagedFile compare the results with the expected sums.
 */
#include "restore/core/set_check.h"

#include <algorithm>

namespace mero {

const char* const kUncheckedSet = "Nie można sprawdzić kopii, brak pliku sum kontrolnych: ";
const char* const kUncheckedNewerSet = "Nie można sprawdzić kopii: ";
const char* const kDamagedCopy = "Suma kontrolna się nie zgadza, plik jest uszkodzony: ";
const char* const kDamagedFileInSet =
    "Plik w kopii jest uszkodzony (suma kontrolna się nie zgadza): ";
const char* const kSumDiffers = "suma kontrolna się nie zgadza";
const char* const kSumsUnreadable = "nieczytelny plik sum kontrolnych";
const char* const kFileMissing = "brak pliku";

std::string DamagedMediumText(int medium, const std::string& why, const std::string& path) {
  return "Dyskietka nr " + std::to_string(medium) + " jest uszkodzona (" + why + "): " + path;
}

std::string NotThisMediumText(char letter, int medium) {
  return std::string("Dyskietka w stacji ") + letter + " nie jest dyskietką nr " +
         std::to_string(medium) + " tej kopii.";
}

void SetCheck::StartIndex() {
  index_sum_.Reset();
  files_.clear();
}

void SetCheck::AddRecord(const unsigned char* bytes, const IndexRecord& record) {
  index_sum_.Add(bytes, kRecordSize);
  files_.push_back({record.name, record.size, {}});
}

void SetCheck::IndexRead(std::int64_t length) {
  index_read_ = {length, index_sum_.Result()};
  file_ = 0;
  file_sum_.Reset();
  file_left_ = files_.empty() ? 0 : std::max<std::int64_t>(files_[0].size, 0);
  // Closes leading empty files now, so file_left_ is above zero whenever AddData finds a file
  // open.
  Advance();
}

bool SetCheck::IndexWhole() const {
  if (!checked()) return true;
  if (index_read_ != expected_->index || expected_->files.size() != files_.size()) return false;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (expected_->files[i].length != files_[i].size) return false;
  }
  return true;
}

void SetCheck::StartVolume() {
  volume_sum_.Reset();
  volume_length_ = 0;
}

void SetCheck::AddData(const char* bytes, std::size_t n) {
  volume_sum_.Add(bytes, n);
  volume_length_ += static_cast<std::int64_t>(n);
  // Splits the chunk at file borders. With sizes 3, 0 and 5, a chunk of 6 bytes gives 3 to the
  // first file, Advance closes the empty second, and the third takes 3 with 2 still to come. Bytes
  // past the last file count for the volume alone.
  while (n > 0 && file_ < files_.size()) {
    const auto take =
        static_cast<std::size_t>(std::min<std::int64_t>(file_left_, static_cast<std::int64_t>(n)));
    file_sum_.Add(bytes, take);
    bytes += take;
    n -= take;
    file_left_ -= static_cast<std::int64_t>(take);
    Advance();
  }
}

void SetCheck::Advance() {
  while (file_ < files_.size() && file_left_ == 0) {
    files_[file_].sum = file_sum_.Result();
    file_sum_.Reset();
    if (++file_ < files_.size()) file_left_ = std::max<std::int64_t>(files_[file_].size, 0);
  }
}

std::optional<std::string> SetCheck::DamagedFile() const {
  if (!checked()) return std::nullopt;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    // A file the data has not finished (i >= file_) has no sum yet and is reported like one that
    // differs.
    if (i >= file_ || i >= expected_->files.size() || expected_->files[i].sum != files_[i].sum) {
      return files_[i].name;
    }
  }
  return std::nullopt;
}

}  // namespace mero
