#include "backup/core/second_copy.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "common/format/archive_format.h"
#include "common/format/checksum.h"
#include "common/format/generations.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/platform/run_lock.h"
#include "common/run/generation_folders.h"
#include "common/run/recovery.h"
#include "common/run/remote_sets.h"
#include "common/run/run_support.h"
#include "common/run/sums_file.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

std::int32_t ProgressValue(std::int64_t n) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// The whole of a small local file; nothing when it cannot be read.
std::optional<std::string> WholeFile(FileSystem& fs, const std::string& path) {
  FilePtr file;
  if (fs.Open(path, Access::Read, file) != 0) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (std::size_t got; (got = file->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  file->Close();
  return bytes;
}

SecondCopyResult ToFolder(const std::string& program_dir, const std::string& first_dir,
                          const SecondCopyRequest& request, Env& env, UserInterface& ui) {
  SecondCopyResult result;
  RunOutcome taken;
  if (!TakeFolder(request.target, backup_msg::kFolderRequired,
                  backup_msg::Text(backup_msg::kPathMissing).c_str(), ui, env.fs, taken)) {
    return result;
  }
  const std::string& dir = taken.folder;
  result.where = "w folderze " + dir;
  result.place = dir;
  // Whatever paths name them: the same folder is no second copy, and the program
  // folder holds no backup.
  const auto same = [&](const std::string& other) {
    const auto a = env.machine.IdentifyFolder(dir);
    const auto b = env.machine.IdentifyFolder(other);
    return a && b ? *a == *b : env.machine.ResolvedFolder(dir) == env.machine.ResolvedFolder(other);
  };
  if (same(first_dir)) {
    ui.ShowMessage("Drugą kopię trzeba zapisać w innym folderze niż pierwszą: " + dir);
    return result;
  }
  if (same(program_dir)) {
    ui.ShowMessage(backup_msg::kIntoProgramFolder + dir + backup_msg::kIntoProgramFolderNext);
    return result;
  }
  RunLock lock;
  if (!TakeTransferFolder(lock, dir, program_dir, env, ui)) return result;
  // What a kill leaves of this copy goes as for the first destination.
  WorkingFilesCleanUp clean_up(env.fs);
  clean_up.Watch(dir, FolderRole::kTransfer);
  FolderBackup options{request.keep, request.other_source, nullptr, first_dir};
  const std::optional<SetInfo> info = ReadSetInfo(first_dir + SumsName(1), env.fs);
  PackedSet unused;
  result.done =
      WriteToFolder(program_dir, {}, dir, ui, env.fs, &unused, info ? &*info : nullptr, options);
  return result;
}

// One copy of a set onto a remote, as WriteSecondCopy describes it.
class RemoteCopy {
 public:
  RemoteCopy(const std::string& first_dir, const std::string& remote,
             const SecondCopyRequest& request, Env& env, UserInterface& ui)
      : first_dir_(first_dir),
        remote_(remote),
        shown_(request.target),
        request_(request),
        env_(env),
        ui_(ui),
        rclone_(env.programs, request.rclone) {}

  SecondCopyResult Run() {
    SecondCopyResult result;
    result.where = "w " + shown_;
    const std::string sums_path = first_dir_ + SumsName(1);
    SetSums sums;
    const auto bytes = WholeFile(env_.fs, sums_path);
    if (!bytes || ReadSumsFile(env_.fs, sums_path, sums) != SumsRead::kRead) {
      ui_.ShowMessage(kDamagedSums + sums_path);
      return result;
    }
    ui_.SetStatus("Odczyt listy kopii: " + shown_);
    std::vector<RemoteSet> sets;
    if (!Check(ReadRemoteSets(rclone_, remote_, sets))) return result;
    // What an earlier copy left incomplete goes first: it is no set, and takes room.
    std::vector<std::string> names;
    std::vector<RemoteSet> complete;
    for (RemoteSet& set : sets) {
      names.push_back(set.name);
      if (set.complete) {
        complete.push_back(std::move(set));
      } else {
        ui_.SetStatus("Usuwanie niepełnej kopii: " + Shown(set.name));
        if (!Check(rclone_.Remove(RemoteChild(remote_, set.name)))) return result;
      }
    }
    const std::optional<SetInfo>& info = sums.info;
    const std::string stamp =
        info ? GenerationStamp(info->made, info->utc_offset_minutes)
             : GenerationStamp(env_.machine.Now(),
                               env_.machine.UtcOffsetMinutes(env_.machine.Now()));
    const std::string name = FreeGenerationName(stamp, !info, names);
    const std::string folder = RemoteChild(remote_, name);
    result.where = "w " + Shown(name);
    result.place = Shown(name);
    ui_.ShowProgressBar(true);
    ui_.StartProgress(0, ProgressValue(sums.index.length + sums.volume.length));
    ui_.SetProgress(0);
    done_ = 0;
    // The index and the volume in one upload and one read back; the sums file last: until
    // it is there and reads back, the folder is no set.
    ui_.SetStatus("Wysyłanie plików: " + RemoteChild(Shown(name), kIndexCopyName) + ", " +
                  kFirstVolumeName);
    if (!Check(rclone_.UploadFiles(first_dir_, {kIndexCopyName, kFirstVolumeName}, folder)) ||
        !VerifiedPair(folder, name, sums)) {
      return result;
    }
    const std::string sums_name = SumsName(1);
    ui_.SetStatus("Wysyłanie pliku: " + RemoteChild(Shown(name), sums_name));
    if (!Check(rclone_.Upload(first_dir_ + sums_name, RemoteChild(folder, sums_name))) ||
        !Verified(sums_name.c_str(), folder, name, nullptr, &*bytes)) {
      return result;
    }
    result.done = true;
    RemoteSet added{name, true, sums};
    complete.insert(complete.begin(), std::move(added));
    if (info) DropBeyondKept(complete, *info);
    ui_.SetStatus("");
    ui_.ShowMessage("Druga kopia zapisana i sprawdzona: " + Shown(name));
    return result;
  }

 private:
  std::string Shown(const std::string& name) const { return RemoteChild(shown_, name); }

  bool Check(const RemoteCall& call) {
    if (call.ok()) return true;
    ui_.ShowMessage("Błąd drugiej kopii w " + shown_ + ": " +
                    RemoteProblemText(call, rclone_.program()));
    return false;
  }

  // Reads the index and the volume back from `folder` in one go: they come in the order
  // of their names, the index first. What does not give the pieces of the sums so is
  // read once more file by file, which says which one differs.
  bool VerifiedPair(const std::string& folder, const std::string& name, const SetSums& sums) {
    ui_.SetStatus("Sprawdzanie plików: " + RemoteChild(Shown(name), kIndexCopyName) + ", " +
                  kFirstVolumeName);
    Hasher index;
    Hasher volume;
    std::int64_t length = 0;
    const RemoteCall call = rclone_.ReadFiles(
        folder, {kIndexCopyName, kFirstVolumeName}, [&](const char* data, std::size_t n) {
          // The part of this piece that still belongs to the index.
          const auto in_index = static_cast<std::size_t>(std::clamp<std::int64_t>(
              sums.index.length - length, 0, static_cast<std::int64_t>(n)));
          index.Add(data, in_index);
          volume.Add(data + in_index, n - in_index);
          length += static_cast<std::int64_t>(n);
          ui_.SetProgress(ProgressValue(length));
        });
    if (!Check(call)) return false;
    if (length == sums.index.length + sums.volume.length && index.Result() == sums.index.sum &&
        volume.Result() == sums.volume.sum) {
      done_ = length;
      return true;
    }
    done_ = 0;
    return Verified(kIndexCopyName, folder, name, &sums.index, nullptr) &&
           Verified(kFirstVolumeName, folder, name, &sums.volume, nullptr);
  }

  // Reads one file of the set back from `folder`: it must give `piece` (the index, the
  // volume) or exactly `bytes` (the sums file).
  bool Verified(const char* file, const std::string& folder, const std::string& name,
                const Piece* piece, const std::string* bytes) {
    const std::string remote = RemoteChild(folder, file);
    const std::string shown = RemoteChild(Shown(name), file);
    ui_.SetStatus("Sprawdzanie pliku: " + shown);
    Hasher sum;
    std::int64_t length = 0;
    std::string read;
    const std::int64_t before = done_;
    const RemoteCall call = rclone_.Read(remote, [&](const char* data, std::size_t n) {
      sum.Add(data, n);
      length += static_cast<std::int64_t>(n);
      if (bytes != nullptr) {
        if (read.size() <= bytes->size()) read.append(data, n);
      } else {
        done_ = before + length;
        ui_.SetProgress(ProgressValue(done_));
      }
    });
    if (!Check(call)) return false;
    const bool same =
        piece != nullptr ? length == piece->length && sum.Result() == piece->sum : read == *bytes;
    if (!same) {
      ui_.ShowMessage(kVerifyError + shown);
      return false;
    }
    return true;
  }

  // Once the new set is there: the complete sets of this program folder beyond the rules,
  // oldest first. The copy is done by then; one that cannot go is said, and goes with a
  // later copy.
  void DropBeyondKept(const std::vector<RemoteSet>& complete, const SetInfo& ours) {
    for (const std::string& name : RemoteSetsBeyondKept(complete, ours, request_.keep)) {
      const RemoteCall call = rclone_.Remove(RemoteChild(remote_, name));
      if (!call.ok()) {
        ui_.ShowMessage("Nie udało się usunąć starszej kopii " + Shown(name) + ": " +
                        RemoteProblemText(call, rclone_.program()) + ". Nowa kopia jest zapisana.");
        return;
      }
      ui_.ShowNote("Usunięto starszą kopię (" + Shown(name) + "): " +
                   (request_.keep ? "nie zachowuje jej żadna z zasad (" +
                                        DescribePolicy(*request_.keep) + ")."
                                  : std::string("zachowywana jest tylko najnowsza.")));
    }
  }

  std::string first_dir_;
  std::string remote_;
  std::string shown_;
  const SecondCopyRequest& request_;
  Env& env_;
  UserInterface& ui_;
  Rclone rclone_;
  std::int64_t done_ = 0;
};

}  // namespace

std::optional<SecondCopyRequest> SecondCopyOf(const std::optional<std::string>& target,
                                              FileSystem& fs, const SettingsLocation& settings,
                                              const std::optional<RetentionPolicy>& keep,
                                              OtherSource other_source) {
  const std::string where = target ? *target : LoadSecondCopy(fs, settings);
  if (where.empty()) return std::nullopt;
  return SecondCopyRequest{where, LoadRcloneProgram(fs, settings, kRcloneProgram), keep,
                           other_source};
}

SecondCopyResult WriteSecondCopy(const std::string& program_dir, const std::string& first_dir,
                                 const SecondCopyRequest& request, Env& env, UserInterface& ui) {
  if (!IsRemoteTarget(request.target)) return ToFolder(program_dir, first_dir, request, env, ui);
  std::string error;
  const auto remote = RemoteOf(request.target, error);
  if (!remote) {
    ui.ShowMessage(error);
    return {false, "w " + request.target};
  }
  return RemoteCopy(first_dir, *remote, request, env, ui).Run();
}

}  // namespace mero
