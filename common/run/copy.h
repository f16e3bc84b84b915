#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/format/checksum.h"
#include "common/format/set_sums.h"
#include "common/platform/file_system.h"

namespace mero {

// Appends exactly `size` bytes of `from`, from its read position, to `to` through
// `buffer`. False when `from` ends first. A medium that takes less than it is given
// raises IoError with "no space".
bool CopyExactly(File& from, File& to, std::int64_t size, std::vector<char>& buffer);
// The same, adding every byte copied to each of `sums`.
bool CopyExactly(File& from, File& to, std::int64_t size, std::vector<char>& buffer,
                 std::initializer_list<Hasher*> sums);
// The same, showing `on_chunk` every chunk once it is written.
using CopiedChunk = std::function<void(const char* bytes, std::size_t n)>;
bool CopyExactly(File& from, File& to, std::int64_t size, std::vector<char>& buffer,
                 std::initializer_list<Hasher*> sums, const CopiedChunk& on_chunk);

// True when `copy`, read again from its medium from the start, holds exactly the next
// `length` bytes of `original` and nothing more. The caller puts `copy` on the medium
// first; `a` and `b` are buffers of any equal size.
bool ReadsBackAs(File& copy, File& original, std::int64_t length, std::vector<char>& a,
                 std::vector<char>& b);
// The length and checksum of what `file` holds from its read position to its end;
// `each_block`, if any, after every block read.
Piece SumToEnd(File& file, std::vector<char>& buffer, const std::function<void()>& each_block = {});
// True when `copy`, read again from its medium from the start, has exactly the length and
// checksum of `piece`; `each_block` as SumToEnd's.
bool ReadsBackAs(File& copy, const Piece& piece, std::vector<char>& buffer,
                 const std::function<void()>& each_block = {});
// True when `copy`, read again from its medium from the start, holds exactly `bytes`.
bool ReadsBackAs(File& copy, std::string_view bytes);

}  // namespace mero
