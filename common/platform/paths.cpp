/*
 * Helpers for paths held as UTF-8 strings, some cutting the text at kSeparator, others going
 * through std::filesystem. AbsolutePath and LinkTarget take error codes instead of exceptions and
 * fall back to the path given. MakeFoldersFor asks and changes the disk only through the
 * FileSystem it is handed.
 */
#include "common/platform/paths.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/platform/file_system.h"
#include "common/platform/utf8_path.h"

namespace mero {

std::string WithTrailingSeparator(const std::string& folder) {
  if (!folder.empty() && folder.back() == kSeparator) return folder;
  return folder + kSeparator;
}

std::string FolderOf(const std::string& path) {
  const auto cut = path.find_last_of(kSeparator);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ParentFolder(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).parent_path());
}

std::string BareName(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(PathFromUtf8(path), ec);
  return ec ? path : Utf8FromPath(absolute.lexically_normal());
}

std::string LinkTarget(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(PathFromUtf8(file), ec)) return file;
  const std::filesystem::path real = std::filesystem::canonical(PathFromUtf8(file), ec);
  return ec ? file : Utf8FromPath(real);
}

bool MakeFoldersFor(FileSystem& fs, const std::string& path) {
  std::vector<std::string> missing;
  // Climbs until a folder exists, the path runs out (a relative one) or the root is reached, which
  // is its own parent.
  for (std::filesystem::path folder = PathFromUtf8(path).parent_path();
       !folder.empty() && folder != folder.parent_path() && !fs.DirExists(Utf8FromPath(folder));
       folder = folder.parent_path()) {
    missing.push_back(Utf8FromPath(folder));
  }
  // Outermost first: for /a/b/c.txt `missing` holds /a/b, then /a. EEXIST is no failure, as
  // another process may have made the folder meanwhile.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (const int code = fs.CreateDir(*it); code != 0 && code != EEXIST) return false;
  }
  return true;
}

}  // namespace mero
