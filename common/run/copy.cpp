/*
 * Copies a given number of bytes through a caller's buffer and checks written files by reading
 * them back. The shorter CopyExactly forms pass on to the longest, which does the work. The checks
 * drop the cache and rewind the copy before comparing it.
 */
#include "common/run/copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/platform/io_error.h"

namespace mero {
namespace {

// The buffer must not be empty: a chunk of 0 would keep the callers' loops from advancing.
std::size_t Chunk(std::int64_t left, const std::vector<char>& buffer) {
  return static_cast<std::size_t>(
      std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
}

}  // namespace

bool CopyExactly(File& from, File& to, std::int64_t size, std::vector<char>& buffer) {
  return CopyExactly(from, to, size, buffer, {});
}

bool CopyExactly(File& from, File& to, std::int64_t size, std::vector<char>& buffer,
                 std::initializer_list<Hasher*> sums) {
  return CopyExactly(from, to, size, buffer, sums, {});
}

bool CopyExactly(File& from, File& to, std::int64_t size, std::vector<char>& buffer,
                 std::initializer_list<Hasher*> sums, const CopiedChunk& on_chunk) {
  for (std::int64_t left = size; left > 0;) {
    const std::size_t want = Chunk(left, buffer);
    const std::size_t got = from.Read(buffer.data(), want);
    for (Hasher* sum : sums) sum->Add(buffer.data(), got);
    if (got > 0 && to.Write(buffer.data(), got) < got) throw IoError(to.path(), ENOSPC);
    if (on_chunk && got > 0) on_chunk(buffer.data(), got);
    // The source ended early. The bytes it did give are already written and summed.
    if (got < want) return false;
    left -= static_cast<std::int64_t>(got);
  }
  return true;
}

// `b` must be at least as large as `a`, which sets the chunk size. Only the copy is rewound; the
// original is read from where it stands.
bool ReadsBackAs(File& copy, File& original, std::int64_t length, std::vector<char>& a,
                 std::vector<char>& b) {
  copy.DropCacheAndRewind();
  for (std::int64_t left = length; left > 0;) {
    const std::size_t n = Chunk(left, a);
    if (copy.Read(a.data(), n) != n || original.Read(b.data(), n) != n ||
        std::memcmp(a.data(), b.data(), n) != 0) {
      return false;
    }
    left -= static_cast<std::int64_t>(n);
  }
  // One more byte would mean the copy is longer than the original's part.
  return copy.Read(a.data(), 1) == 0;
}

Piece SumToEnd(File& file, std::vector<char>& buffer, const std::function<void()>& each_block) {
  Hasher sum;
  std::int64_t length = 0;
  for (std::size_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;) {
    sum.Add(buffer.data(), got);
    length += static_cast<std::int64_t>(got);
    if (each_block) each_block();
  }
  return {length, sum.Result()};
}

bool ReadsBackAs(File& copy, const Piece& piece, std::vector<char>& buffer,
                 const std::function<void()>& each_block) {
  copy.DropCacheAndRewind();
  return SumToEnd(copy, buffer, each_block) == piece;
}

bool ReadsBackAs(File& copy, std::string_view bytes) {
  copy.DropCacheAndRewind();
  // The spare byte reveals a longer file: for 10 expected bytes, reading 11 fails the size test.
  std::vector<char> back(bytes.size() + 1);
  const std::size_t got = copy.Read(back.data(), back.size());
  return got == bytes.size() && std::memcmp(back.data(), bytes.data(), got) == 0;
}

}  // namespace mero
