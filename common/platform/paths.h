#pragma once

#include <string>

namespace mero {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The last character of `text` as a text of length 1; empty for an empty text.
std::string LastChar(const std::string& text);

// A folder path as the operations take it: ending in the separator.
std::string WithTrailingSeparator(const std::string& folder);

// The folder part of a file path, up to and including the last separator.
std::string FolderOf(const std::string& path);

}  // namespace mero
