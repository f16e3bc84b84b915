/*
 * Fills a folder with the set's files, sized by weight and filled from one xorshift stream that
 * runs on from file to file, so changing the order or size of one file changes the bytes of later
 * ones.
 */
#include "scripts/sample_set.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "common/format/backup_set.h"
#include "common/platform/paths.h"
#include "common/platform/utf8_path.h"

namespace mero {

void WriteSampleProgramDir(const std::string& dir, std::uint64_t total_bytes) {
  const auto& names = BackupSet();
  // Uneven weights, so that files end at odd places in the data and in the volumes.
  std::vector<std::uint64_t> weights;
  std::uint64_t weight_sum = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // For example, file 0 weighs 1 + 0 + 20 = 21 and file 1 weighs 1 + 37 % 17 = 4.
    const std::uint64_t w =
        names[i] == kEmptySampleFile ? 0 : 1 + (i * 37) % 17 + (i == 0 ? 20 : 0);
    weights.push_back(w);
    weight_sum += w;
  }
  std::vector<char> buffer(1 << 20);
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The division rounds down and i * 13 is added after it, so the total is only approximate.
    std::uint64_t size = total_bytes * weights[i] / weight_sum;
    if (weights[i] != 0) size += i * 13;
    const std::string path = WithTrailingSeparator(dir) + names[i];
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path);
    state ^= i + 1;
    while (size > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
      // Each state gives eight bytes, lowest first; with n = 13 the second gives only five.
      for (std::size_t k = 0; k < n; k += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        for (std::size_t b = 0; b < 8 && k + b < n; ++b) {
          buffer[k + b] = static_cast<char>(state >> (8 * b));
        }
      }
      out.write(buffer.data(), static_cast<std::streamsize>(n));
      size -= n;
    }
    // Buffered bytes may fail only here.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace mero
