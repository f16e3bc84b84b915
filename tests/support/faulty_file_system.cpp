/*
 * Injects failures into a real file system so that tests can drive a program through them.
 * Operations ask Hit() before they reach the real file system, and a rule it returns becomes an
 * error code, an IoError, an empty list or false, depending on how the operation reports trouble.
 * Files that open well are wrapped in FaultyFile, which consults the same rules, draws on the
 * shared write budget space_left_ and keeps its path in open_ while it counts as open. A wrapped
 * file refers back to its FaultyFileSystem, so that object must outlive the files it handed out.
 */
#include "tests/support/faulty_file_system.h"

#include <cerrno>

#include "common/platform/io_error.h"

namespace mero::test {
namespace {

// Parts are written with "/"; a Windows path has "\\" in the same places.
bool HasPart(std::string path, std::string part) {
  // Both strings are copies, so they can be normalised in place. An empty part is found at
  // position 0 and so matches every path.
  for (std::string* text : {&path, &part}) {
    for (char& c : *text) {
      if (c == '\\') c = '/';
    }
  }
  return path.find(part) != std::string::npos;
}

}  // namespace

class FaultyFile final : public File {
 public:
  FaultyFile(FaultyFileSystem& fs, FilePtr real) : fs_(fs), real_(std::move(real)) {
    fs_.open_.insert(real_->path());
  }
  ~FaultyFile() override { Forget(); }

  const std::string& path() const override { return real_->path(); }

  std::size_t Read(void* buffer, std::size_t n) override {
    Check(Op::kRead);
    const std::size_t got = real_->Read(buffer, n);
    // A read that got nothing keeps the flag, so the damage lands on the first read that returns
    // data. The XOR flips all eight bits, 0x41 becoming 0xBE, so the byte is sure to differ.
    if (corrupt_next_read_ && got > 0) {
      static_cast<unsigned char*>(buffer)[0] ^= 0xFF;
      corrupt_next_read_ = false;
    }
    return got;
  }

  std::size_t Write(const void* buffer, std::size_t n) override {
    const auto* rule = fs_.Hit(Op::kWrite, path());
    // Half is rounded down: of 7 bytes asked, 3 are put. This test must come before the ENOSPC
    // one, because ShortWriteNth rules carry that code too.
    if (rule != nullptr && rule->short_write) return real_->Write(buffer, n / 2);
    if (rule != nullptr && rule->code == ENOSPC) return 0;
    if (rule != nullptr) throw IoError(path(), rule->code);
    // A negative budget means none is set. With 10 bytes left, a write of 16 puts 10 and leaves 0,
    // and the next one puts 0.
    if (fs_.space_left_ >= 0 && HasPart(path(), fs_.space_part_)) {
      const auto allowed = static_cast<std::size_t>(
          std::min<std::int64_t>(fs_.space_left_, static_cast<std::int64_t>(n)));
      const std::size_t put = real_->Write(buffer, allowed);
      fs_.space_left_ -= static_cast<std::int64_t>(put);
      return put;
    }
    return real_->Write(buffer, n);
  }

  bool Eof() override {
    Check(Op::kEof);
    return real_->Eof();
  }
  std::int64_t Size() override {
    Check(Op::kSize);
    return real_->Size();
  }
  void Sync() override {
    Check(Op::kSync);
    real_->Sync();
  }
  void StartSync() override { real_->StartSync(); }
  void DoneReading() override { real_->DoneReading(); }
  void DropCacheAndRewind() override {
    const bool corrupt = fs_.Hit(Op::kReadBack, path()) != nullptr;
    real_->DropCacheAndRewind();
    corrupt_next_read_ = corrupt;
    for (const auto& part : fs_.corrupt_parts_) {
      if (HasPart(path(), part)) corrupt_next_read_ = true;
    }
  }
  void Seek(std::int64_t offset) override { real_->Seek(offset); }
  void Close() override {
    if (closed_) return;
    // When a rule fires here, closed_ stays false and the path stays in open_, so Close() can be
    // tried again; failing that, the destructor takes the path out.
    Check(Op::kClose);
    closed_ = true;
    Forget();
    real_->Close();
  }

 private:
  void Check(Op op) {
    if (const auto* rule = fs_.Hit(op, path())) throw IoError(path(), rule->code);
  }
  void Forget() {
    if (forgotten_) return;
    forgotten_ = true;
    // Erasing through an iterator removes one entry, where erasing by value would drop every
    // handle open on the same path. forgotten_ keeps Close() and the destructor from both doing
    // it.
    fs_.open_.erase(fs_.open_.find(real_->path()));
  }

