/*
 * Tests an operation against single faults: a clean run counts its calls, EveryFault turns the
 * counts into a list of faults, and Sweep runs the operation again for each one the stride lets
 * through. A fault is known by its call number in the clean run, so the operation has to make the
 * same calls in the same order each time, up to the fault. The verdicts are gathered in a
 * SweepResult, which Report turns into failures or a skip of the current test.
 */
#include "tests/support/fault_sweep.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mero::test {
namespace {

const char* OpName(Op op) {
  switch (op) {
    case Op::kOpen:
      return "open";
    case Op::kCreate:
      return "create";
    case Op::kRead:
      return "read";
    case Op::kWrite:
      return "write";
    case Op::kEof:
      return "end-of-file test";
    case Op::kSize:
      return "size";
    case Op::kSync:
      return "flush";
    case Op::kClose:
      return "close";
    case Op::kRename:
      return "rename";
    case Op::kSyncDir:
      return "folder flush";
    case Op::kDelete:
      return "delete";
    case Op::kReadBack:
      return "read-back";
    case Op::kClearWorkingName:
      return "clearing a working name";
    case Op::kCopyAccess:
      return "copying permissions";
    case Op::kListFiles:
      return "listing a folder";
    case Op::kListFolders:
      return "listing a folder's folders";
    case Op::kCreateDir:
      return "making a folder";
    case Op::kRemoveDir:
      return "removing a folder";
  }
  return "?";
}

const char* KindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kError:
      return "error";
    case FaultKind::kShortWrite:
      return "short write";
    case FaultKind::kNoSpace:
      return "no space";
    case FaultKind::kCorruptReadBack:
      return "corrupt";
  }
  return "?";
}

// EveryFault goes through this list, so an operation missing here would get no faults at all. Its
// order is also the order of the runs.
constexpr Op kAllOps[] = {Op::kOpen,
                          Op::kCreate,
                          Op::kRead,
                          Op::kWrite,
                          Op::kEof,
                          Op::kSize,
                          Op::kSync,
                          Op::kClose,
                          Op::kRename,
                          Op::kSyncDir,
                          Op::kDelete,
                          Op::kReadBack,
                          Op::kClearWorkingName,
                          Op::kCopyAccess,
                          Op::kListFiles,
                          Op::kListFolders,
                          Op::kCreateDir,
                          Op::kRemoveDir};

// Caps the failures listed one by one: with 20 broken runs, 15 are listed and one last failure
// tells of the other 5.
constexpr std::size_t kShownBreaks = 15;

}  // namespace

std::string Describe(const Fault& fault) {
  return std::string(OpName(fault.op)) + " " + std::to_string(fault.nth) + ": " +
         KindName(fault.kind);
}

std::vector<Fault> EveryFault(const FaultyFileSystem& counted) {
  std::vector<Fault> faults;
  for (const Op op : kAllOps) {
    for (int nth = 1; nth <= counted.Calls(op); ++nth) {
      // A read-back is tried with corruption alone. A write gets three faults, so a run with 2
      // writes and 1 read-back gives 2 * 3 + 1 = 7.
      if (op == Op::kReadBack) {
        faults.push_back({op, nth, FaultKind::kCorruptReadBack});
        continue;
      }
      faults.push_back({op, nth, FaultKind::kError});
      if (op == Op::kWrite) {
        faults.push_back({op, nth, FaultKind::kShortWrite});
        faults.push_back({op, nth, FaultKind::kNoSpace});
      }
    }
  }
  return faults;
}

void Inject(FaultyFileSystem& files, const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::kError:
      files.FailNth(fault.op, fault.nth, EIO);
      break;
    case FaultKind::kShortWrite:
      // This rule is for writes by itself and the read-back one for read-backs, so neither is
      // handed the fault's op.
      files.ShortWriteNth(fault.nth);
      break;
    case FaultKind::kNoSpace:
      files.FailNth(Op::kWrite, fault.nth, ENOSPC);
      break;
    case FaultKind::kCorruptReadBack:
      files.CorruptNthReadBack(fault.nth);
      break;
  }
}

int SweepStride() {
  const char* text = std::getenv("MERO_SWEEP_STRIDE");
  if (text == nullptr) return 1;
  // atoi gives 0 for text that is no number; that and negative values become 1, so Sampled does
  // not divide by zero.
  const int stride = std::atoi(text);
  return stride > 1 ? stride : 1;
}

bool Sampled(int nth, int calls, int stride) {
  // With 10 calls and a stride of 4 this takes calls 1, 5, 9 and 10; the last is taken even when
  // it is off the stride.
  return (nth - 1) % stride == 0 || nth == calls;
}

SweepResult Sweep(const std::function<Verdict(FaultyFileSystem& files, const Fault* fault)>& run) {
  SweepResult result;
  FaultyFileSystem counted;
  const Verdict clean = run(counted, nullptr);
  // When the clean run already breaks a promise, a later break could not be blamed on its fault,
  // so the sweep ends here with that one entry.
  if (!clean.broken.empty()) {
    result.broken.push_back("without a fault: " + clean.broken);
    return result;
  }
  const int stride = SweepStride();
  for (const Fault& fault : EveryFault(counted)) {
    if (!Sampled(fault.nth, counted.Calls(fault.op), stride)) {
      ++result.left_out;
      continue;
    }
    // Each fault gets a new file system, so call counts start from zero and no rule of an earlier
    // run is left.
    FaultyFileSystem files;
    Inject(files, fault);
    const Verdict verdict = run(files, &fault);
    ++result.faults;
    // A known cause goes first: a verdict that has both texts is counted under its cause and does
    // not fail the test.
    if (!verdict.known.empty()) {
      ++result.known[verdict.known];
    } else if (!verdict.broken.empty()) {
      result.broken.push_back(Describe(fault) + ": " + verdict.broken);
    }
  }
  return result;
}

void Report(const SweepResult& result) {
  std::printf("[  SWEEP   ] %d calls failed, one per run\n", result.faults);
  if (result.left_out > 0) {
    std::printf("[  SWEEP   ] %d more left out (MERO_SWEEP_STRIDE=%d)\n", result.left_out,
                SweepStride());
  }
  ::testing::Test::RecordProperty("faults", result.faults);
  for (std::size_t i = 0; i < result.broken.size() && i < kShownBreaks; ++i) {
    // ADD_FAILURE does not leave the function, so the loop goes on to the other breaks.
    ADD_FAILURE() << result.broken[i];
  }
  if (result.broken.size() > kShownBreaks) {
    ADD_FAILURE() << result.broken.size() - kShownBreaks << " more runs broke a promise";
  }
  // Known causes lead to a skip only when nothing else broke, as a skip must not take the place of
  // a failure.
  if (!result.broken.empty() || result.known.empty()) return;
  std::string causes;
  for (const auto& [cause, runs] : result.known) {
    causes += "\n  " + std::to_string(runs) + " runs: " + cause;
  }
  GTEST_SKIP() << "every other run kept its promises; known to break:" << causes;
}

}  // namespace mero::test
