/*
 * Writes a new file through the given file system, and turns a short write or a thrown IoError
 * into an error code after deleting the partial file.
 */
#include "common/platform/written_file.h"

#include <cerrno>

#include "common/platform/io_error.h"

namespace mero {

int WriteNewFile(FileSystem& fs, const std::string& path, const std::string& content) {
  FilePtr out;
  if (const int code = fs.Create(path, out)) return code;
  try {
    const bool whole = out->Write(content.data(), content.size()) == content.size();
    if (whole) out->Sync();
    out->Close();
    out.reset();
    if (!whole) {
      fs.Delete(path);
      return ENOSPC;
    }
    return 0;
  } catch (const IoError& error) {
    out.reset();
    fs.Delete(path);
    // An IoError with code 0 becomes EIO, since 0 would read as success.
    return error.code() != 0 ? error.code() : EIO;
  }
}

}  // namespace mero
