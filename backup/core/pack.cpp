#include "backup/core/pack.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/machine.h"
#include "common/run/copy.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

using backup_msg::Text;

// The index stores sizes and the readers add them up as signed 32-bit numbers.
constexpr std::int64_t kMaxArchiveBytes = std::numeric_limits<std::int32_t>::max();
// Large blocks keep the system calls few; the user sees one status per file either way.
constexpr std::size_t kCopyBlock = 1 << 20;

const char* const kFileTooBig = "Plik jest za duży do archiwizacji (ponad 2 147 483 647 bajtów): ";
const char* const kSetTooBig =
    "Łączny rozmiar plików przekracza 2 147 483 647 bajtów po dołączeniu pliku: ";
const char* const kFileChanged = "Plik zmienił się podczas archiwizacji: ";

// The packing removes the index it has just created; the user must hear if it stays.
void DeleteIndex(WorkingFilesGuard& made, const std::string& index_path) {
  if (!made.RemoveNow(index_path)) throw IoError(index_path, EIO, "nie można usunąć pliku");
}

// Refuses, before anything is created, a set the index cannot describe.
bool SizesFit(const std::string& program_dir, const std::vector<std::string>& backup_set,
              const std::vector<std::int64_t>& sizes, UserInterface& ui) {
  std::int64_t total = 0;
  for (std::size_t i = 0; i < backup_set.size(); ++i) {
    const std::string path = program_dir + backup_set[i];
    if (sizes[i] > kMaxArchiveBytes) {
      ui.ShowMessage(kFileTooBig + path);
      return false;
    }
    total += sizes[i];
    if (total > kMaxArchiveBytes) {
      ui.ShowMessage(kSetTooBig + path);
      return false;
    }
  }
  return true;
}

// A file of the set that the search does not find: missing, or something else stands at
// its name, which is named as what it is.
void ReportNotFound(const std::string& path, UserInterface& ui, FileSystem& fs) {
  const int code = fs.Examine(path);
  ui.ShowMessage(TakenByNoFile(code) ? WithCause(Text(backup_msg::kOpenError) + path, code)
                                     : Text(backup_msg::kNoFile) + path);
}

// The sums of the packed pair, for the writers to put beside the transfer set. False
// after telling the user; the caller removes what was written.
bool WriteStagingSums(const std::string& path, PackSums& sums, std::int64_t index_length,
                      std::int64_t data_length, UserInterface& ui, FileSystem& fs) {
  const std::string bytes = EncodeSums(FinishSums(sums, index_length, data_length));
  FilePtr file;
  if (const int code = fs.Create(path, file)) {
    ui.ShowMessage(WithCause(Text(backup_msg::kOpenError) + path, code));
    return false;
  }
  if (file->Write(bytes.data(), bytes.size()) < bytes.size()) {
    ui.ShowMessage(Text(backup_msg::kWriteError) + path + kNoSpaceNote);
    return false;
  }
  file->Close();
  return true;
}

}  // namespace

bool SetReadyToPack(const std::string& program_dir, const std::vector<std::string>& backup_set,
                    UserInterface& ui, FileSystem& fs, std::int64_t& total) {
  std::vector<std::int64_t> sizes;
  total = 0;
  for (const auto& name : backup_set) {
    const auto found = fs.Find(program_dir, name);
    if (!found) {
      ReportNotFound(program_dir + name, ui, fs);
      return false;
    }
    sizes.push_back(found->size);
    total += found->size;
  }
  return SizesFit(program_dir, backup_set, sizes, ui);
}

PackOutcome PackFiles(const std::string& program_dir, const std::vector<std::string>& backup_set,
                      UserInterface& ui, FileSystem& fs, PackTarget& target, PackSums& sums) {
  File& index = target.index;
  std::vector<char> buffer(kCopyBlock);
  std::int64_t total = 0;
  std::int64_t written = 0;
  CopiedChunk on_chunk;
  if (target.on_data) {
    on_chunk = [&](const char*, std::size_t n) {
      written += static_cast<std::int64_t>(n);
      target.on_data(written);
    };
  }
  for (const auto& name : backup_set) {
    const std::string path = program_dir + name;
    const auto stored = fs.Find(program_dir, name);
    if (!stored) {
      ReportNotFound(path, ui, fs);
      return PackOutcome::kStopped;
    }
    // Only read: a backup must not need the right to change what it saves.
    FilePtr file;
    if (fs.Open(program_dir + stored->name, Access::Read, file) != 0) {
      ui.ShowMessage(Text(backup_msg::kOpenError) + path);
      return PackOutcome::kStopped;
    }
    const auto found = fs.Find(program_dir, name);
    if (!found) {
      file->Close();
      continue;
    }
    // The sizes were checked before; a file that grew past the limit since has changed.
    total += found->size;
    if (found->size > kMaxArchiveBytes || total > kMaxArchiveBytes) {
      ui.ShowMessage(kFileChanged + path);
      return PackOutcome::kIndexBroken;
    }
    const RecordBytes record = EncodeRecord(found->name, static_cast<std::int32_t>(found->size));
    if (index.Write(record.data(), record.size()) < record.size()) {
      return PackOutcome::kIndexFull;
    }
    sums.index.Add(record.data(), record.size());
    ui.SetStatus(Text(backup_msg::kAppending) + path);
    sums.file.Reset();
    if (!CopyExactly(*file, target.data, found->size, buffer, {&sums.file, &sums.data}, on_chunk)) {
      ui.ShowMessage(kFileChanged + path);
      return PackOutcome::kIndexBroken;
    }
    sums.set.files.push_back({found->size, sums.file.Result()});
    file->DoneReading();
    file->Close();
    ui.SetStatus("");
  }
  return PackOutcome::kPacked;
}

