/*
 * Copies an archive's index record by record and adds up the sizes it lists, stopping at the first
 * record that cannot be right. Damage and a full target are returned as results; a source that
 * ends early is thrown as an IoError.
 */
#include "restore/core/index_copy.h"

#include <cerrno>
#include <limits>

#include "common/archive_format.h"
#include "common/io_error.h"

namespace mero {

const char* const kDamagedIndex = "Uszkodzony indeks archiwum: ";
const char* const kWriteError = "Błąd zapisu do pliku: ";
const char* const kNoSpaceNote = " (brak miejsca na nośniku)";

Copied CopyIndex(File& from, File& to, std::int64_t& total) {
  const std::int64_t records = from.Size() / static_cast<std::int64_t>(kRecordSize);
  RecordBytes record{};
  total = 0;
  for (std::int64_t i = 0; i < records; ++i) {
    if (from.Read(record.data(), record.size()) != record.size()) {
      throw IoError(from.path(), EIO, "plik skrócił się podczas odczytu");
    }
    const std::int32_t size = DecodeRecord(record.data()).size;
    total += size;
    // The record at fault is not written, though `total` already includes its size. A sum of
    // exactly kMaxTotal still passes.
    if (size < 0 || total > kMaxTotal) return Copied::kDamaged;
    if (to.Write(record.data(), record.size()) != record.size()) return Copied::kNoSpace;
  }
  return Copied::kComplete;
}

}  // namespace mero
