#pragma once

#include <string>

#include "common/platform/file_system.h"
#include "common/platform/machine.h"

namespace mero {

// Writes `content` beside `path`, in a folder that exists, flushes it and puts it in
// place of `path` by one rename, so that a failure at any step leaves the earlier file
// whole and no working file behind. The earlier file's permission bits and owner pass to
// the new one, and the folder is flushed where it can be. False when a step is refused.
// `machine` names the working file.
bool ReplaceWholeFile(const std::string& path, const std::string& content, FileSystem& fs,
                      Machine& machine = Machine::Default());

}  // namespace mero
