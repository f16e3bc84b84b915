/*
 * Stores a replacement's plan as a journal file, reads it back, and retires it once the
 * replacement is undone. EncodePlan and DecodePlan convert between plan and bytes, and the check
 * line exposes a damaged journal. Writing and reading raise IoError, while marking returns false.
 */
#include "common/commit/plan_file.h"

#include <cerrno>
#include <cstdint>

#include "common/commit/folder_flush.h"
#include "common/commit/plan_state.h"
#include "common/platform/io_error.h"

namespace mero {
namespace {

// A plan of the largest set has a few kilobytes; anything far larger is no plan of ours.
constexpr std::int64_t kMaxJournalBytes = std::int64_t{1} << 20;

}  // namespace

void WritePlan(const std::string& path, const Plan& plan, FileSystem& fs) {
  const std::string text = EncodePlan(plan);
  FilePtr file;
  if (const int code = fs.Create(path, file)) throw IoError(path, code);
  if (file->Write(text.data(), text.size()) != text.size()) throw IoError(path, ENOSPC);
  file->Sync();
  file->Close();
}

std::optional<Plan> ReadPlan(const std::string& path, FileSystem& fs) {
  FilePtr file;
  if (const int code = fs.Open(path, Access::Read, file)) throw IoError(path, code);
  const std::int64_t size = file->Size();
  // Checked before the buffer is allocated, so a huge file costs no memory.
  if (size > kMaxJournalBytes) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  // A short read trims the text, which then lacks its check line and decodes to nothing.
  text.resize(file->Read(text.data(), text.size()));
  file->Close();
  return DecodePlan(text);
}

bool MarkPlanUndone(const std::string& path, Plan plan, FileSystem& fs) {
  plan.undone = true;
  const std::string text = EncodePlan(plan);
  try {
    FilePtr file;
    if (fs.Open(path, Access::ReadWrite, file) != 0) return false;
    if (file->Write(text.data(), text.size()) != text.size()) return false;
    file->Sync();
    file->Close();
    return true;
  } catch (const IoError&) {
    return false;
  }
}

void DropUndonePlan(const std::string& dir, const Plan& plan, FileSystem& fs) {
  const std::string journal = dir + kJournalName;
  if (!fs.Delete(journal) && !plan.undone && !MarkPlanUndone(journal, plan, fs)) return;
  // Flushed before the new files go: after a power cut, an unmarked journal without them would
  // look like a finished replacement.
  TrySyncDir(dir, fs);
  DeleteTemps(dir, plan, fs);
  if (plan.keep) {
    const std::string parent = PlanSubDir(dir, plan.keep->parent);
    fs.RemoveDir(parent + plan.keep->assembling);
    TrySyncDir(parent, fs);
  }
}

}  // namespace mero
