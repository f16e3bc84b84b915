#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mero {

// A 128-bit checksum of a run of bytes (XXH3-128), or a set's random identity.
struct Checksum {
  std::array<unsigned char, 16> bytes{};

  bool operator==(const Checksum&) const = default;
  // 32 lower-case hexadecimal digits.
  std::string Hex() const;
  // Nothing unless `text` is exactly 32 lower-case hexadecimal digits.
  static std::optional<Checksum> FromHex(std::string_view text);
};

// Adds up the checksum of bytes given piece by piece; the same bytes in any cut give the
// same result.
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void Add(const void* bytes, std::size_t n);
  // The checksum of everything added since the start or the last Reset.
  Checksum Result() const;
  void Reset();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Checksum ChecksumOf(std::string_view bytes);

// 128 bits naming one backup set, made anew for each packing from four numbers that set
// it apart (Machine::Unique).
Checksum NewSetIdentity(const std::array<std::uint64_t, 4>& unique);

}  // namespace mero
