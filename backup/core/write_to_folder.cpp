#include "backup/core/write_to_folder.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "backup/core/pack.h"
#include "common/commit/plan_file.h"
#include "common/commit/replace_files.h"
#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/block_progress.h"
#include "common/run/copy.h"
#include "common/run/generation_folders.h"
#include "common/run/generation_policy.h"
#include "common/run/open_or_report.h"
#include "common/run/sums_file.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

using backup_msg::Text;

// The system is asked for larger transfers than the blocks the user sees.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// How much is written before the medium is asked to start taking it, so that it works
// while the packing goes on instead of all at the flush: the disk stays busy while the
// sources are read, and only this run's files are waited for (bench/folder_bench.sh).
constexpr std::int64_t kWritebackStep = std::int64_t{8} << 20;

// The new file is written beside its final name; the earlier one waits beside it while
// the new set is put in place, so it can be put back.
std::string NewName(const std::string& path) {
  return path + kBackupTempSuffix;
}
std::string OldName(const std::string& path) {
  return path + kBackupAsideSuffix;
}

// A file being written beside `final_path`; removed again unless it was put in place.
class PendingFile {
 public:
  PendingFile(FileSystem& fs, std::string final_path)
      : fs_(fs), final_(std::move(final_path)), temp_(NewName(final_)), made_(fs) {}

  int Create() {
    const int code = fs_.Create(temp_, file_);
    if (code == 0) made_.Add(temp_);
    return code;
  }
  File& file() { return *file_; }
  void Close() { file_->Close(); }
  const std::string& final_path() const { return final_; }
  const std::string& temp_path() const { return temp_; }
  void MarkPlaced() { made_.Keep(); }

 private:
  FileSystem& fs_;
  std::string final_;
  std::string temp_;
  WorkingFilesGuard made_;
  FilePtr file_;  // closed before the guard removes what it was
};

// An earlier file at the destination that may not be written, as a read-only one, is
// left alone rather than replaced by a rename.
// 0, or the code that opening it for writing gives.
int MayReplace(FileSystem& fs, const std::string& path) {
  if (!fs.FileExists(path) && !fs.DirExists(path)) return 0;
  FilePtr existing;
  return fs.Open(path, Access::ReadWrite, existing);
}

// "folder /srv/merolinta/ (komputer biuro, kopia z 2026-12-16 15:30)".
std::string Whence(const SetInfo& info, bool with_time) {
  std::string text = info.source_resolved + " (komputer " +
                     (info.machine.empty() ? std::string("bez nazwy") : info.machine);
  if (with_time) text += ", kopia z " + LocalShortText(info.made, info.utc_offset_minutes);
  return text + ")";
}

// Packs the set straight into the destination, beside the earlier set, and puts it in
// place once it reads back as packed. The staging pair is for media only, where the whole
// set must be packed before the first medium is asked for.
//
// The earlier set is kept by the replacement itself: its files go aside into a dot-folder
// of the generations folder, made and flushed before the plan is written, and the plan
// renames that folder to the generation's name once the new set is in place. So the
// journal that already makes the replacement whole or undone also covers the move: a kill
// anywhere leaves the latest set whole at its place (the earlier or the new one) and the
// earlier one either back there or whole under its generation's name, never half of it
// there; the recovery and the clean-up finish or remove what a kill left.
class FolderWriter {
 public:
  FolderWriter(const std::string& program_dir, const std::vector<std::string>& backup_set,
               const std::string& backup_dir, UserInterface& ui, FileSystem& fs,
               const SetInfo* info, const FolderBackup& options)
      : ui_(ui),
        fs_(fs),
        program_dir_(program_dir),
        backup_set_(backup_set),
        backup_dir_(backup_dir),
        generations_(GenerationsDir(backup_dir)),
        info_(info != nullptr ? std::optional<SetInfo>(*info) : std::nullopt),
        policy_(backup_dir, info_, options.keep, ui_, fs),
        index_copy_(backup_dir + kIndexCopyName),
        volume_(backup_dir + kFirstVolumeName),
        sums_(backup_dir + SumsName(1)),
        options_(options) {}

