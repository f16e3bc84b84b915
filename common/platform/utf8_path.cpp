/*
 * Converts between UTF-8 strings and paths by way of char8_t, which std::filesystem takes as UTF-8
 * whatever the code page.
 */
#include "common/platform/utf8_path.h"

namespace mero {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace mero
