/*
 * Decides whether a folder may receive a set beside the current data, making it if need be. The
 * folder is first found empty or created, and only then resolved and compared with the program and
 * backup folders, so the refusals share one lambda that also undoes the creation.
 */
#include "restore/core/into_folder.h"

#include <cerrno>

#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

const char* const kOnlyNewOrEmpty =
    ": kopię można odtworzyć obok bieżących danych tylko do nowego albo pustego foldera.";

std::string WithoutSeparator(const std::string& dir) {
  return dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
}

}  // namespace

std::optional<IntoFolder> TakeIntoFolder(const std::string& given, const std::string& program_dir,
                                         const std::string& backup_dir, UserInterface& ui,
                                         FileSystem& fs, Machine& machine) {
  IntoFolder into{WithTrailingSeparator(given), false};
  const auto refuse = [&](const std::string& text) -> std::optional<IntoFolder> {
    // `into` is captured by reference, so this sees whether the folder had been made by the time
    // of the refusal: one the user already had is not removed.
    if (into.made) fs.RemoveDir(WithoutSeparator(into.dir));
    ui.ShowMessage(text);
    return std::nullopt;
  };
  if (fs.DirExists(into.dir)) {
    if (fs.HoldsAnything(into.dir))
      return refuse("Folder " + into.dir + " nie jest pusty" + kOnlyNewOrEmpty);
  } else if (const int taken = fs.Examine(WithoutSeparator(into.dir)); taken != ENOENT) {
    return refuse(WithoutSeparator(into.dir) + " nie jest folderem" + kOnlyNewOrEmpty);
  } else if (const int code = fs.CreateDir(WithoutSeparator(into.dir))) {
    const std::string text = "Nie można utworzyć foldera " + into.dir;
    // Only the last folder of the path is made, so ENOENT here means that its parent is missing.
    return refuse(code == ENOENT ? text + ": nie ma foldera, w którym miałby powstać."
                                 : WithCause(text, code) + ".");
  } else {
    into.made = true;
  }
  // What the links lead to counts: a folder is the program folder however it is named.
  const std::string where = machine.ResolvedFolder(into.dir);
  if (where == machine.ResolvedFolder(program_dir)) {
    return refuse("Folder " + into.dir +
                  " to folder programu: aby odtworzyć w nim kopię w miejsce bieżących danych, "
                  "uruchom odtwarzanie bez --into.");
  }
  const std::string backup = machine.ResolvedFolder(backup_dir);
  // A folder just made can fail here: with backups in /kopie, /kopie/nowy is created, found to lie
  // inside, and removed again.
  if (where.rfind(backup, 0) == 0) {
    return refuse("Folder " + into.dir + " leży w folderze kopii " + backup_dir +
                  ": wybierz folder poza nim.");
  }
  return into;
}

}  // namespace mero