  bool Run(PackedSet& figures) {
    if (copying()) {
      if (!SourceReady()) return false;
      const SetSums& sums = *source_sums_;
      figures = {static_cast<std::int64_t>(sums.files.size()), sums.volume.length,
                 sums.index.length + sums.volume.length +
                     static_cast<std::int64_t>(source_sums_bytes_.size()),
                 false};
    } else {
      std::int64_t set_bytes = 0;
      if (!SetReadyToPack(program_dir_, backup_set_, ui_, fs_, set_bytes)) return false;
      set_bytes_ = set_bytes;
      // What the destination must hold, for the advice when it has no room for it.
      const auto files = static_cast<std::int64_t>(backup_set_.size());
      figures = {files, set_bytes,
                 files * static_cast<std::int64_t>(kRecordSize) + set_bytes +
                     static_cast<std::int64_t>(SumsLength(1, backup_set_.size(), info_)),
                 false};
    }
    if (!DestinationReplaceable() || !LatestSetMayGo() || !GenerationsUsable()) return false;
    // What an interrupted backup left of a generation being made or dropped.
    SettleGenerationLeftovers(backup_dir_, fs_);
    if (options_.keep) policy_.MakeRoom(figures.all);
    if (options_.guard != nullptr) paths_ = StoredPaths(program_dir_, backup_set_, fs_);
    for (;;) {
      // A writer that can still make room says it made room instead of that it had none.
      holding_ = options_.keep && !policy_.OursOldestFirst().empty();
      Attempt attempt = Attempt::kFailed;
      try {
        attempt = Write(figures);
      } catch (const IoError& error) {
        if (!error.NoSpace() || (placed_ && !PlanNeverMade(error)) || !options_.keep ||
            !policy_.DropOldestForRoom()) {
          held_.clear();
          throw;
        }
        placed_ = false;
        continue;
      }
      if (attempt == Attempt::kNoRoom && options_.keep && policy_.DropOldestForRoom()) {
        held_.clear();
        continue;
      }
      if (attempt == Attempt::kChanged) continue;
      holding_ = false;
      if (!held_.empty()) ui_.ShowMessage(std::exchange(held_, {}));
      if (attempt != Attempt::kDone) {
        figures.no_room = no_room_;
        return false;
      }
      break;
    }
    if (options_.keep) policy_.DropBeyondKept();
    ui_.SetStatus("");
    if (!copying()) ui_.ShowSuccess(Text(backup_msg::kSuccess));
    return true;
  }

  // The older sets dropped so far, by the rules or to make room.
  const std::vector<std::string>& dropped_sets() const { return policy_.dropped_sets(); }

  // The raising operations name the file the user knows, not the one beside it.
  const std::string& FinalPathOf(const std::string& path) const {
    for (const auto* final_path : {&index_copy_, &volume_, &sums_}) {
      if (path == NewName(*final_path) || path == OldName(*final_path)) return *final_path;
    }
    return path;
  }

 private:
  // kChanged: another program changed the files while they were packed; nothing of this
  // try stays.
  enum class Attempt { kDone, kFailed, kNoRoom, kChanged };

  bool copying() const { return !options_.copy_of.empty(); }

  // The set to copy reads as a set with sums; its sums file is copied byte for byte. What
  // the set is comes with the run's `info`, as for a packing.
  bool SourceReady() {
    const std::string path = options_.copy_of + SumsName(1);
    SetSums sums;
    if (ReadSumsFile(fs_, path, sums) != SumsRead::kRead || !sums.First()) {
      return Refuse(kDamagedSums + path);
    }
    FilePtr file;
    if (!OpenOrReport(fs_, ui_, path, Access::Read, file)) return false;
    std::vector<char> buffer(4096);
    std::string bytes;
    for (std::size_t got; (got = file->Read(buffer.data(), buffer.size())) > 0;) {
      bytes.append(buffer.data(), got);
    }
    file->Close();
    source_sums_bytes_ = std::move(bytes);
    set_bytes_ = sums.volume.length;
    source_sums_ = std::move(sums);
    return true;
  }