const SetSums& FinishSums(PackSums& sums, std::int64_t index_length, std::int64_t data_length) {
  Machine& machine = Machine::Default();
  sums.set.set =
      NewSetIdentity({machine.Unique(), machine.Unique(), machine.Unique(), machine.Unique()});
  sums.set.index = {index_length, sums.index.Result()};
  sums.set.volume = {data_length, sums.data.Result()};
  sums.set.info = sums.info;
  if (sums.set.info) {
    sums.set.info->files = static_cast<std::int64_t>(sums.set.files.size());
    sums.set.info->bytes = data_length;
  }
  return sums.set;
}

namespace {

enum class Packing { kDone, kFailed, kChanged };

// One packing of the staging pair; kChanged, with nothing left of it, when `guard` saw the
// files change while they were read.
Packing PackStaging(const std::string& program_dir, const std::vector<std::string>& backup_set,
                    UserInterface& ui, FileSystem& fs, const SetInfo* info, RecordsGuard* guard) {
  const std::string index_path = program_dir + kStagingIndexName;
  const std::string data_path = program_dir + kStagingDataName;
  const std::string sums_path = program_dir + kStagingSumsName;
  // Declared before the files, so that they are closed before it removes them. A pair
  // that is not whole must not stay to be taken for a packed set.
  WorkingFilesGuard made(fs);
  // What is not a file at the sums' name is refused before anything is written.
  if (const int code = fs.Examine(sums_path); TakenByNoFile(code)) {
    ui.ShowMessage(WithCause(Text(backup_msg::kOpenError) + sums_path, code));
    return Packing::kFailed;
  }
  FilePtr index;
  if (const int code = fs.Create(index_path, index)) {
    ui.ShowMessage(WithCause(Text(backup_msg::kOpenError) + index_path, code));
    return Packing::kFailed;
  }
  made.Add(index_path);
  FilePtr data;
  if (const int code = fs.Create(data_path, data)) {
    ui.ShowMessage(WithCause(Text(backup_msg::kOpenError) + data_path, code));
    index->Close();
    index.reset();
    DeleteIndex(made, index_path);
    return Packing::kFailed;
  }
  made.Add(data_path);
  // Sums of an earlier packing must not pass for those of this one.
  made.Add(sums_path);
  fs.ClearWorkingName(sums_path);

  PackSums sums;
  if (info != nullptr) sums.info = *info;
  PackTarget target{*index, *data, {}};
  const PackOutcome outcome = PackFiles(program_dir, backup_set, ui, fs, target, sums);
  if (outcome == PackOutcome::kIndexFull)
    ui.ShowMessage(Text(backup_msg::kWriteError) + index_path);
  if (outcome == PackOutcome::kIndexBroken || outcome == PackOutcome::kIndexFull) {
    index.reset();
    data.reset();
    DeleteIndex(made, index_path);
    return Packing::kFailed;
  }
  if (outcome == PackOutcome::kPacked && guard != nullptr && !guard->Settled()) {
    index.reset();
    data.reset();
    return Packing::kChanged;
  }
  if (outcome == PackOutcome::kPacked) ui.SetStatus("");
  const std::int64_t index_length = index->Size();
  const std::int64_t data_length = data->Size();
  index->Close();
  data->Close();
  if (outcome != PackOutcome::kPacked ||
      !WriteStagingSums(sums_path, sums, index_length, data_length, ui, fs)) {
    return Packing::kFailed;
  }
  made.Keep();
  return Packing::kDone;
}

}  // namespace

std::vector<std::string> StoredPaths(const std::string& program_dir,
                                     const std::vector<std::string>& backup_set, FileSystem& fs) {
  std::vector<std::string> paths;
  for (const auto& name : backup_set) {
    const auto stored = fs.Find(program_dir, name);
    paths.push_back(program_dir + (stored ? stored->name : name));
  }
  return paths;
}

bool PackBackupSet(const std::string& program_dir, const std::vector<std::string>& backup_set,
                   UserInterface& ui, FileSystem& fs, const SetInfo* info, RecordsGuard* guard) {
  std::int64_t set_bytes = 0;
  if (!SetReadyToPack(program_dir, backup_set, ui, fs, set_bytes)) return false;
  const std::vector<std::string> paths =
      guard != nullptr ? StoredPaths(program_dir, backup_set, fs) : std::vector<std::string>{};
  for (;;) {
    if (guard != nullptr && !guard->Begin(paths)) return false;
    switch (PackStaging(program_dir, backup_set, ui, fs, info, guard)) {
      case Packing::kDone:
        return true;
      case Packing::kFailed:
        return false;
      case Packing::kChanged:
        break;
    }
  }
}

}  // namespace mero
