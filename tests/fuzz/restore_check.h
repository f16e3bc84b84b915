#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mero::fuzz {

// A transfer set as an input gives it: the index copy and volumes 1, 2, ... in order;
// nullopt for a file that is not there.
struct TransferSet {
  std::optional<std::string> index;
  std::vector<std::optional<std::string>> volumes;
};

inline constexpr std::size_t kMaxVolumes = 8;

// The container of a fuzz input: parts one after another, each a 2-byte little-endian
// length and that many bytes (fewer when the input ends first); the length 0xFFFF marks
// a missing file. The first part is the index copy, the next ones the volumes; parts
// past kMaxVolumes are ignored.
TransferSet DecodeTransferSet(const std::uint8_t* data, std::size_t size);
std::string EncodeTransferSet(const TransferSet& set);

enum class Source { kFolder, kDiskettes };

// Restores `set` from a folder or from one medium per volume into a program folder that
// holds files of its own, and checks what a restore promises: nothing written outside the
// program folder, the source untouched, no file left open; on success exactly the listed
// files replaced by their contents; on a refusal the program folder as it was.
struct Checked {
  std::string broken;  // "" when every promise held
  bool restored = false;
};
Checked RestoreChecked(Source source, const TransferSet& set);

}  // namespace mero::fuzz
