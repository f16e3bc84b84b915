/*
 * Plays back scripted findings through the file-watch interface. Watch gives each new watch one
 * entry of `starts`, fixed for its life, while Again draws from the one `again` queue that the
 * watches share, so entries go out in call order, whichever watch asks.
 */
#include "tests/support/scripted_holders.h"

namespace mero::test {
namespace {

HoldFindings Next(std::deque<HoldFindings>& queue) {
  if (queue.empty()) return {};
  // Moved out first, since pop_front destroys the element.
  HoldFindings next = std::move(queue.front());
  queue.pop_front();
  return next;
}

class ScriptedWatch : public FileWatch {
 public:
  ScriptedWatch(ScriptedHolders& script, HoldFindings start)
      : script_(script), start_(std::move(start)) {
    ++script_.open_watches;
  }
  ~ScriptedWatch() override { --script_.open_watches; }
  ScriptedWatch(const ScriptedWatch&) = delete;
  ScriptedWatch& operator=(const ScriptedWatch&) = delete;

  const HoldFindings& AtStart() const override { return start_; }
  HoldFindings Again() override { return Next(script_.again); }

 private:
  // The script must outlive its watches: their destructors still lower its count.
  ScriptedHolders& script_;
  HoldFindings start_;
};

}  // namespace

std::unique_ptr<FileWatch> ScriptedHolders::Watch(const std::vector<std::string>& paths,
                                                  HoldPurpose purpose) {
  watched.push_back(paths);
  purposes.push_back(purpose);
  return std::make_unique<ScriptedWatch>(*this, Next(starts));
}

HoldFindings HeldBy(const std::string& path, const std::string& program, std::int64_t process) {
  HoldFindings found;
  found.holders.push_back({path, program, process, false});
  return found;
}

HoldFindings Changed(const std::string& path) {
  HoldFindings found;
  found.changed.push_back(path);
  return found;
}

}  // namespace mero::test
