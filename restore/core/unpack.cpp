#include "restore/core/unpack.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/commit/replace_files.h"
#include "common/format/archive_format.h"
#include "common/platform/io_error.h"
#include "common/run/copy.h"
#include "common/run/open_or_report.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"
#include "restore/core/index_rules.h"

namespace mero {
namespace {

using restore_msg::Text;

// Large blocks keep the system calls few; the user sees one status per file either way.
constexpr std::size_t kCopyBlock = 1 << 20;
// The index is read in blocks of whole records.
constexpr std::size_t kRecordsPerBlock = 4096;
const char* const kTempSuffix = kRestoreTempSuffix;
const char* const kOldSuffix = kRestoreAsideSuffix;

const char* const kDataTooShort = "Uszkodzone archiwum (plik danych jest za krótki): ";
const char* const kTooManyRecords = "Uszkodzone archiwum (ponad 65536 plików w indeksie): ";

struct Target {
  std::string name;  // as the program folder stores it, in whatever case
  std::string path;
  std::string temp;
  std::int32_t size = 0;
  bool temp_made = false;
};

std::string ReplacementName(const std::string& name, const char* suffix) {
  return name + suffix;
}

// Checks the whole staging pair before any file of the program folder is touched. A
// file the folder stores in another case is the one replaced, as on a folder that does
// not tell case apart.
bool CheckArchive(const std::string& program_dir, const std::vector<IndexRecord>& records,
                  const std::string& index_path, File* data, UserInterface& ui, FileSystem& fs,
                  std::vector<Target>& targets) {
  if (const auto refusal = IndexRefusal(records, index_path, program_dir)) {
    ui.ShowMessage(*refusal);
    return false;
  }
  std::int64_t total = 0;
  for (const auto& record : records) {
    total += record.size;
    const auto stored = fs.Find(program_dir, record.name);
    const std::string name = stored ? stored->name : record.name;
    targets.push_back(
        {name, program_dir + name, program_dir + ReplacementName(name, kTempSuffix), record.size});
  }
  if (total > 0 && (data == nullptr || data->Size() < total)) {
    ui.ShowMessage(kDataTooShort + (data != nullptr ? data->path() : index_path));
    return false;
  }
  return true;
}

// Every current file to be replaced must be a file we may write, and the name it waits
// under meanwhile must not be taken by a link or anything else but a file.
bool CheckTargets(const std::vector<Target>& targets, UserInterface& ui, FileSystem& fs) {
  for (const auto& target : targets) {
    FilePtr file;
    int code = 0;
    if (fs.DirExists(target.path)) {
      code = EISDIR;
    } else if (fs.FileExists(target.path)) {
      code = fs.Open(target.path, Access::ReadWrite, file);
    }
    if (code != 0) {
      ui.ShowMessage(WithCause(Text(restore_msg::kOpenError) + target.path, code));
      return false;
    }
    if (file) file->Close();
    const std::string aside = ReplacementName(target.path, kOldSuffix);
    if (const int taken = fs.Examine(aside); TakenByNoFile(taken)) {
      ui.ShowMessage(WithCause(Text(restore_msg::kOpenError) + aside, taken));
      return false;
    }
  }
  return true;
}

// The user knows the file being restored, not the working file written beside it.
[[noreturn]] void RaiseForTarget(const IoError& error, const Target& target) {
  if (error.path() != target.temp) throw error;
  throw IoError(target.path, error.code(), error.reason());
}

// Writes every target in full beside its final name. False after a reported failure.
bool WriteTemps(std::vector<Target>& targets, UnpackSource& source, UserInterface& ui,
                FileSystem& fs) {
  File* data = source.data;
  std::vector<char> buffer(kCopyBlock);
  for (auto& target : targets) {
    FilePtr out;
    if (const int code = fs.Create(target.temp, out)) {
      const std::string& shown = TakenByNoFile(code) ? target.temp : target.path;
      ui.ShowMessage(WithCause(Text(restore_msg::kOpenError) + shown, code));
      return false;
    }
    target.temp_made = true;
    ui.SetStatus((source.asks_before_commit ? std::string(restore_msg::kCheckingSet)
                                            : Text(restore_msg::kCreating)) +
                 target.path);
    try {
      if (target.size > 0 && !CopyExactly(*data, *out, target.size, buffer, {}, source.on_data)) {
        ui.ShowMessage(kDataTooShort + data->path());
        return false;
      }
      out->StartSync();
      out->Close();
    } catch (const IoError& error) {
      RaiseForTarget(error, target);
    }
  }
  return true;
}

// Waited for only once all are written: waiting for each file right after writing it
// leaves the medium idle while the next one is copied.
void SyncTemps(const std::vector<Target>& targets, FileSystem& fs) {
  std::vector<std::string> temps;
  for (const auto& target : targets) temps.push_back(target.temp);
  try {
    fs.SyncFiles(temps);
  } catch (const IoError& error) {
    for (const auto& target : targets) {
      if (error.path() == target.temp) RaiseForTarget(error, target);
    }
    throw;
  }
}

void DeleteTemps(const std::vector<Target>& targets, FileSystem& fs) {
  for (const auto& target : targets) {
    if (target.temp_made) fs.Delete(target.temp);
  }
}

std::vector<Replacement> Replacements(const std::vector<Target>& targets) {
  std::vector<Replacement> set;
  for (const auto& target : targets) {
    set.push_back({target.name, ReplacementName(target.name, kTempSuffix),
                   ReplacementName(target.name, kOldSuffix)});
  }
  return set;
}

// Where the files the restore replaces are kept for its undo, with their own names, once
// any file is replaced at all; nothing without `undo`.
std::optional<KeepAside> UndoFolderFor(const std::string& program_dir,
                                       const std::vector<Target>& targets,
                                       std::vector<Replacement>& set, const UndoKeeping* undo,
                                       FileSystem& fs) {
  if (undo == nullptr) return std::nullopt;
  bool replaces = false;
  std::vector<std::string> names;
  for (const Target& target : targets) {
    replaces = replaces || fs.FileExists(target.path);
    names.push_back(target.name);
  }
  if (!replaces) return std::nullopt;
  for (Replacement& names_of : set) names_of.aside = names_of.name;
  return PrepareUndoFolder(program_dir, undo->stamp, names, fs);
}

}  // namespace

std::optional<std::vector<IndexRecord>> ReadRecords(File& index) {
  if (index.Size() / static_cast<std::int64_t>(kRecordSize) > kMaxRecords) return std::nullopt;
  std::vector<IndexRecord> records;
  std::vector<unsigned char> block(kRecordSize * kRecordsPerBlock);
  for (;;) {
    const std::size_t got = index.Read(block.data(), block.size());
    for (std::size_t at = 0; at + kRecordSize <= got; at += kRecordSize) {
      records.push_back(DecodeRecord(block.data() + at));
    }
    if (got < block.size()) return records;
  }
}

bool UnpackRecords(const std::string& program_dir, const std::vector<IndexRecord>& records,
                   UnpackSource& source, UserInterface& ui, FileSystem& fs) {
  std::vector<Target> targets;
  if (!CheckArchive(program_dir, records, source.index_path, source.data, ui, fs, targets) ||
      !CheckTargets(targets, ui, fs)) {
    return false;
  }
  std::vector<std::string> paths;
  for (const auto& target : targets) paths.push_back(target.path);
  RecordsGuard* const guard = source.guard;
  if (guard != nullptr && !guard->Begin(paths)) return false;
  try {
    if (!WriteTemps(targets, source, ui, fs) || !source.before_commit()) {
      DeleteTemps(targets, fs);
      return false;
    }
    SyncTemps(targets, fs);
    // Right before the renames: nobody may have opened or changed the files meanwhile.
    while (guard != nullptr && !guard->Settled()) {
      if (!guard->Begin(paths)) {
        DeleteTemps(targets, fs);
        return false;
      }
    }
  } catch (...) {
    DeleteTemps(targets, fs);
    throw;
  }
  std::vector<Replacement> set = Replacements(targets);
  std::optional<KeepAside> keep;
  try {
    keep = UndoFolderFor(program_dir, targets, set, source.undo, fs);
  } catch (...) {
    DeleteTemps(targets, fs);
    throw;
  }
  // From here the replacement owns the written files: it removes them when it undoes
  // everything, and keeps them for the next run when it cannot.
  try {
    ReplaceFiles(program_dir, ReplaceKind::kRestore, set, fs, keep ? &*keep : nullptr);
  } catch (const ReplaceError&) {
    throw;
  } catch (...) {
    // Every file is as it was: the folder for the undo goes.
    if (keep) DropUndoAssembling(program_dir, *keep, fs);
    throw;
  }
  if (keep) source.undo->kept = keep->kept;
  return true;
}

bool UnpackArchive(const std::string& program_dir, UserInterface& ui, FileSystem& fs,
                   RecordsGuard* guard, UndoKeeping* undo) {
  const std::string index_path = program_dir + kStagingIndexName;
  const std::string data_path = program_dir + kStagingDataName;
  FilePtr index;
  if (!OpenOrReport(fs, ui, index_path, Access::ReadWrite, index)) return false;
  FilePtr data;
  if (!OpenOrReport(fs, ui, data_path, Access::ReadWrite, data)) {
    index->Close();
    return false;
  }
  const auto records = ReadRecords(*index);
  if (!records) ui.ShowMessage(kTooManyRecords + index_path);
  UnpackSource source{index_path,
                      data.get(),
                      {},
                      [&] {
                        data->Close();
                        index->Close();
                        return true;
                      },
                      guard,
                      undo};
  if (!records || !UnpackRecords(program_dir, *records, source, ui, fs)) {
    data->Close();
    index->Close();
    return false;
  }
  fs.Delete(index_path);
  fs.Delete(data_path);
  ui.SetStatus("");
  ui.ShowSuccess(Text(restore_msg::kSuccess));
  return true;
}

}  // namespace mero
