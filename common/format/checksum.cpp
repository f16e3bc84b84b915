/*
 * Computes XXH3-128 checksums, in one call or piece by piece through Hasher, and turns them into
 * hexadecimal text and back. Results of both ways pass through FromHash, so they can be compared
 * with each other.
 */
#include "common/format/checksum.h"

#include <array>
#include <cstdint>

// Header-only, so that no build needs the library: this file is the only one that sees it.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "common/format/checksum_avx2.h"

namespace mero {
namespace {

Checksum FromHash(XXH128_hash_t hash) {
  // The canonical form has a fixed byte order, so stored checksums match between processors of
  // different endianness.
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, hash);
  Checksum sum;
  for (std::size_t i = 0; i < sum.bytes.size(); ++i) sum.bytes[i] = canonical.digest[i];
  return sum;
}

void Update(XXH3_state_t* state, const void* bytes, std::size_t n) {
#if defined(MERO_CHECKSUM_AVX2)
  // The processor is asked once, on the first update, and the answer serves all later ones.
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (avx2) {
    detail::UpdateWithAvx2(state, bytes, n);
    return;
  }
#endif
  XXH3_128bits_update(state, bytes, n);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Upper-case digits are refused too, so each checksum has a single accepted spelling.
  return -1;
}

}  // namespace

std::string Checksum::Hex() const {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) {
    // High half first: byte 167 is 10 * 16 + 7 and becomes "a7".
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

std::optional<Checksum> Checksum::FromHex(std::string_view text) {
  Checksum sum;
  if (text.size() != 2 * sum.bytes.size()) return std::nullopt;
  for (std::size_t i = 0; i < sum.bytes.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    sum.bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return sum;
}

// Defined here so that the header needs no xxHash type.
struct Hasher::State {
  XXH3_state_t xxh;
};

Hasher::Hasher() : state_(std::make_unique<State>()) {
  Reset();
}

// Must stand after State is complete, as unique_ptr cannot delete an incomplete type.
Hasher::~Hasher() = default;

void Hasher::Add(const void* bytes, std::size_t n) {
  Update(&state_->xxh, bytes, n);
}

Checksum Hasher::Result() const {
  // Taking the digest leaves the state as it was, so more bytes may be added afterwards.
  return FromHash(XXH3_128bits_digest(&state_->xxh));
}

void Hasher::Reset() {
  XXH3_128bits_reset(&state_->xxh);
}

Checksum ChecksumOf(std::string_view bytes) {
  return FromHash(XXH3_128bits(bytes.data(), bytes.size()));
}

Checksum NewSetIdentity(const std::array<std::uint64_t, 4>& unique) {
  return FromHash(XXH3_128bits(unique.data(), sizeof unique));
}

}  // namespace mero
