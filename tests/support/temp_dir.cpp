/*
 * Gives tests folders of their own and the means to fill, compare and copy them. Paths are UTF-8
 * strings outside and become filesystem paths at each call; folder strings end in a separator, so
 * names are simply appended. Failures to read or write a file throw, while the clean-up in the
 * destructor passes over errors.
 */
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "common/platform/paths.h"
#include "common/platform/utf8_path.h"

namespace mero::test {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& base) {
  std::random_device seed;
  std::error_code ec;
  // With `ec`, a base that cannot be examined counts as missing instead of throwing.
  const fs::path under = fs::is_directory(base, ec) ? fs::path(base) : fs::temp_directory_path();
  // The random number keeps test processes running side by side apart.
  const fs::path dir = under / ("mero-test-" + std::to_string(seed()));
  fs::create_directories(dir);
  path_ = WithTrailingSeparator(Utf8FromPath(dir));
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only folders made by a test must not keep their contents.
  for (auto it = fs::recursive_directory_iterator(PathFromUtf8(path_), ec);
       !ec && it != fs::end(it); it.increment(ec)) {
    // A folder is entered only on the next increment, so it gets its rights before its contents
    // are listed.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(PathFromUtf8(path_), ec);
}

std::string TempDir::Sub(const std::string& name) const {
  fs::create_directories(PathFromUtf8(path_ + name));
  return WithTrailingSeparator(path_ + name);
}

std::string ReadFile(const std::string& path) {
  // Binary, so that Windows does not translate line ends and the bytes compare exactly.
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(PathFromUtf8(dir))) {
    const std::string name = Utf8FromPath(entry.path().filename());
    // Where a run's lock is a file (Windows), it is there only while a run holds the
    // folder, and nobody may read it meanwhile.
    if (entry.is_regular_file() && name != "Merolinta.lck") {
      files[name] = ReadFile(Utf8FromPath(entry.path()));
    }
  }
  return files;
}

std::map<std::string, std::string> FolderTree(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(PathFromUtf8(dir))) {
    const std::string path = Utf8FromPath(entry.path());
    // Cutting off `dir` leaves the path below it: "/t/a/b/c" under "/t/a/" becomes "b/c". Without
    // the final separator the keys would begin with one.
    files[path.substr(dir.size())] = entry.is_regular_file() ? ReadFile(path) : "<folder>";
  }
  return files;
}

std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The state wraps at 32 bits, and the same seed gives the same bytes on every platform. The top
  // byte is taken because the low bits of such a generator repeat after few steps.
  std::uint32_t state = 2463534242u + seed;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

void CopyFolder(const std::string& from, const std::string& to) {
  const fs::path target = PathFromUtf8(to);
  // Emptied first, so no file of an earlier copy stays. `to` must therefore not be `from` or a
  // folder above it.
  fs::remove_all(target);
  fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(PathFromUtf8(from))) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), target / entry.path().filename());
  }
}

std::string Expand(std::string text, const std::string& prog, const std::string& dest) {
  // Drops the last character whatever it is, so `dest` must not be empty: "/a/b/" gives "/a/b".
  const std::string bare = dest.substr(0, dest.size() - 1);
  for (const auto& [key, value] :
       {std::pair{"@prog", prog}, std::pair{"@dest", dest}, std::pair{"@bare", bare},
        std::pair{"@sep", std::string(1, kSeparator)}}) {
    // Each search starts again at the beginning, so a value must not contain its own key, or the
    // loop would not end. Keys later in the list are also replaced inside values already put in.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
      text.replace(at, std::string(key).size(), value);
    }
  }
  return text;
}

FolderHeldElsewhere::FolderHeldElsewhere(const std::string& dir) {
#ifndef _WIN32
  // Each opening of the folder holds a lock of its own, as another process's would.
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // LOCK_NB makes a folder already locked fail at once, leaving held() false, instead of waiting.
  held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
#else
  // The lock file admits no second opening, not even from this process.
  lock_ = std::make_unique<RunLock>();
  held_ = lock_->TryTake(dir);
#endif
}

FolderHeldElsewhere::~FolderHeldElsewhere() {
#ifndef _WIN32
  // Closing the descriptor gives up the lock; on Windows the RunLock member is destroyed with the
  // object.
  if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace mero::test
