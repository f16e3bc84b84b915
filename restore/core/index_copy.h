#pragma once

#include <cstdint>
#include <limits>

#include "common/file_system.h"

namespace mero {

// What both readers say of a damaged index or a full staging medium.
extern const char* const kDamagedIndex;
extern const char* const kWriteError;
extern const char* const kNoSpaceNote;

// The largest total the index's sizes may add up to.
constexpr std::int64_t kMaxTotal = std::numeric_limits<std::int32_t>::max();

enum class Copied { kComplete, kNoSpace, kDamaged };

// Copies the whole records of `from` into `to`, adding up their sizes into `total`.
// A record with a negative size, or a total past what the format holds, is damage.
Copied CopyIndex(File& from, File& to, std::int64_t& total);

}  // namespace mero
