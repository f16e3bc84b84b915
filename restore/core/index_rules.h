#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/format/archive_format.h"

namespace mero {

// The tests an index passes before a restore changes anything, and before a check
// calls a set whole: both run these, so a check never passes what a restore refuses.
// Every record names a plain file directly in the program folder, none of the run's own
// working files and neither program of this pair, one of the files of the backup set
// (case aside), each name once as a folder that does not tell case apart sees it, with a
// size of 0 or more, the sizes adding up to what the archive can hold. Returns the message refusing
// `records`, read from the index at `index_path`, for a restore into `program_dir`; nothing when
// they pass.
std::optional<std::string> IndexRefusal(const std::vector<IndexRecord>& records,
                                        const std::string& index_path,
                                        const std::string& program_dir);

}  // namespace mero
