/*
 * Replaces one file by writing a temporary beside it and handing both names to ReplaceFile. An
 * IoError on the way ends as false, after the temporary is deleted.
 */
#include "common/commit/whole_file.h"

#include "common/commit/replace_files.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

std::string TempNameBeside(const std::string& path, Machine& machine) {
  // The remainder keeps at most six digits: 12345678 gives ".345678.tmp".
  return path + "." + std::to_string(machine.Unique() % 1000000) + ".tmp";
}

}  // namespace

bool ReplaceWholeFile(const std::string& path, const std::string& content, FileSystem& fs,
                      Machine& machine) {
  const std::string temp = TempNameBeside(path, machine);
  FilePtr out;
  if (fs.Create(temp, out) != 0) return false;
  try {
    const bool whole = out->Write(content.data(), content.size()) == content.size();
    // The content must be flushed before the rename, or a power cut could leave the name on a
    // partly written file.
    if (whole) out->Sync();
    out->Close();
    out.reset();
    if (!whole) {
      fs.Delete(temp);
      return false;
    }
    const std::string folder = ParentFolder(path);
    const std::string dir = folder.empty() ? std::string() : WithTrailingSeparator(folder);
    ReplaceFile(dir, path.substr(dir.size()), temp.substr(dir.size()), fs);
  } catch (const IoError&) {
    // The handle is let go first, since some systems refuse to delete an open file.
    out.reset();
    fs.Delete(temp);
    return false;
  }
  return true;
}

}  // namespace mero