  // Copies the index and the volume of the set to copy into the new files, checking
  // their bytes against its sums on the way, and its sums file as it is.
  bool CopySet(PendingFile& new_index, PendingFile& new_volume, PendingFile& new_sums) {
    const SetSums& sums = *source_sums_;
    std::vector<char> buffer(kBufferSize);
    const auto copied = [&](const char* name, File& to, const Piece& piece,
                            const CopiedChunk& on_chunk) {
      const std::string path = options_.copy_of + name;
      FilePtr from;
      if (!OpenOrReport(fs_, ui_, path, Access::Read, from)) return false;
      Hasher sum;
      if (!CopyExactly(*from, to, piece.length, buffer, {&sum}, on_chunk) || !from->Eof() ||
          sum.Result() != piece.sum) {
        return Refuse(kVerifyError + path);
      }
      from->Close();
      return true;
    };
    if (!copied(kIndexCopyName, new_index.file(), sums.index, {})) return false;
    BlockProgress progress(ui_);
    ui_.SetStatus(Text(backup_msg::kCopying) + volume_);
    const bool volume_copied =
        copied(kFirstVolumeName, new_volume.file(), sums.volume,
               [&](const char*, std::size_t n) { progress.Advance(static_cast<std::int64_t>(n)); });
    if (!volume_copied) return false;
    progress.Finish();
    if (const int code = new_sums.Create()) return RefuseCreate(new_sums, code);
    if (new_sums.file().Write(source_sums_bytes_.data(), source_sums_bytes_.size()) <
        source_sums_bytes_.size()) {
      return NoRoom(sums_);
    }
    packed_->set = sums;
    sums_bytes_ = source_sums_bytes_;
    index_piece_length_ = sums.index.length;
    volume_length_ = sums.volume.length;
    return true;
  }

  Attempt Write(PackedSet& figures) {
    if (options_.guard != nullptr && !options_.guard->Begin(paths_)) return Attempt::kFailed;
    PendingFile new_index(fs_, index_copy_);
    PendingFile new_volume(fs_, volume_);
    PendingFile new_sums(fs_, sums_);
    // Each try packs anew.
    no_room_ = false;
    packed_.emplace();
    packed_->info = info_;
    figures.started = true;
    figures.earlier = fs_.FileExists(index_copy_);
    if (const int code = new_index.Create()) return CreateFailed(new_index, code);
    if (const int code = new_volume.Create()) return CreateFailed(new_volume, code);
    ui_.ShowProgressBar(true);
    ui_.StartProgress(0, ProgressValue(set_bytes_));
    ui_.SetProgress(0);
    if (copying()) {
      if (!CopySet(new_index, new_volume, new_sums)) {
        return held_.empty() ? Attempt::kFailed : Attempt::kNoRoom;
      }
    } else {
      if (!Pack(new_index, new_volume)) return held_.empty() ? Attempt::kFailed : Attempt::kNoRoom;
      // The sums are taken as the files are read: the set is whole once both are done.
      if (options_.guard != nullptr && !options_.guard->Settled()) return Attempt::kChanged;
      if (!WriteSums(new_sums)) return held_.empty() ? Attempt::kFailed : Attempt::kNoRoom;
    }
    figures.files = static_cast<std::int64_t>(packed_->set.files.size());
    figures.identity = packed_->set.set.Hex();
    figures.data = volume_length_;
    figures.all =
        index_piece_length_ + volume_length_ + static_cast<std::int64_t>(sums_bytes_.size());
    std::vector<char> buffer(kBufferSize);
    // Read back, the longest step after the packing: the status says what it waits for.
    ui_.SetStatus(backup_msg::kReadingBack + volume_);
    if (!VerifiedOnMedium(new_index, new_volume, new_sums, buffer)) return Attempt::kFailed;
    PutInPlace(new_index, new_volume, new_sums);
    return Attempt::kDone;
  }

  // A file that cannot be made for want of room (no blocks or no inodes left) finds the
  // folder full, as a write that runs out of room does, so that room may be made.
  Attempt CreateFailed(const PendingFile& file, int code) {
    if (!IoError(file.final_path(), code).NoSpace()) {
      RefuseCreate(file, code);
      return Attempt::kFailed;
    }
    NoRoom(file.final_path(), Text(backup_msg::kCannotCreate));
    return Attempt::kNoRoom;
  }

  // The replacement could not even make its plan: it moved nothing and removed the new
  // files, so the folder is as before and another try may follow.
  bool PlanNeverMade(const IoError& error) {
    return error.path() == backup_dir_ + kJournalName && fs_.Examine(error.path()) == ENOENT;
  }

  bool Refuse(const std::string& text) {
    ui_.ShowMessage(text);
    return false;
  }

  bool RefuseCreate(const PendingFile& file, int code) {
    const std::string& shown = TakenByNoFile(code) ? file.temp_path() : file.final_path();
    return Refuse(WithCause(Text(backup_msg::kCannotCreate) + shown, code));
  }

  // The destination had no room for `path`: said, or held while room can still be made;
  // `lead` says what could not be done with it.
  bool NoRoom(const std::string& path, const std::string& lead = Text(backup_msg::kWriteError)) {
    no_room_ = true;
    const std::string text = lead + path + kNoSpaceNote;
    if (holding_) {
      held_ = text;
    } else {
      ui_.ShowMessage(text);
    }
    return false;
  }

