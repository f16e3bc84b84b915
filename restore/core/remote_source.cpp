/*
 * Turns a remote target into something the restore can read as a folder, and lists what that
 * target holds. Both entry points parse the target, read its sets through rclone and put any
 * failed call into one message to the user. Fetch then picks a complete set, makes and locks a
 * working folder and streams three files into it; the restore that follows checks their bytes
 * against the sums, since the download does not. The folder lives as long as the DownloadedSet, so
 * that object has to outlast the restore, and the lock has to outlast the object.
 */
#include "restore/core/remote_source.h"

#include <cerrno>
#include <limits>

#include "common/format/archive_format.h"
#include "common/format/set_names.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/recovery.h"
#include "common/run/stored_sets.h"
#include "common/ui/messages.h"
#include "restore/core/chosen_set.h"
#include "restore/core/list_run.h"

namespace mero {
namespace {

// Ends the name of the working folder, beside the program folder's own.
constexpr const char* kDownloadSuffix = ".~pobrana-kopia";

// A lone separator is kept, as the root has no shorter name: "/a/b/" gives "/a/b", but "/" stays
// "/".
std::string WithoutSeparator(const std::string& dir) {
  return dir.size() > 1 && dir.back() == kSeparator ? dir.substr(0, dir.size() - 1) : dir;
}

// Progress takes 32-bit values, so larger byte counts are held at the maximum: 3,000,000,000
// becomes 2,147,483,647. Range and position are clamped alike, so the position never passes the
// end; the bar of such a set is full before the download ends.
std::int32_t ProgressValue(std::int64_t n) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

bool IsLatest(const std::string& name) {
  return name.empty() || name == kLatestSetName;
}

std::string ListingHint(const std::string& target) {
  return " Kopie zapisane w tym miejscu wymienia: Odtworz --list --from " + target;
}

bool Told(UserInterface& ui, const std::string& target, const RemoteCall& call,
          const std::string& rclone) {
  if (call.ok()) return true;
  ui.ShowMessage("Błąd odczytu kopii z " + target + ": " + RemoteProblemText(call, rclone));
  return false;
}

}  // namespace

std::string RemoteSetText(const std::string& target, const std::string& name) {
  return RemoteChild(target, name);
}

std::string RemoteRestoredText(const std::string& name, const std::optional<SetInfo>& info,
                               const std::string& target) {
  std::string text = "z kopii";
  if (info) text += " z " + LocalShortText(info->made, info->utc_offset_minutes);
  return text + " w " + RemoteSetText(target, name);
}

// The separator is cut before the suffix is added, which puts the folder beside the program
// folder: "/srv/prog/" gives "/srv/prog.~pobrana-kopia/". Left in place, it would put the folder
// inside the program folder.
DownloadedSet::DownloadedSet(FileSystem& fs, const std::string& program_dir)
    : fs_(fs), dir_(WithoutSeparator(program_dir) + kDownloadSuffix + kSeparator) {}

// Without made_ nothing is touched, as the folder may be missing or held by another run. The files
// go first, then the folder itself.
DownloadedSet::~DownloadedSet() {
  if (!made_) return;
  Empty();
  fs_.RemoveDir(WithoutSeparator(dir_));
}

void DownloadedSet::Empty() {
  for (const std::string& file : fs_.ListFiles(dir_)) fs_.Delete(dir_ + file);
}

std::optional<std::string> DownloadedSet::Fetch(const std::string& name, const std::string& target,
                                                const std::string& rclone_program, RunLock& lock,
                                                const std::string& program_dir, Env& env,
                                                UserInterface& ui, RemoteSet& chosen) {
  std::string error;
  const auto remote = RemoteOf(target, error);
  if (!remote) {
    ui.ShowMessage(error);
    return std::nullopt;
  }
  if (!IsSetName(name)) {
    ui.ShowMessage("Niepoprawna nazwa kopii: " + name + " (podaj " + kLatestSetName +
                   " albo nazwę w postaci RRRR-MM-DD_GGMM)." + ListingHint(target));
    return std::nullopt;
  }
  Rclone rclone(env.programs, rclone_program);
  ui.SetStatus("Odczyt listy kopii: " + target);
  std::vector<RemoteSet> sets;
  if (!Told(ui, target, ReadRemoteSets(rclone, *remote, sets), rclone_program)) return std::nullopt;
  const RemoteSet* found = nullptr;
  // The first complete match wins, so "latest" relies on the sets coming newest first. With
  // 2026-12-16_1530 incomplete and 2026-12-15_1530 complete, the latter is taken.
  for (const RemoteSet& set : sets) {
    if (set.complete && (IsLatest(name) || set.name == name)) {
      found = &set;
      break;
    }
  }
  if (found == nullptr) {
    bool incomplete = false;
    // No complete set matched by now, so a set bearing this name can only be an incomplete one.
    for (const RemoteSet& set : sets) incomplete = incomplete || set.name == name;
    if (IsLatest(name)) {
      ui.ShowMessage("W " + target + " nie ma żadnej pełnej kopii danych." + ListingHint(target));
    } else {
      ui.ShowMessage("W " + target + " nie ma " + (incomplete ? "pełnej " : "") + "kopii " + name +
                     (incomplete ? " (jej wysyłanie nie zostało dokończone)." : ".") +
                     ListingHint(target));
    }
    return std::nullopt;
  }
  chosen = *found;

  // The working folder: made anew, never taken through a link or in place of a file.
  const int there = fs_.Examine(WithoutSeparator(dir_));
  // ENOENT means the name is free and EISDIR that a folder is already there, to be reused; any
  // other answer ends the fetch.
  if (there == ENOENT) {
    if (const int code = fs_.CreateDir(WithoutSeparator(dir_))) {
      ui.ShowMessage(WithCause("Nie można utworzyć foldera roboczego: " + dir_, code));
      return std::nullopt;
    }
  } else if (there != EISDIR) {
    ui.ShowMessage(WithCause("Nie można utworzyć foldera roboczego: " + dir_, there));
    return std::nullopt;
  }
  made_ = true;
  if (!lock.TryTake(dir_, program_dir)) {
    // Another run holds the folder: clearing the flag keeps the destructor from deleting the files
    // that run is using.
    made_ = false;
    ui.ShowMessage(kTransferBusy + dir_);
    return std::nullopt;
  }
  // Only under the lock may leftovers be deleted; before it they could belong to a running
  // download.
  Empty();

  const std::string folder = RemoteChild(*remote, chosen.name);
  const SetSums& sums = chosen.sums;
  ui.ShowProgressBar(true);
  ui.StartProgress(0, ProgressValue(sums.index.length + sums.volume.length));
  ui.SetProgress(0);
  std::int64_t done = 0;
  for (const std::string& file :
       {std::string(kIndexCopyName), std::string(kFirstVolumeName), SumsName(1)}) {
    const std::string path = dir_ + file;
    ui.SetStatus("Pobieranie pliku: " + RemoteChild(RemoteSetText(target, chosen.name), file));
    FilePtr out;
    if (const int code = fs_.Create(path, out)) {
      ui.ShowMessage(WithCause(restore_msg::Text(restore_msg::kCreateError) + path, code));
      return std::nullopt;
    }
    // The bar's range is the index and volume lengths alone, so the bytes of the sums file must
    // not move it: 4,096 and 1,000,000 end at 1,004,096.
    const bool counted = file != SumsName(1);
    const RemoteCall call =
        rclone.Read(RemoteChild(folder, file), [&](const char* bytes, std::size_t n) {
          // A short write is treated as a full disk, and the exception ends the fetch.
          if (out->Write(bytes, n) < n) throw IoError(path, ENOSPC);
          if (counted) {
            done += static_cast<std::int64_t>(n);
            ui.SetProgress(ProgressValue(done));
          }
        });
    // The file is closed before the call's result is looked at, so a failed download leaves no
    // open file behind when the destructor deletes the partial copy.
    out->Sync();
    out->Close();
    if (!Told(ui, target, call, rclone_program)) return std::nullopt;
  }
  ui.SetStatus("");
  return dir_;
}

bool ListRemote(const std::string& target, const std::string& rclone_program,
                const std::string& program_dir, Env& env, UserInterface& ui) {
  std::string error;
  const auto remote = RemoteOf(target, error);
  if (!remote) {
    ui.ShowMessage(error);
    return false;
  }
  Rclone rclone(env.programs, rclone_program);
  std::vector<RemoteSet> sets;
  if (!Told(ui, target, ReadRemoteSets(rclone, *remote, sets), rclone_program)) return false;
  bool any = false;
  for (const RemoteSet& set : sets) any = any || set.complete;
  if (!any) {
    ui.ShowMessage("W " + target + " nie ma żadnej pełnej kopii danych.");
    return false;
  }
  ui.ShowMessage("Kopie w " + target +
                 ", od najnowszej (sprawdzone sumy i długości plików); nazwę podaj w --set:");
  for (const RemoteSet& set : sets) {
    StoredSet line;
    line.name = set.name;
    line.dir = RemoteChild(target, set.name);
    if (set.complete) {
      line.info = set.sums.info;
      // No volume is downloaded for a listing, so the verdict goes no further than matching
      // lengths.
      line.verdict = SetVerdict::kLengthsMatch;
    } else {
      line.problem = "niepełna (wysyłanie nie zostało dokończone; następna kopia ją usunie)";
    }
    ui.ShowMessage(SetLine(line, program_dir, env.machine));
  }
  return true;
}

}  // namespace mero
