#pragma once

#include <string>

namespace mero {

// Opens `path` with `flags`, never blocking on the open, so that a named pipe at the name
// is refused instead of waiting for a writer for ever: 0 with `fd` a regular file's, still
// non-blocking and closed on exec, or the error code (EISDIR for a folder, EINVAL for
// anything else that is no plain file).
int OpenRegularFile(const std::string& path, int flags, int& fd);

}  // namespace mero
