/*
 * Checks the text that `--history` shows for a run, one full line per case. Most entries start
 * from Entry's fixed values and are adjusted by a lambda called on the spot; one is built from a
 * run's outcome and sent through the history file's format and back. The loop then describes each
 * entry and compares the whole line.
 */
#include "common/cli/history_report.h"

#include <gtest/gtest.h>

#include <string>

#include "common/platform/paths.h"

namespace mero {
namespace {

// A finished run with fixed figures, from which the expected text follows: 434389 bytes is shown
// as "434 389" and, divided by 1024, as 424 kB, and the set's identity is cut to its first eight
// characters, 01234567. The program folder, set name and message are not set, so rows that need
// them add them.
HistoryEntry Entry(const std::string& program, const std::string& mode, HistoryResult result) {
  return {.time = "2026-12-18 14:30:05",
          .program = program,
          .mode = mode,
          .front = kFrontCommandLine,
          .place = "/k/",
          .set_identity = "0123456789abcdef0123456789abcdef",
          .files = 63,
          .bytes = 434389,
          .seconds = 4,
          .result = result};
}

// A run as --history tells it: what ran, where, the set a restore used when it was an
// older one, how it ended, the program folder; a folder's control characters escaped as in
// the file, so that each run stays one line.
TEST(HistoryReport, EachRunIsOneLineThatSaysWhatRanAndHowItEnded) {
  // The same moment as in Entry, followed by the two spaces that separate it from the rest of the
  // line.
  const std::string when = "2026-12-18 14:30:05  ";
  const struct {
    const char* name;
    HistoryEntry entry;
    std::string want;
  } rows[] = {
      {"a backup",
       [] {
         HistoryEntry e = Entry("Zabezpiecz", "folder", HistoryResult::kSuccess);
         e.program_dir = "/srv/m/";
         // Expected to leave no trace in the line, unlike the dated name in the next row, which
         // appears after "Poprzednie".
         e.set_name = "najnowsza";
         return e;
       }(),
       when + "Zabezpiecz, archiwizacja (wiersz poleceń), do: /k/ - udana: 63 pliki, 434 389 "
              "bajtów (424 kB), 4 s, kopia 01234567; folder programu: /srv/m/"},
      {"a restore of an older set",
       [] {
         HistoryEntry e = Entry("Odtworz", "folder", HistoryResult::kSuccess);
         e.program_dir = "/srv/m/";
         e.set_name = "2026-12-16_1530";
         return e;
       }(),
       when + "Odtworz, odtwarzanie (wiersz poleceń), z: /k/ (Poprzednie" + kSeparator +
           "2026-12-16_1530) - udana: 63 pliki, 434 389 bajtów (424 kB), 4 s, kopia 01234567; "
           "folder programu: "
           "/srv/m/"},
      {"a listing",
       [] {
         HistoryEntry e = Entry("Odtworz", kModeListing, HistoryResult::kSuccess);
         // With no files, bytes or identity the line ends at "udana", although the entry still has
         // its 4 seconds and a program folder.
         e.files = e.bytes = 0;
         e.set_identity = "";
         e.program_dir = "/srv/m/";
         return e;
       }(),
       when + "Odtworz, lista kopii (wiersz poleceń), z: /k/ - udana"},
      {"a line of the earlier version", Entry("Odtworz", "sprawdzenie", HistoryResult::kSuccess),
       when + "Odtworz, sprawdzenie kopii (wiersz poleceń), z: /k/ - udana: 63 pliki, 434 389 "
              "bajtów (424 kB), 4 s, kopia 01234567"},
      {"a run that never ended", Entry("Zabezpiecz", "folder", HistoryResult::kStarted),
       when + "Zabezpiecz, archiwizacja (wiersz poleceń), do: /k/ - bez zakończenia (przerwana "
              "albo jeszcze trwa)"},
      {"a backup that removed older sets",
       [] {
         RunOutcome outcome;
         outcome.end = RunEnd::kDone;
         outcome.folder = "/k/";
         outcome.files = 63;
         outcome.bytes = 434389;
         outcome.set_identity = "0123456789abcdef0123456789abcdef";
         // Both paths must come through writing and parsing, and are then listed after "usunięte
         // kopie:", parted by a comma.
         outcome.dropped_sets = {"/k/Poprzednie/2026-12-16_1530", "/k/Poprzednie/2026-12-17_0900"};
         HistoryEntry e = EntryOf({.fs = FileSystem::Default(),
                                   .where = {},
                                   .program = "Zabezpiecz",
                                   .mode = "folder",
                                   .front = kFrontCommandLine,
                                   .place = "/k/",
                                   .unwritten = {},
                                   .program_dir = "/srv/m/",
                                   .set_name = ""},
                                  outcome, 4);
         // Overwrites the entry's time so that it matches `when`; it has to happen before
         // HistoryLine turns the entry into text.
         e.time = "2026-12-18 14:30:05";
         // As the history file gives it back.
         return *ParseHistoryLine(HistoryLine(e));
       }(),
       when + "Zabezpiecz, archiwizacja (wiersz poleceń), do: /k/ - udana: 63 pliki, 434 389 "
              "bajtów (424 kB), 4 s, kopia 01234567; folder programu: /srv/m/; usunięte kopie: "
              "/k/Poprzednie/2026-12-16_1530, /k/Poprzednie/2026-12-17_0900"},
      {"a run refused before it had a folder",
       [] {
         HistoryEntry e = Entry("Zabezpiecz", "folder", HistoryResult::kRefused);
         // An empty place drops the whole ", do: ..." part, not just the path.
         e.place = "";
         e.message = "Folder docelowy musi być podany.";
         return e;
       }(),
       when + "Zabezpiecz, archiwizacja (wiersz poleceń) - odmowa: Folder docelowy musi być "
              "podany."},
      {"control characters in the folder and the message",
       [] {
         HistoryEntry e = Entry("Zabezpiecz", "folder", HistoryResult::kFailure);
         // A raw line break and escape character, expected as the visible text `\n` and `\x1b`.
         // The message and the holder below carry control characters too, since each reaches the
         // line separately.
         e.place = "/k/a\nb\x1b[2J/";
         e.message = "Brak pliku: /k/a\nb\x1b[2J/\tx";
         e.SetNamed(kHolderField, "proces\n1");
         return e;
       }(),
       when + "Zabezpiecz, archiwizacja (wiersz poleceń), do: /k/a\\nb\\x1b[2J/ - nieudana: "
              "Brak pliku: /k/a\\nb\\x1b[2J/\\tx; blokuje: proces\\n1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The full line is compared, so spacing, punctuation and the order of the parts are all fixed
    // by these rows.
    EXPECT_EQ(DescribeHistoryEntry(row.entry), row.want);
  }
}

}  // namespace
}  // namespace mero
