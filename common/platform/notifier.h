#pragma once

#include <string>

namespace mero {

// One notice on the user's desktop, for a run nobody watched.
struct Notice {
  std::string program;  // who tells: "Zabezpiecz" or "Odtworz"
  std::string summary;  // what failed, one short line
  std::string body;     // why, and what to do

  bool operator==(const Notice&) const = default;
};

// Shows notices on the desktop of the user the program runs for: on Linux through the
// session's notification service on D-Bus, on Windows as a balloon of the notification
// area. Tests hand in a recording fake.
class Notifier {
 public:
  virtual ~Notifier() = default;

  // Shows `notice` as an error the user must not miss. "" once it is shown; else why it
  // could not be, in Polish. Never raises.
  virtual std::string Show(const Notice& notice) = 0;

  // The machine's own.
  static Notifier& Default();
  // One that shows nothing and says so: where no desktop is reached.
  static Notifier& None();
};

}  // namespace mero
