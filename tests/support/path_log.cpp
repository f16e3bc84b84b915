/*
 * Picks out the recorded paths that no allowed folder covers, by comparing text alone and without
 * asking the disk.
 */
#include "tests/support/path_log.h"

namespace mero::test {
namespace {

// True when a part of `rest` between separators is "..".
bool Climbs(const std::string& rest) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = rest.find_first_of("/\\", start);
    if (rest.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") ==
        0) {
      return true;
    }
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> PathLog::Outside(const std::vector<std::string>& folders) const {
  std::vector<std::string> outside;
  for (const auto& path : paths_) {
    bool within = false;
    for (const auto& folder : folders) {
      // A folder has to end in a separator, or "/a/b" would also cover "/a/bc/x". The path
      // "/a/b/../c" does begin with "/a/b/", but its rest "../c" climbs, so it still counts as
      // outside.
      within = within || (path.rfind(folder, 0) == 0 && !Climbs(path.substr(folder.size())));
    }
    if (!within) outside.push_back(path);
  }
  return outside;
}

}  // namespace mero::test
