/*
 * The time, the local offset, the host name and the resolved folder come straight from C library
 * calls, with nothing kept between calls. A failed offset, name or folder query gives a neutral
 * value, not an error.
 */
#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "common/platform/machine.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

class PosixMachine : public Machine {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(::time(nullptr)); }

  int UtcOffsetMinutes(std::int64_t when) override {
    const auto t = static_cast<time_t>(when);
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) return 0;
    // tm_gmtoff is in seconds, positive east of UTC: 7200 gives 120.
    return static_cast<int>(local.tm_gmtoff / 60);
  }

  std::string Name() override {
    // The zeroed last byte, held back from gethostname, ends a name that was cut.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
  }

  std::string ResolvedFolder(const std::string& folder) override {
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.c_str(), nullptr),
                                                        &::free);
    return real ? WithTrailingSeparator(real.get()) : folder;
  }
};

}  // namespace

Machine& Machine::Default() {
  static PosixMachine machine;
  return machine;
}

}  // namespace mero
