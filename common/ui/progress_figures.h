#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace mero {

// Speed and time left are guessed only once a copy has run this long.
inline constexpr std::chrono::seconds kSteadyAfter{1};

// How far a copy of `span` bytes is after `done` of them and `elapsed`, as both the
// command line and the windows show it: "43% 659 MB z 1,4 GB", and once it has run long
// enough and `with_speed`, ", 458 MB/s, zostało 2 s". The percent is right-aligned in
// three columns where `aligned`.
std::string ProgressFigures(std::int64_t done, std::int64_t span, std::chrono::nanoseconds elapsed,
                            bool with_speed, bool aligned);

}  // namespace mero