  bool DestinationReplaceable() {
    for (const auto* path : {&index_copy_, &volume_, &sums_}) {
      if (const int code = MayReplace(fs_, *path)) {
        return Refuse(WithCause(Text(backup_msg::kCannotCreate) + *path, code));
      }
      // The earlier file waits under this name: a link there is refused, never followed.
      if (const int code = fs_.Examine(OldName(*path)); TakenByNoFile(code)) {
        return Refuse(WithCause(Text(backup_msg::kCannotCreate) + OldName(*path), code));
      }
    }
    return true;
  }

  // Where this backup keeps or drops older sets, the generations folder must be a folder
  // of its own: a link or anything else at its name is refused, never followed. A backup
  // that keeps none leaves whatever stands there alone.
  bool GenerationsUsable() {
    if (!options_.keep && !other_source_) return true;
    const int code = GenerationsDirRefusal(backup_dir_, fs_);
    if (code == 0) return true;
    return Refuse(
        "Nie można zachować wcześniejszej kopii: " + NotAGenerationsFolderText(generations_, code) +
        " Nic nie zostało zapisane. Usuń je albo zamień na zwykły folder.");
  }

  // The latest set of the folder, and whether this backup may put it aside: one of
  // another program folder or machine only when the user says so. A set that does not
  // say what it is (an earlier version's) counts as this program folder's.
  bool LatestSetMayGo() {
    latest_whole_ = fs_.FileExists(index_copy_) && fs_.FileExists(volume_);
    if (latest_whole_) latest_info_ = ReadSetInfo(sums_, fs_);
    if (!latest_info_ || !info_ || SameSource(*latest_info_, *info_)) return true;
    other_source_ = true;
    const bool other_folder = latest_info_->source_resolved != info_->source_resolved;
    const std::string text =
        "W folderze " + backup_dir_ + " jest kopia danych " +
        (other_folder ? "z innego foldera programu: " : "z innego komputera: ") +
        Whence(*latest_info_, true) + ". Ta archiwizacja dotyczy foldera " + Whence(*info_, false) +
        ".";
    switch (options_.other_source) {
      case OtherSource::kAllow:
        return true;
      case OtherSource::kRefuse:
        return Refuse(text +
                      " Nic nie zostało zapisane. Wybierz inny folder albo, aby zapisać tu "
                      "nową kopię mimo to, podaj opcję --allow-other-source (tamta kopia "
                      "zostanie zachowana w folderze " +
                      generations_ + ").");
      case OtherSource::kAsk:
        break;
    }
    return ui_.AskCaution(text +
                          " Czy mimo to zapisać tu nową kopię? Tamta kopia zostanie "
                          "zachowana w folderze " +
                          generations_ + ".");
  }

  // Packs the set into the new index and volume, showing the position after every
  // 2048-byte block of data.
  bool Pack(PendingFile& new_index, PendingFile& new_volume) {
    File& volume = new_volume.file();
    BlockProgress progress(ui_);
    std::int64_t unsynced = 0;
    PackTarget target{new_index.file(), volume, [&](std::int64_t written) {
                        unsynced += written - progress.position();
                        if (unsynced >= kWritebackStep) {
                          volume.StartSync();
                          unsynced = 0;
                        }
                        progress.Advance(written - progress.position());
                      }};
    PackOutcome outcome;
    try {
      outcome = PackFiles(program_dir_, backup_set_, ui_, fs_, target, *packed_);
    } catch (const IoError& error) {
      if (error.path() == volume.path() && error.NoSpace()) return NoRoom(volume_);
      throw;
    }
    if (outcome == PackOutcome::kIndexFull) return NoRoom(index_copy_);
    if (outcome != PackOutcome::kPacked) return false;
    volume_length_ = volume.Size();
    // The block the data ends in, then the end once more, as a copy that finds it does.
    progress.Advance(volume_length_ - progress.position());
    progress.Finish();
    ui_.SetProgress(ProgressValue(volume_length_));
    index_piece_length_ = new_index.file().Size();
    return true;
  }

  // The sums of the set as its first and only medium carries them.
  bool WriteSums(PendingFile& new_sums) {
    SetSums sums = FinishSums(*packed_, index_piece_length_, volume_length_);
    sums.medium = 1;
    sums_bytes_ = EncodeSums(sums);
    if (const int code = new_sums.Create()) {
      if (IoError(sums_, code).NoSpace()) return NoRoom(sums_, Text(backup_msg::kCannotCreate));
      return RefuseCreate(new_sums, code);
    }
    if (new_sums.file().Write(sums_bytes_.data(), sums_bytes_.size()) < sums_bytes_.size()) {
      return NoRoom(sums_);
    }
    return true;
  }

