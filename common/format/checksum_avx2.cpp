// Compiled with AVX2 enabled where the compiler allows it; the state's layout does not
// depend on the instructions, so either build of the update can carry it on.
#if defined(MERO_CHECKSUM_AVX2)

#include "common/format/checksum_avx2.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace mero::detail {

void UpdateWithAvx2(void* state, const void* bytes, std::size_t n) {
  XXH3_128bits_update(static_cast<XXH3_state_t*>(state), bytes, n);
}

}  // namespace mero::detail

#endif
