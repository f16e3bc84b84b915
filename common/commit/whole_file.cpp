#include "common/commit/whole_file.h"

#include "common/commit/replace_files.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/platform/written_file.h"

namespace mero {
namespace {

std::string TempNameBeside(const std::string& path, Machine& machine) {
  return path + "." + std::to_string(machine.Unique() % 1000000) + ".tmp";
}

}  // namespace

bool ReplaceWholeFile(const std::string& path, const std::string& content, FileSystem& fs,
                      Machine& machine) {
  const std::string temp = TempNameBeside(path, machine);
  if (WriteNewFile(fs, temp, content) != 0) return false;
  try {
    const std::string folder = ParentFolder(path);
    const std::string dir = folder.empty() ? std::string() : WithTrailingSeparator(folder);
    ReplaceFile(dir, path.substr(dir.size()), temp.substr(dir.size()), fs);
  } catch (const IoError&) {
    fs.Delete(temp);
    return false;
  }
  return true;
}

}  // namespace mero
