#pragma once

#include <cstddef>

namespace mero::detail {

// The checksum's update built for processors with AVX2 and called only on one that has
// them, for every byte a backup or a restore moves. `state` is an xxHash XXH3 state.
void UpdateWithAvx2(void* state, const void* bytes, std::size_t n);

}  // namespace mero::detail
