#include <system_error>

#include "common/platform/io_error.h"

namespace mero {

// Windows translates its own error codes (see errors_win32.h), not the C library's:
// these codes have no Polish text there.
std::string SystemErrorText(int code) {
  return std::generic_category().message(code);
}

}  // namespace mero
