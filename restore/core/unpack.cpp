#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <set>
#include <vector>

#include "common/format/archive_format.h"
#include "common/messages.h"
#include "common/platform/io_error.h"
#include "restore/core/wczytaj.h"

namespace mero {
namespace {

using restore_msg::Text;

// Large blocks keep the system calls few; the user sees one status per file either way.
constexpr std::size_t kCopyBlock = 1 << 20;
// A target is written under the first name, and the file it replaces waits under the
// second until every target is in place.
const char* const kTempSuffix = ".~odt";
const char* const kOldSuffix = ".~old";

const char* const kNegativeSize = "Uszkodzone archiwum (ujemna długość pliku w indeksie): ";
const char* const kRepeatedName = "Uszkodzone archiwum (nazwa pliku powtórzona w indeksie): ";
const char* const kDataTooShort = "Uszkodzone archiwum (plik danych jest za krótki): ";

struct Target {
  std::string path;
  std::string temp;
  std::string old;
  std::int32_t size = 0;
  bool temp_made = false;
  bool moved_aside = false;
  bool placed = false;
};

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A bare name of a file in the program folder that is not one of our own working files.
// The folder may not tell case apart, so neither does the comparison.
bool PlainName(const IndexRecord& record) {
  const std::string& name = record.name;
  if (record.stored_length > kMaxNameLength || name.empty() || name == "." || name == "..") {
    return false;
  }
  if (name.find_first_of(std::string("\\/:\0", 4)) != std::string::npos) return false;
  const std::string folded = Folded(name);
  return folded != Folded(kStagingIndexName) && folded != Folded(kStagingDataName) &&
         !EndsWith(folded, kTempSuffix) && !EndsWith(folded, kOldSuffix);
}

std::vector<IndexRecord> ReadRecords(File& index) {
  std::vector<IndexRecord> records;
  unsigned char bytes[kRecordSize];
  while (index.Read(bytes, kRecordSize) == kRecordSize) records.push_back(DecodeRecord(bytes));
  return records;
}

// Checks the whole staging pair before any file of the program folder is touched.
bool CheckArchive(const std::string& program_dir, const std::vector<IndexRecord>& records,
                  File& index, File& data, UserInterface& ui, std::vector<Target>& targets) {
  std::set<std::string> seen;
  std::int64_t total = 0;
  for (const auto& record : records) {
    const std::string path = program_dir + record.name;
    if (!PlainName(record)) {
      ui.ShowMessage(Text(restore_msg::kOpenError) + path);
      return false;
    }
    if (record.size < 0) {
      ui.ShowMessage(kNegativeSize + index.path());
      return false;
    }
    if (!seen.insert(Folded(record.name)).second) {
      ui.ShowMessage(kRepeatedName + index.path());
      return false;
    }
    total += record.size;
    targets.push_back({path, path + kTempSuffix, path + kOldSuffix, record.size});
  }
  if (data.Size() < total) {
    ui.ShowMessage(kDataTooShort + data.path());
    return false;
  }
  return true;
}

// Every current file to be replaced must be a file we may write.
bool CheckTargets(const std::vector<Target>& targets, UserInterface& ui, FileSystem& fs) {
  for (const auto& target : targets) {
    FilePtr file;
    if (fs.DirExists(target.path) ||
        (fs.FileExists(target.path) && fs.Open(target.path, Access::ReadWrite, file) != 0)) {
      ui.ShowMessage(Text(restore_msg::kOpenError) + target.path);
      return false;
    }
    if (file) file->Close();
  }
  return true;
}

// Appends exactly `size` bytes of `data` to `out`. False when the data file ends first.
bool CopyExactly(File& data, File& out, std::int64_t size, std::vector<char>& buffer) {
  std::int64_t left = size;
  while (left > 0) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    const std::size_t got = data.Read(buffer.data(), want);
    if (got > 0 && out.Write(buffer.data(), got) < got) throw IoError(out.path(), ENOSPC);
    if (got < want) return false;
    left -= static_cast<std::int64_t>(got);
  }
  return true;
}

// Writes every target in full beside its final name. False after a reported failure.
bool WriteTemps(std::vector<Target>& targets, File& data, UserInterface& ui, FileSystem& fs) {
  std::vector<char> buffer(kCopyBlock);
  for (auto& target : targets) {
    FilePtr out;
    if (const int code = fs.Create(target.temp, out)) {
      const std::string& shown = TakenByNoFile(code) ? target.temp : target.path;
      ui.ShowMessage(WithCause(Text(restore_msg::kOpenError) + shown, code));
      return false;
    }
    target.temp_made = true;
    ui.SetStatus(Text(restore_msg::kCreating) + target.path);
    if (!CopyExactly(data, *out, target.size, buffer)) {
      ui.ShowMessage(kDataTooShort + data.path());
      return false;
    }
    out->StartSync();
    out->Close();
  }
  return true;
}

// Waited for only once all are written: waiting for each file right after writing it
// leaves the medium idle while the next one is copied.
void SyncTemps(const std::vector<Target>& targets, FileSystem& fs) {
  for (const auto& target : targets) {
    FilePtr file;
    if (const int code = fs.Open(target.temp, Access::ReadWrite, file))
      throw IoError(target.temp, code);
    file->Sync();
    file->Close();
  }
}

void DeleteTemps(const std::vector<Target>& targets, FileSystem& fs) {
  for (const auto& target : targets) {
    if (target.temp_made) fs.Delete(target.temp);
  }
}

// Best effort: whatever fails here, the error the user sees is the one that stopped us.
void RollBack(std::vector<Target>& targets, FileSystem& fs) {
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    try {
      if (it->moved_aside) {
        fs.Rename(it->old, it->path);
      } else if (it->placed) {
        fs.Delete(it->path);
      }
    } catch (const IoError&) {
    }
  }
}

