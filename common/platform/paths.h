#pragma once

#include <string>

namespace mero {

class FileSystem;

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A folder path as the operations take it: ending in the separator.
std::string WithTrailingSeparator(const std::string& folder);

// The folder part of a file path, up to and including the last separator.
std::string FolderOf(const std::string& path);

// The folder `path` is in, without a separator at its end; "" for a bare name.
std::string ParentFolder(const std::string& path);
// The last part of `path`: a file's bare name.
std::string BareName(const std::string& path);
// `path` made absolute and normalised; `path` itself where that cannot be done.
std::string AbsolutePath(const std::string& path);
// The file a symbolic link at `file` leads to, with every link resolved; `file` itself
// where it is no link or the link leads nowhere.
std::string LinkTarget(const std::string& file);

// Makes the folder `path` is in and any missing above it, through `fs`. False when one
// cannot be made.
bool MakeFoldersFor(FileSystem& fs, const std::string& path);

}  // namespace mero
