/*
 * Pure text work on paths, using the platform's one separator and never looking at the disk.
 */
#include "common/platform/paths.h"

namespace mero {

std::string WithTrailingSeparator(const std::string& folder) {
  if (!folder.empty() && folder.back() == kSeparator) return folder;
  return folder + kSeparator;
}

std::string FolderOf(const std::string& path) {
  const auto cut = path.find_last_of(kSeparator);
  // A bare file name gives an empty folder.
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace mero
