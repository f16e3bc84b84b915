/*
 * Splits byte counts into progress calls one block apart, counted from the starting position.
 */
#include "common/run/block_progress.h"

#include <algorithm>
#include <limits>

namespace mero {

std::int32_t ProgressValue(std::int64_t position) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(position, std::numeric_limits<std::int32_t>::max()));
}

void BlockProgress::Advance(std::int64_t bytes) {
  passed_ += bytes;
  // From 0, an advance of 5000 shows 2048 and 4096; the other 904 bytes wait for later calls or
  // Finish.
  while (passed_ - shown_ >= kProgressBlock) {
    shown_ += kProgressBlock;
    ui_.SetProgress(ProgressValue(shown_));
  }
}

void BlockProgress::Finish() {
  if (shown_ == passed_) return;
  shown_ = passed_;
  ui_.SetProgress(ProgressValue(shown_));
}

}  // namespace mero
