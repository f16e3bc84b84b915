#pragma once

#include <cstdint>

#include "common/ui/user_interface.h"

namespace mero {

// The user sees the position of a copy once every block of this many bytes, however
// large the transfers below it are.
inline constexpr std::int64_t kProgressBlock = 2048;

// A position as the progress bar takes it: at most the largest it can show.
std::int32_t ProgressValue(std::int64_t position);

// Shows the position of a copy through `ui` after every whole block that passed, and on
// Finish the end of a partial block.
class BlockProgress {
 public:
  // `position` is where the copy starts, already shown.
  explicit BlockProgress(UserInterface& ui, std::int64_t position = 0)
      : ui_(ui), shown_(position), passed_(position) {}

  // `bytes` more passed: shows the position after each whole block among them.
  void Advance(std::int64_t bytes);
  // Shows the position of what passed beyond the last whole block, if anything did.
  void Finish();
  // How many bytes passed in all.
  std::int64_t position() const { return passed_; }

 private:
  UserInterface& ui_;
  std::int64_t shown_;
  std::int64_t passed_;
};

}  // namespace mero
