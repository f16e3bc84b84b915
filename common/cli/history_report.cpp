/*
 * Turns stored run records into the Polish text that --history prints. PrintHistory reads the
 * history's end once, chooses between an error, a notice that it is empty and a list, and hands
 * each entry of the list to DescribeHistoryEntry, which joins the entry's fields into one line.
 * Places, messages, program folders and named fields pass through WithControlsEscaped on the way,
 * so a line break in one of them cannot split the line.
 */
#include "common/cli/history_report.h"

#include <algorithm>
#include <ostream>

#include "common/format/set_names.h"
#include "common/run/stored_sets.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

// A failure leaves the switch and takes the last return, so a value outside the listed results
// also reads "nieudana".
std::string ResultText(const HistoryEntry& entry) {
  switch (entry.result) {
    case HistoryResult::kSuccess:
      return "udana";
    case HistoryResult::kCancelled:
      return "anulowana";
    case HistoryResult::kRefused:
      return "odmowa";
    case HistoryResult::kStarted:
      return "bez zakończenia (przerwana albo jeszcze trwa)";
    case HistoryResult::kFailure:
      break;
  }
  return "nieudana";
}

// The mode is tested before the program: `restore` matters only for a run that was no listing,
// check or undo.
std::string WhatRan(const HistoryEntry& entry, bool restore) {
  if (entry.mode == kModeListing) return "lista kopii";
  if (entry.mode == "sprawdzenie") return "sprawdzenie kopii";
  if (entry.mode == kModeUndo) return "cofnięcie odtwarzania";
  return restore ? "odtwarzanie" : "archiwizacja";
}

}  // namespace

std::string DescribeHistoryEntry(const HistoryEntry& entry) {
  const bool restore = entry.program == "Odtworz";
  const bool listing = entry.mode == kModeListing;
  std::string text =
      entry.time + "  " + entry.program + ", " + WhatRan(entry, restore) + " (" + entry.front + ")";
  // A run refused before it had a place names none.
  if (!entry.place.empty()) {
    text += std::string(restore ? ", z: " : ", do: ") + WithControlsEscaped(entry.place);
  }
  // The default set gets no label, so a name in parentheses means that another set was used.
  if (!entry.set_name.empty() && entry.set_name != kLatestSetName) {
    text += " (" + GenerationLabel(entry.set_name) + ")";
  }
  text += " - " + ResultText(entry);
  if (entry.result == HistoryResult::kSuccess) {
    if (!listing) {
      text += ": " + FilesAndBytes(entry.files, entry.bytes) + ", " + Duration(entry.seconds);
      if (!entry.set_identity.empty()) text += ", kopia " + entry.set_identity.substr(0, 8);
    }
  } else if (!entry.message.empty()) {
    text += ": " + WithControlsEscaped(entry.message);
  }
  if (!entry.program_dir.empty() && !listing) {
    text += "; folder programu: " + WithControlsEscaped(entry.program_dir);
  }
  for (const auto& [name, value] : entry.named) {
    std::string shown = value;
    // The removed sets' folders, a line each in the file, in a row here.
    if (name == kDroppedSetsField) {
      // The search resumes at the ", " just put in, which holds no line break, so the loop ends:
      // "a\nb\nc" becomes "a, b, c". This must come before the escaping below, which would leave
      // no line break to find.
      for (std::size_t at = 0; (at = shown.find('\n', at)) != std::string::npos;) {
        shown.replace(at, 1, ", ");
      }
    }
    text += "; " + WithControlsEscaped(name) + ": " + WithControlsEscaped(shown);
  }
  return text;
}

int PrintHistory(FileSystem& fs, const HistoryLocation& where, int count, std::ostream& out,
                 std::ostream& err) {
  // `why` is looked at before the entries, so a failed read is not reported as an empty history.
  const HistoryRead read = ReadHistoryEnd(fs, where);
  const std::string file = WithControlsEscaped(read.file);
  if (!read.why.empty()) {
    err << "Nie można odczytać historii: " << read.why << '\n';
    return 1;
  }
  const std::vector<HistoryEntry>& entries = read.entries;
  if (entries.empty()) {
    out << "Historia jest pusta: nie zapisano jeszcze żadnej archiwizacji ani odtwarzania (" << file
        << ").\n";
    return 0;
  }
  // With 25 entries and a count of 10 the loop starts at index 15 and ends with the newest; with 3
  // entries all 3 are shown.
  const std::size_t shown = std::min(entries.size(), static_cast<std::size_t>(count));
  out << "Ostatnie uruchomienia (" << shown << " z " << entries.size() << ", " << file << "):\n";
  for (std::size_t i = entries.size() - shown; i < entries.size(); ++i) {
    out << DescribeHistoryEntry(entries[i]) << '\n';
  }
  return 0;
}

}  // namespace mero
