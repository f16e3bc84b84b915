#pragma once

namespace mero {

// Ctrl+C and a request to end the program (SIGINT and SIGTERM; Ctrl+C, Ctrl+Break and
// closing the console on Windows) must not cut a run off halfway. While a StopOnSignals
// lives they only ask the run to stop: the file layer then raises IoError (code EINTR)
// at its next read or write, and the run's normal failure path removes what it made.
// A second signal ends the program at once; without a StopOnSignals nothing changes.
// One made while another lives changes nothing either, so that a request that came
// before the run began still counts.
class StopOnSignals {
 public:
  StopOnSignals();
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;
};

// While one lives, a stop is not seen, so that the file layer reads and writes: for the
// lines a run adds to the history of runs. A request made before or while it lives stands
// once it ends.
class StopSetAside {
 public:
  StopSetAside();
  ~StopSetAside();
  StopSetAside(const StopSetAside&) = delete;
  StopSetAside& operator=(const StopSetAside&) = delete;
};

// True once a signal asked the running operation to stop.
bool StopRequested();
// As if such a signal had come; for tests. A StopOnSignals clears it when it ends.
void RequestStop();

}  // namespace mero
