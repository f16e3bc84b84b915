/*
 * Words the Polish desktop notices for a run that ended badly and for one that was cut off.
 * NoticeForRun sorts the end into not begun, stopped or failed, then words it for a check or for a
 * backup; InterruptedRunNotice has only a history entry to go by and tells the kind of run from
 * its program and mode. Both just return the Notice, and showing it is up to the caller.
 */
#include "common/run/run_notice.h"

namespace mero {
namespace {

// The reason on one line of its own: the notice's lines are where, why and what to do.
std::string OneLine(std::string text) {
  // Works byte by byte, which leaves Polish letters whole: in UTF-8 no byte of a multibyte
  // character equals one of these controls.
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

// Any mode but these two gets the wording of a backup in NoticeForRun.
bool IsCheck(const RunRecord& record) {
  return record.mode == "lista" || record.mode == "sprawdzenie";
}

// Where the run worked, as the first line of its notice.
std::string Where(const RunRecord& record, const RunOutcome& outcome) {
  if (record.mode == "dyskietki") return "Zapis na dyskietki (" + record.place + ")";
  // The folder as taken is preferred; a run that ended before it took one has only the place from
  // its record.
  return "Folder kopii: " + (outcome.folder.empty() ? record.place : outcome.folder);
}

}  // namespace

std::optional<Notice> NoticeForRun(const RunRecord& record, const RunOutcome& outcome) {
  // What the end means for someone who was not there: work that never began, or work
  // that began and did not end well. A question answered No had nobody to answer it.
  bool began = true;
  bool stopped = false;
  switch (outcome.end) {
    case RunEnd::kDone:
      // A finished run stays silent unless a second copy was asked for and not made. That case
      // returns its own notice here, so the code after the switch deals only with runs that did
      // not succeed.
      if (outcome.second_copy.empty() || outcome.second_copy_done) return std::nullopt;
      // The first copy is there; the one away from it is not.
      return Notice{.program = record.program,
                    .summary = "Druga kopia zaplanowanej archiwizacji nie powiodła się",
                    .body = "Kopia w folderze " + outcome.folder + " jest zapisana; druga kopia (" +
                            outcome.second_copy + ") nie: " + OneLine(outcome.second_copy_error) +
                            "\nUsuń przyczynę; następna archiwizacja zapisze drugą kopię "
                            "ponownie. Przebieg pokazuje Zabezpiecz --history."};
    case RunEnd::kRefused:
    case RunEnd::kDeclined:
      began = false;
      break;
    case RunEnd::kStopped:
      stopped = true;
      break;
    case RunEnd::kFailed:
      break;
  }
  // The run's own message comes first. Without one, a stop is told as a request to stop, and
  // anything else as having no message, so the middle line of the notice is not left blank.
  const std::string reason =
      !outcome.error.empty() ? OneLine(outcome.error)
      : stopped ? std::string("przerwano ją na żądanie (np. przy zamykaniu systemu)")
                : std::string("bez komunikatu");
  Notice notice;
  notice.program = record.program;
  if (IsCheck(record)) {
    // `began` is tested before `stopped`; the same order of cases serves the backup texts further
    // down.
    notice.summary = !began    ? "Zaplanowane sprawdzenie kopii danych nie odbyło się"
                     : stopped ? "Zaplanowane sprawdzenie kopii danych zostało przerwane"
                               : "Zaplanowane sprawdzenie kopii danych wykryło problem";
    // Only a check that began and was not stopped advises against restoring from the copy. One
    // that was refused or interrupted has reached no verdict on it, so its text just says how to
    // run the check again.
    notice.body = Where(record, outcome) + "\n" + reason +
                  (began && !stopped
                       ? "\nZrób nową kopię (Archiwizacja danych) i nie odtwarzaj danych z kopii "
                         "uszkodzonej; szczegóły: Odtworz --folder … --list --check."
                       : "\nUsuń przyczynę; sprawdzenie można też uruchomić samemu: Odtworz "
                         "--folder … --list --check.");
    return notice;
  }
  notice.summary = !began    ? "Zaplanowana archiwizacja danych nie została wykonana"
                   : stopped ? "Zaplanowana archiwizacja danych została przerwana"
                             : "Zaplanowana archiwizacja danych nie powiodła się";
  notice.body = Where(record, outcome) + "\n" + reason +
                "\nUsuń przyczynę i wykonaj kopię w oknie Archiwizacja danych; przebieg "
                "pokazuje Zabezpiecz --history.";
  return notice;
}

Notice InterruptedRunNotice(const HistoryEntry& started, const std::string& program_dir) {
  Notice notice;
  notice.program = started.program;
  const std::string why = ": program zamknięto albo komputer wyłączono. ";
  // The program is tested before the mode because "dyskietki" occurs with both: with Zabezpiecz it
  // means a backup written to floppies, otherwise a restore read from them.
  if (started.program == "Zabezpiecz") {
    notice.summary = "Archiwizacja danych została przerwana";
    notice.body = "Archiwizacja rozpoczęta " + started.time + " do " + started.place +
                  " nie dobiegła końca" + why +
                  (started.mode == "dyskietki" ? "Kopia na dyskietkach jest niepełna. "
                                               : "Nowej kopii nie ma; poprzednia jest cała. ") +
                  "Wykonaj archiwizację ponownie.";
  } else if (started.mode == "folder" || started.mode == "dyskietki") {
    notice.summary = "Odtwarzanie danych zostało przerwane";
    // A restore writes into the program folder, so this text alone sends the user to look at the
    // data there.
    notice.body = "Odtwarzanie rozpoczęte " + started.time + " z " + started.place +
                  " nie dobiegło końca" + why + "Sprawdź dane w " + program_dir +
                  " albo odtwórz je ponownie.";
  } else {
    notice.summary = "Sprawdzenie kopii danych zostało przerwane";
    notice.body = "Sprawdzenie rozpoczęte " + started.time + " w " + started.place +
                  " nie dobiegło końca" + why + "Uruchom je ponownie.";
  }
  return notice;
}

}  // namespace mero