  FaultyFileSystem& fs_;
  FilePtr real_;
  bool closed_ = false;
  bool forgotten_ = false;
  bool corrupt_next_read_ = false;
};

void FaultyFileSystem::FailNth(Op op, int nth, int code, std::string path_part) {
  rules_.push_back({op, nth, code, std::move(path_part)});
}

void FaultyFileSystem::FailFrom(Op op, int nth, int code, std::string path_part) {
  Rule rule{op, nth, code, std::move(path_part)};
  rule.from_here = true;
  rules_.push_back(std::move(rule));
}

void FaultyFileSystem::KillAtNth(Op op, int nth, std::string path_part) {
  rules_.push_back({op, nth, 0, std::move(path_part), false, true});
}

void FaultyFileSystem::ShortWriteNth(int nth, std::string path_part) {
  rules_.push_back({Op::kWrite, nth, ENOSPC, std::move(path_part), true});
}

void FaultyFileSystem::NoSpaceAfter(std::int64_t bytes, std::string path_part) {
  space_left_ = bytes;
  space_part_ = std::move(path_part);
}

void FaultyFileSystem::CorruptReadBack(std::string path_part) {
  corrupt_parts_.push_back(std::move(path_part));
}

void FaultyFileSystem::CorruptNthReadBack(int nth, std::string path_part) {
  rules_.push_back({Op::kReadBack, nth, 0, std::move(path_part)});
}

int FaultyFileSystem::Calls(Op op) const {
  const auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

std::vector<std::string> FaultyFileSystem::OpenPaths() const {
  return {open_.begin(), open_.end()};
}

// Counts the call before looking at the rules, so Calls() includes those that fail or are killed.
// The result points into rules_ or failing_all_ and must be used before another rule is added.
const FaultyFileSystem::Rule* FaultyFileSystem::Hit(Op op, const std::string& path) {
  ++calls_[op];
  // Every rule counts the call, also when an earlier one fires on it.
  const Rule* fired = nullptr;
  for (auto& rule : rules_) {
    if (rule.op != op || !HasPart(path, rule.path_part)) continue;
    // With nth 2, the first matching call brings seen to 1 and passes, the second fires and the
    // third passes again, since the test is for equality.
    if (++rule.seen == rule.nth && fired == nullptr) fired = &rule;
  }
  if (fired != nullptr && fired->kill) throw Killed{};
  // The copy makes the failure last: from here on Hit() returns it whatever the operation or path,
  // though a kill rule that reaches its count still throws first.
  if (fired != nullptr && fired->from_here) failing_all_ = *fired;
  return failing_all_ ? &*failing_all_ : fired;
}

int FaultyFileSystem::Wrap(int code, FilePtr& out) {
  if (code == 0) out = std::make_unique<FaultyFile>(*this, std::move(out));
  return code;
}

int FaultyFileSystem::Open(const std::string& path, Access access, FilePtr& out) {
  if (const auto* rule = Hit(Op::kOpen, path)) return rule->code;
  return Wrap(real_.Open(path, access, out), out);
}

int FaultyFileSystem::Create(const std::string& path, FilePtr& out) {
  if (const auto* rule = Hit(Op::kCreate, path)) return rule->code;
  return Wrap(real_.Create(path, out), out);
}

int FaultyFileSystem::ClearWorkingName(const std::string& path) {
  if (const auto* rule = Hit(Op::kClearWorkingName, path)) return rule->code;
  return real_.ClearWorkingName(path);
}

int FaultyFileSystem::CopyAccess(const std::string& from, const std::string& to) {
  if (const auto* rule = Hit(Op::kCopyAccess, to)) return rule->code;
  return real_.CopyAccess(from, to);
}

std::vector<std::string> FaultyFileSystem::ListFiles(const std::string& dir) {
  if (Hit(Op::kListFiles, dir) != nullptr) return {};
  return real_.ListFiles(dir);
}

std::vector<std::string> FaultyFileSystem::ListFolders(const std::string& dir) {
  if (Hit(Op::kListFolders, dir) != nullptr) return {};
  return real_.ListFolders(dir);
}

int FaultyFileSystem::CreateDir(const std::string& path) {
  if (const auto* rule = Hit(Op::kCreateDir, path)) return rule->code;
  return real_.CreateDir(path);
}

bool FaultyFileSystem::RemoveDir(const std::string& path) {
  if (Hit(Op::kRemoveDir, path) != nullptr) return false;
  return real_.RemoveDir(path);
}

bool FaultyFileSystem::Delete(const std::string& path) {
  if (Hit(Op::kDelete, path) != nullptr) return false;
  std::int64_t size = 0;
  if (space_left_ >= 0 && HasPart(path, space_part_)) {
    FilePtr file;
    // Asked of real_ directly, so that neither rules nor call counts notice this look at the size,
    // which must come before the file is gone. Without a budget, size stays 0 and space_left_
    // stays -1.
    if (real_.Open(path, Access::Read, file) == 0) size = file->Size();
  }
  const bool deleted = real_.Delete(path);
  if (deleted) space_left_ += size;
  return deleted;
}

std::int64_t FaultyFileSystem::FreeSpace(const std::string& dir) {
  const std::int64_t real = real_.FreeSpace(dir);
  if (space_left_ < 0 || !HasPart(dir, space_part_)) return real;
  // A negative real answer sets no bound, so the budget alone is reported; otherwise 1000 real and
  // 300 left give 300.
  return real < 0 ? space_left_ : std::min(real, space_left_);
}

void FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (const auto* rule = Hit(Op::kRename, to)) throw IoError(to, rule->code);
  real_.Rename(from, to);
}

void FaultyFileSystem::SyncDir(const std::string& dir) {
  if (const auto* rule = Hit(Op::kSyncDir, dir)) throw IoError(dir, rule->code);
  real_.SyncDir(dir);
}

}  // namespace mero::test
