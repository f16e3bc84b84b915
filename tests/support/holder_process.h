#pragma once

#include <sys/types.h>

#include <string>

namespace mero::test {

// The helper program hold_records, started in the background as another program that
// holds the records (see tests/holder/hold_records.cpp), and killed when this ends.
class HolderProcess {
 public:
  // `mode` is "write", "read", "loop" or "pair"; `target` the file or, for the last two,
  // the folder.
  // Returns once the helper has started; pid() is 0 when it could not.
  HolderProcess(const std::string& mode, const std::string& target);
  ~HolderProcess() { Stop(); }
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Stop();

 private:
  pid_t pid_ = 0;
};

}  // namespace mero::test
