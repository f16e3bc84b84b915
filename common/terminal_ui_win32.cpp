/*
 * Asks the C runtime whether stderr's descriptor is a character device.
 */
#include <io.h>

#include <cstdio>

#include "common/terminal_ui.h"

namespace mero {

bool StderrIsTerminal() {
  return ::_isatty(::_fileno(stderr)) != 0;
}

}  // namespace mero
