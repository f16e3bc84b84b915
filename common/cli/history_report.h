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

// Prints the last `count` runs, the oldest first, or says that there are none. Exit 0.
int PrintHistory(FileSystem& fs, const HistoryLocation& where, int count, std::ostream& out);

}  // namespace mero
