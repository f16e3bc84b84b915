#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/faulty_file_system.h"

namespace mero::test {

enum class FaultKind { kError, kShortWrite, kNoSpace, kCorruptReadBack };

// One failing call: the nth call of `op` over all paths, failing the way `kind` says.
struct Fault {
  Op op;
  int nth;
  FaultKind kind;
};

std::string Describe(const Fault& fault);

// Every call a run made, as `counted` saw them, with each way that call can fail: any call
// with an error, a write also short or with no space, a read-back also corrupt.
std::vector<Fault> EveryFault(const FaultyFileSystem& counted);

void Inject(FaultyFileSystem& files, const Fault& fault);

// MERO_SWEEP_STRIDE=N makes a sweep lighter where each run is slow (a sanitized build):
// of the n calls of one kind it tries the 1st, every Nth after it and the last, so that
// every kind of call still fails once at least. Unset or 1: every call.
int SweepStride();
bool Sampled(int nth, int calls, int stride);

// How one run ended: "" in `broken` when every promise held; `known` names the cause of a
// broken promise whose mending is under way elsewhere, so it is counted, not failed.
struct Verdict {
  Verdict() = default;
  Verdict(std::string broken_promise, std::string known_cause = "")
      : broken(std::move(broken_promise)), known(std::move(known_cause)) {}

  std::string broken;
  std::string known;
};

struct SweepResult {
  int faults = 0;
  int left_out = 0;                  // by the stride
  std::vector<std::string> broken;   // fault: what broke
  std::map<std::string, int> known;  // cause: runs
};

// Runs `run` once without a fault to count its calls, then once for every fault of
// EveryFault. `run` makes its own scene, runs the operation through `files` (where the
// fault, if any, is already injected) and judges what it left.
SweepResult Sweep(const std::function<Verdict(FaultyFileSystem& files, const Fault* fault)>& run);

// Fails the current test for each broken promise; when only known causes remain, skips it
// naming them. Call it last.
void Report(const SweepResult& result);

}  // namespace mero::test
