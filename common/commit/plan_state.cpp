#include "common/commit/plan_state.h"

#include "common/format/text_helpers.h"
#include "common/platform/paths.h"
#include "common/ui/replace_texts.h"

namespace mero {

std::string PlanSubDir(const std::string& dir, const std::string& sub) {
  return dir + sub + kSeparator;
}

std::string AsideDir(const std::string& dir, const Plan& plan, FileSystem& fs) {
  if (!plan.keep) return dir;
  const std::string parent = PlanSubDir(dir, plan.keep->parent);
  const std::string assembling = PlanSubDir(parent, plan.keep->assembling);
  if (fs.DirExists(assembling)) return assembling;
  const std::string kept = PlanSubDir(parent, plan.keep->kept);
  return fs.DirExists(kept) ? kept : assembling;
}

std::string KeepFolder(const std::string& dir, const KeepAside& keep, const std::string& name) {
  return PlanSubDir(dir, keep.parent) + name;
}

FileState LookAt(const std::string& dir, const std::string& aside_dir, const PlanEntry& entry,
                 FileSystem& fs) {
  return {fs.FileExists(dir + entry.names.name), fs.FileExists(dir + entry.names.temp),
          fs.FileExists(aside_dir + entry.names.aside)};
}

bool Untouched(const PlanEntry& entry, const FileState& state) {
  return state.temp && !state.aside && state.name == entry.had_file;
}

std::string StateLines(const std::string& dir, const Plan& plan, FileSystem& fs) {
  const std::string aside_dir = AsideDir(dir, plan, fs);
  // Leads the aside name: the sub-folder it waits in, "" beside its name.
  const std::string aside_in = aside_dir.substr(dir.size());
  std::string lines;
  for (const PlanEntry& entry : plan.entries) {
    const FileState state = LookAt(dir, aside_dir, entry, fs);
    if (Untouched(entry, state)) continue;
    lines += ReplacedFileLine(Printable(entry.names.name), state.name, state.temp,
                              state.aside ? Printable(aside_in + entry.names.aside) : "",
                              Printable(entry.names.temp));
  }
  return lines;
}

void DeleteTemps(const std::string& dir, const std::vector<PlanEntry>& entries, FileSystem& fs) {
  for (const PlanEntry& entry : entries) fs.Delete(dir + entry.names.temp);
}

}  // namespace mero
