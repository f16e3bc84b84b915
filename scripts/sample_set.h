#pragma once

#include <cstdint>
#include <string>

namespace mero {

inline constexpr std::uint64_t kDefaultSampleBytes = 400 * 1024;
// The one file of the sample that is empty.
inline constexpr const char* kEmptySampleFile = "Dunka.db";

// Writes the 63 files of the backup set into `dir` (which must exist), with
// deterministic contents of about `total_bytes` in all and one empty file.
// The same arguments always give the same bytes.
void WriteSampleProgramDir(const std::string& dir, std::uint64_t total_bytes = kDefaultSampleBytes);

}  // namespace mero
