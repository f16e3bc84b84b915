#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>

#include "common/platform/stop_request.h"

namespace mero {
namespace {

std::atomic<bool> stop_requested{false};
int depth = 0;
// Only the run's own thread sets a stop aside; the console handler never reads it.
int aside = 0;

// Runs on a thread of its own. FALSE passes the event on, which ends the program.
BOOL WINAPI OnConsoleEvent(DWORD) {
  return stop_requested.exchange(true) ? FALSE : TRUE;
}

}  // namespace

StopOnSignals::StopOnSignals() {
  if (depth++ > 0) return;
  stop_requested = false;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopOnSignals::~StopOnSignals() {
  if (--depth > 0) return;
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  stop_requested = false;
}

StopSetAside::StopSetAside() {
  ++aside;
}

StopSetAside::~StopSetAside() {
  --aside;
}

bool StopRequested() {
  return aside == 0 && stop_requested;
}

void RequestStop() {
  stop_requested = true;
}

}  // namespace mero
