#include "common/platform/paths.h"

namespace mero {

std::string LastChar(const std::string& text) {
  return text.empty() ? std::string() : text.substr(text.size() - 1);
}

std::string WithTrailingSeparator(const std::string& folder) {
  if (LastChar(folder) == std::string(1, kSeparator)) return folder;
  return folder + kSeparator;
}

std::string FolderOf(const std::string& path) {
  const auto cut = path.find_last_of(kSeparator);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace mero
