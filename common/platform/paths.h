#pragma once

#include <string>

namespace mero {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A folder path as the operations take it: ending in the separator.
std::string WithTrailingSeparator(const std::string& folder);

// The folder part of a file path, up to and including the last separator.
std::string FolderOf(const std::string& path);

}  // namespace mero