  // Flushes the new files, then checks what the medium gives back against the sums made
  // from the files as they were packed.
  bool VerifiedOnMedium(PendingFile& new_index, PendingFile& new_volume, PendingFile& new_sums,
                        std::vector<char>& buffer) {
    // The volume first: it holds nearly all the bytes, and the others' flushes then find
    // the journal of the file system already written.
    new_volume.file().Sync();
    new_index.file().Sync();
    new_sums.file().Sync();
    fs_.SyncDir(backup_dir_);
    const SetSums& sums = packed_->set;
    if (!ReadsBackAs(new_index.file(), sums.index, buffer)) {
      return Refuse(kVerifyError + index_copy_);
    }
    // Nearly all of the wait: the window stays live, and a stop comes at the next block.
    if (!ReadsBackAs(new_volume.file(), sums.volume, buffer, [&] { ui_.StillWorking(); })) {
      return Refuse(kVerifyError + volume_);
    }
    if (!ReadsBackAs(new_sums.file(), sums_bytes_)) return Refuse(kVerifyError + sums_);
    new_index.Close();
    new_volume.Close();
    new_sums.Close();
    return true;
  }

  // The earlier index goes aside first and the new index comes last, so the folder
  // never holds an index beside a volume or sums of another set; the journal repairs any
  // moment in between.
  void PutInPlace(PendingFile& new_index, PendingFile& new_volume, PendingFile& new_sums) {
    std::optional<KeepAside> keep;
    // A set of another program folder is never lost by a backup of this one.
    if (latest_whole_ && (options_.keep || other_source_) && (latest_info_ || info_)) {
      try {
        keep = policy_.PrepareGeneration(latest_info_);
      } catch (const IoError&) {
        policy_.RemoveEmptyGenerations();
        throw;
      }
    }
    // From here the replacement owns the new files, also when it fails.
    new_index.MarkPlaced();
    new_volume.MarkPlaced();
    new_sums.MarkPlaced();
    placed_ = true;
    const auto names = [&](const std::string& name) -> Replacement {
      return {name, NewName(name), keep ? name : OldName(name)};
    };
    try {
      ReplaceFiles(backup_dir_, ReplaceKind::kBackup,
                   {names(kIndexCopyName), names(kFirstVolumeName), names(SumsName(1))}, fs_,
                   keep ? &*keep : nullptr);
    } catch (...) {
      policy_.RemoveEmptyGenerations();
      throw;
    }
  }

  UserInterface& ui_;
  FileSystem& fs_;
  std::string program_dir_;
  const std::vector<std::string>& backup_set_;
  std::string backup_dir_;
  std::string generations_;
  std::optional<SetInfo> info_;
  GenerationPolicy policy_;
  std::string index_copy_;
  std::string volume_;
  std::string sums_;
  FolderBackup options_;
  std::int64_t set_bytes_ = 0;
  std::vector<std::string> paths_;  // of the files packed, as the guard watches them
  std::optional<PackSums> packed_;
  std::int64_t index_piece_length_ = 0;
  std::int64_t volume_length_ = 0;
  std::string sums_bytes_;
  std::optional<SetSums> source_sums_;
  std::string source_sums_bytes_;
  bool latest_whole_ = false;
  std::optional<SetInfo> latest_info_;
  bool other_source_ = false;
  bool placed_ = false;
  bool no_room_ = false;  // this try found no room for the set
  bool holding_ = false;
  std::string held_;  // the no-room message held back
};

}  // namespace

bool WriteToFolder(const std::string& program_dir, const std::vector<std::string>& backup_set,
                   const std::string& backup_dir, UserInterface& ui, FileSystem& fs,
                   PackedSet* packed, const SetInfo* info, const FolderBackup& options) {
  FolderWriter writer(program_dir, backup_set, backup_dir, ui, fs, info, options);
  PackedSet unused;
  try {
    PackedSet& figures = packed != nullptr ? *packed : unused;
    const bool done = writer.Run(figures);
    figures.dropped_sets = writer.dropped_sets();
    return done;
  } catch (const IoError& error) {
    // Something that is no file, standing at a working file's name, is named itself.
    const std::string& shown =
        TakenByNoFile(error.code()) ? error.path() : writer.FinalPathOf(error.path());
    if (shown == error.path()) throw;
    throw IoError(shown, error.code(), error.reason());
  }
}

}  // namespace mero
