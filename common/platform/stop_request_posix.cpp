#include <signal.h>

#include <csignal>

#include "common/platform/stop_request.h"

namespace mero {
namespace {

volatile std::sig_atomic_t stop_requested = 0;
int depth = 0;
// Only the run's own thread sets a stop aside; the handler never reads it.
int aside = 0;
struct sigaction previous_int {};
struct sigaction previous_term {};

extern "C" void OnStopSignal(int signal_number) {
  // A second signal gets its default action back and is raised again. It is blocked while its own
  // handler runs, so it takes effect once the handler returns.
  if (stop_requested != 0) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  stop_requested = 1;
}

}  // namespace

StopOnSignals::StopOnSignals() {
  if (depth++ > 0) return;
  stop_requested = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for the user's answer ends at once, as when the input ends.
  action.sa_flags = 0;
  ::sigaction(SIGINT, &action, &previous_int);
  ::sigaction(SIGTERM, &action, &previous_term);
}

StopOnSignals::~StopOnSignals() {
  if (--depth > 0) return;
  ::sigaction(SIGINT, &previous_int, nullptr);
  ::sigaction(SIGTERM, &previous_term, nullptr);
  stop_requested = 0;
}

StopSetAside::StopSetAside() {
  ++aside;
}

StopSetAside::~StopSetAside() {
  --aside;
}

bool StopRequested() {
  return aside == 0 && stop_requested != 0;
}

void RequestStop() {
  stop_requested = 1;
}

}  // namespace mero
