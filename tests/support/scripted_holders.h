#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/file_holders.h"

namespace mero::test {

// Other programs as a script says: each watch's start finds the next of `starts`, and
// each look again the next of `again`; once they are used up, nobody and no change.
// Records what was watched, and for what.
class ScriptedHolders : public FileHolders {
 public:
  std::unique_ptr<FileWatch> Watch(const std::vector<std::string>& paths,
                                   HoldPurpose purpose) override;

  std::deque<HoldFindings> starts;
  std::deque<HoldFindings> again;
  std::vector<std::vector<std::string>> watched;
  std::vector<HoldPurpose> purposes;
  int open_watches = 0;  // watches not ended yet
};

// What a start or a look again finds: one program holding `path`.
HoldFindings HeldBy(const std::string& path, const std::string& program = "merolinta",
                    std::int64_t process = 4242);
// ...or `path` changed.
HoldFindings Changed(const std::string& path);

}  // namespace mero::test
