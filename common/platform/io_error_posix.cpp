#include <locale.h>
#include <string.h>

#include <system_error>

#include "common/platform/io_error.h"

namespace mero {
namespace {

// The system's messages in Polish come from its catalogue for the Polish locale, which
// only a locale made for Polish reaches; the process's own locale is left as it is.
locale_t PolishLocale() {
  static const locale_t polish = [] {
    for (const char* name : {"pl_PL.UTF-8", "pl_PL.utf8"}) {
      if (const locale_t made = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, nullptr)) {
        return made;
      }
    }
    return locale_t{};
  }();
  return polish;
}

}  // namespace

std::string SystemErrorText(int code) {
  if (const locale_t polish = PolishLocale()) return strerror_l(code, polish);
  return std::generic_category().message(code);
}

}  // namespace mero
