#pragma once

#include <iosfwd>
#include <string>

#include "common/platform/file_system.h"
#include "common/run/history.h"

namespace mero {

// Leads the history's path on standard error when a run could not be added to it.
inline constexpr const char* kHistoryUnwritten =
    "Uwaga: nie udało się dopisać tego uruchomienia do historii: ";

// One run as --history shows it, in one line: when, which program, how, where, and how it
// ended.
std::string DescribeHistoryEntry(const HistoryEntry& entry);

// Prints the last `count` runs, the oldest first, or says that there are none (exit 0);
// something other than a file at the history's name is told on `err` (exit 1).
int PrintHistory(FileSystem& fs, const HistoryLocation& where, int count, std::ostream& out,
                 std::ostream& err);

}  // namespace mero
