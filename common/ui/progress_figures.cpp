/*
 * Builds the one-line progress text from byte counts and elapsed time, adding speed and time left
 * only once they can be estimated.
 */
#include "common/ui/progress_figures.h"

#include <algorithm>

#include "common/ui/messages.h"

namespace mero {

std::string ProgressFigures(std::int64_t done, std::int64_t span, std::chrono::nanoseconds elapsed,
                            bool with_speed, bool aligned) {
  const std::int64_t percent = span > 0 ? done * 100 / span : 0;
  const std::string number = std::to_string(percent);
  // The min keeps the unsigned subtraction from wrapping when the percent has more than three
  // characters.
  std::string text(aligned ? 3 - std::min<std::size_t>(3, number.size()) : 0, ' ');
  text.append(number).append("% ").append(ShortSize(done)).append(" z ").append(ShortSize(span));
  // Past this return both done and seconds are positive, so neither division below is by zero.
  if (!with_speed || elapsed < kSteadyAfter || done <= 0) return text;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double speed = static_cast<double>(done) / seconds;
  const auto left = static_cast<std::int64_t>(static_cast<double>(span - done) / speed + 0.5);
  text.append(", ").append(ShortSize(static_cast<std::int64_t>(speed))).append("/s");
  if (done < span) text.append(", zostało ").append(Duration(left));
  return text;
}

}  // namespace mero
