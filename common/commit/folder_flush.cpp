/*
 * Flushes a folder's entries and swallows the IoError when that fails.
 */
#include "common/commit/folder_flush.h"

#include "common/platform/io_error.h"

namespace mero {

void TrySyncDir(const std::string& dir, FileSystem& fs) {
  try {
    fs.SyncDir(dir);
  } catch (const IoError&) {
  }
}

}  // namespace mero
