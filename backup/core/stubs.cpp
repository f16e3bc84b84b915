// Placeholders until the operations are built; each is replaced by its own file.
#include <stdexcept>

#include "backup/core/backup.h"

namespace mero {
bool WriteToDiskettes(const std::string&, char, UserInterface&, DriveServices&, FileSystem&) {
  throw std::logic_error("WriteToDiskettes not built");
}
}  // namespace mero
