#include "common/run/sums_file.h"

#include <cerrno>
#include <cstdint>

namespace mero {

const char* const kDamagedSums = "Uszkodzony plik sum kontrolnych: ";
const char* const kNewerSums =
    " - sumy kontrolne zapisała nowsza wersja programu, której ta wersja nie zna; kopia "
    "zostanie odtworzona bez ich sprawdzenia.";
const char* const kChangedSincePacking = "Plik zmienił się podczas archiwizacji: ";

SumsRead ReadSumsFile(FileSystem& fs, const std::string& path, SetSums& out, int* cause) {
  // A folder, pipe or link at the name is no set without sums: something is wrong there.
  int code = fs.Examine(path);
  if (code == ENOENT) return SumsRead::kMissing;
  FilePtr file;
  if (code == 0) code = fs.Open(path, Access::Read, file);
  if (code != 0) {
    if (cause != nullptr) *cause = code;
    return SumsRead::kCannotOpen;
  }
  const std::int64_t size = file->Size();
  // Far more than the sums of the most files a sums file can list.
  constexpr std::int64_t kMaxBytes = std::int64_t{8} << 20;
  if (size > kMaxBytes) return SumsRead::kDamaged;
  // One byte more than the size tells a file that grew meanwhile apart.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  bytes.resize(file->Read(bytes.data(), bytes.size()));
  file->Close();
  const auto sums = DecodeSums(bytes);
  if (!sums) {
    const auto version = SumsVersion(bytes);
    if (version && *version > kSumsVersion) return SumsRead::kNewer;
    return LooksUnfinished(bytes) ? SumsRead::kUnfinished : SumsRead::kDamaged;
  }
  out = *sums;
  return SumsRead::kRead;
}

}  // namespace mero
