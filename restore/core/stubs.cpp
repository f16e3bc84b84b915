// Placeholders until the operations are built; each is replaced by its own file.
#include <stdexcept>

#include "restore/core/wczytaj.h"

namespace mero {
bool ReadFromDiskettes(char, const std::string&, UserInterface&, DriveServices&, FileSystem&) {
  throw std::logic_error("ReadFromDiskettes not built");
}
}  // namespace mero