// Replaces the current files by the written ones, all or none.
void PutInPlace(std::vector<Target>& targets, const std::string& program_dir, FileSystem& fs) {
  try {
    for (auto& target : targets) {
      if (fs.FileExists(target.path)) {
        fs.Rename(target.path, target.old);
        target.moved_aside = true;
      }
      fs.Rename(target.temp, target.path);
      target.placed = true;
    }
    fs.SyncDir(program_dir);
  } catch (...) {
    RollBack(targets, fs);
    throw;
  }
  for (const auto& target : targets) {
    if (target.moved_aside) fs.Delete(target.old);
  }
}

}  // namespace

bool UnpackArchive(const std::string& program_dir, UserInterface& ui, FileSystem& fs) {
  const std::string index_path = program_dir + kStagingIndexName;
  const std::string data_path = program_dir + kStagingDataName;
  if (!fs.FileExists(index_path)) {
    ui.ShowMessage(Text(restore_msg::kNoFile) + index_path);
    return false;
  }
  FilePtr index;
  if (fs.Open(index_path, Access::ReadWrite, index) != 0) {
    ui.ShowMessage(Text(restore_msg::kOpenError) + index_path);
    return false;
  }
  if (!fs.FileExists(data_path)) {
    ui.ShowMessage(Text(restore_msg::kNoFile) + data_path);
    index->Close();
    return false;
  }
  FilePtr data;
  if (fs.Open(data_path, Access::ReadWrite, data) != 0) {
    ui.ShowMessage(Text(restore_msg::kOpenError) + data_path);
    index->Close();
    return false;
  }

  std::vector<Target> targets;
  if (!CheckArchive(program_dir, ReadRecords(*index), *index, *data, ui, targets) ||
      !CheckTargets(targets, ui, fs)) {
    data->Close();
    index->Close();
    return false;
  }

  try {
    if (!WriteTemps(targets, *data, ui, fs)) {
      DeleteTemps(targets, fs);
      data->Close();
      index->Close();
      return false;
    }
    data->Close();
    index->Close();
    SyncTemps(targets, fs);
    PutInPlace(targets, program_dir, fs);
  } catch (...) {
    DeleteTemps(targets, fs);
    throw;
  }

  fs.Delete(index_path);
  fs.Delete(data_path);
  ui.SetStatus("");
  ui.ShowMessage(Text(restore_msg::kSuccess));
  return true;
}

}  // namespace mero
