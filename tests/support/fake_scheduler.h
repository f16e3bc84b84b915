#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/platform/schedule.h"

namespace mero::test {

// The system's scheduler as a test plays it, behind the tool runner the platform calls:
// every command recorded as one line, and answered as the scripted scheduler would.
struct FakeScheduler {
  // systemctl: whether a user service manager runs, the states `show` gives, and the
  // commands ("daemon-reload", "enable", ...) that fail.
  bool manager = true;
  std::string service_load = "loaded";
  std::string timer_load = "loaded";
  std::string timer_active = "active";
  std::set<std::string> failing;
  // schtasks: what /Query /XML gives back of the daily task ("" for a query that fails,
  // and a task that is not there); the definition created, when `echo_task` is set, and
  // nothing once it is deleted. The same of the weekly check.
  bool echo_task = true;
  std::string task_shown;
  std::string check_task_shown;

  std::vector<std::string> calls;

  ToolRunner Runner();
};

}  // namespace mero::test
