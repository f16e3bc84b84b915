#include "common/cli/history_report.h"

#include <algorithm>
#include <ostream>

#include "common/ui/messages.h"

namespace mero {
namespace {

std::string ResultText(const HistoryEntry& entry) {
  switch (entry.result) {
    case HistoryResult::kSuccess:
      return "udana";
    case HistoryResult::kCancelled:
      return "anulowana";
    case HistoryResult::kRefused:
      return "odmowa";
    case HistoryResult::kFailure:
      break;
  }
  return "nieudana";
}

}  // namespace

std::string DescribeHistoryEntry(const HistoryEntry& entry) {
  const bool restore = entry.program == "Odtworz";
  std::string what = entry.mode == "sprawdzenie" ? "sprawdzenie kopii"
                     : restore                   ? "odtwarzanie"
                                                 : "archiwizacja";
  std::string text = entry.time + "  " + entry.program + ", " + what + " (" + entry.front + "), " +
                     (restore ? "z: " : "do: ") + entry.place + " - " + ResultText(entry);
  if (entry.result == HistoryResult::kSuccess) {
    text += ": " + FilesAndBytes(entry.files, entry.bytes) + ", " + Duration(entry.seconds);
    if (!entry.set_identity.empty()) text += ", kopia " + entry.set_identity.substr(0, 8);
  } else if (!entry.message.empty()) {
    std::string message = entry.message;
    for (char& c : message) {
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    text += ": " + message;
  }
  if (!entry.dropped_sets.empty()) {
    text += "; usunięte starsze kopie:";
    for (const std::string& folder : entry.dropped_sets) text += " " + folder;
  }
  return text;
}

int PrintHistory(FileSystem& fs, const HistoryLocation& where, int count, std::ostream& out) {
  const std::vector<HistoryEntry> entries = ReadHistory(fs, where);
  const std::string file =
      !where.personal.empty() && fs.FileExists(where.personal) ? where.personal : where.shared;
  if (entries.empty()) {
    out << "Historia jest pusta: nie zapisano jeszcze żadnej archiwizacji ani odtwarzania (" << file
        << ").\n";
    return 0;
  }
  const std::size_t shown = std::min(entries.size(), static_cast<std::size_t>(count));
  out << "Ostatnie uruchomienia (" << shown << " z " << entries.size() << ", " << file << "):\n";
  for (std::size_t i = entries.size() - shown; i < entries.size(); ++i) {
    out << DescribeHistoryEntry(entries[i]) << '\n';
  }
  return 0;
}

}  // namespace mero
