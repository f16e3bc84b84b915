/*
 * Turns the current set of a backup folder into an older one by moving its index copy, first
 * volume and sums file into a generation folder.
 */
#include "tests/support/generations.h"

#include <filesystem>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_sums.h"
#include "common/platform/file_system.h"
#include "common/platform/utf8_path.h"
#include "common/run/stored_sets.h"
#include "common/run/sums_file.h"

namespace mero::test {

std::string MoveIntoGenerations(const std::string& dir, std::string name) {
  namespace fs = std::filesystem;
  // The sums must be read before the move, because the sums file is itself among the files moved.
  SetSums sums;
  if (name.empty() &&
      ReadSumsFile(FileSystem::Default(), dir + SumsName(1), sums) == SumsRead::kRead &&
      sums.info) {
    name = GenerationStamp(sums.info->made, sums.info->utc_offset_minutes);
  }
  const std::string to = SetFolder(dir, name);
  fs::create_directories(PathFromUtf8(to));
  const std::vector<std::string> files = {kIndexCopyName, kFirstVolumeName, SumsName(1)};
  for (const std::string& file : files) {
    // A name that is absent is skipped, so an incomplete set can be moved too. Names are appended
    // directly, so `dir` must end in a separator.
    if (fs::exists(PathFromUtf8(dir + file))) {
      fs::rename(PathFromUtf8(dir + file), PathFromUtf8(to + file));
    }
  }
  return name;
}

}  // namespace mero::test
