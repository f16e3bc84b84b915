#pragma once

#include <filesystem>
#include <string>

namespace mero {

// Paths are UTF-8 text in the programs. The narrow strings of std::filesystem are in
// the system's code page on Windows, so paths cross over through these.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace mero
