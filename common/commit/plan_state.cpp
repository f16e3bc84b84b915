/*
 * Works out, from a plan and from what is on disk, where each file of a replacement stands. The
 * folder helpers turn the plan's optional parts into paths, LookAt probes an entry's names there,
 * and Untouched and StateLines judge and word the result. Nothing is remembered between calls, so
 * each answer holds only for the moment it was asked.
 */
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
  // The assembling name is tried first because a commit renames the folder to its kept name only
  // after every file has moved. With neither folder there, the assembling path is returned.
  if (fs.DirExists(assembling)) return assembling;
  const std::string kept = PlanSubDir(parent, plan.keep->kept);
  return fs.DirExists(kept) ? kept : assembling;
}

std::string TakeDir(const std::string& dir, const Plan& plan) {
  if (!plan.from) return dir;
  return PlanSubDir(PlanSubDir(dir, plan.from->parent), plan.from->name);
}

std::string KeepFolder(const std::string& dir, const KeepAside& keep, const std::string& name) {
  return PlanSubDir(dir, keep.parent) + name;
}

FileState LookAt(const std::string& dir, const std::string& take_dir, const std::string& aside_dir,
                 const PlanEntry& entry, FileSystem& fs) {
  // An empty temp would turn the path into that of the folder itself, so it counts as absent
  // without asking.
  return {fs.FileExists(dir + entry.names.name),
          !entry.names.temp.empty() && fs.FileExists(take_dir + entry.names.temp),
          fs.FileExists(aside_dir + entry.names.aside)};
}

bool Untouched(const PlanEntry& entry, const FileState& state) {
  // An entry without a temp is judged by its other two names alone. Where had_file is false, a
  // file at the name means the new one has arrived, so the entry is no longer untouched.
  return (state.temp || entry.names.temp.empty()) && !state.aside && state.name == entry.had_file;
}

std::string StateLines(const std::string& dir, const Plan& plan, FileSystem& fs) {
  const std::string aside_dir = AsideDir(dir, plan, fs);
  const std::string take_dir = TakeDir(dir, plan);
  // Lead the aside and the new name: the sub-folder each waits in, "" beside its name.
  const std::string aside_in = aside_dir.substr(dir.size());
  // With `dir` "/b/" and a take folder "/b/x/y/", this leaves "x/y/".
  const std::string take_in = take_dir.substr(dir.size());
  std::string lines;
  for (const PlanEntry& entry : plan.entries) {
    const FileState state = LookAt(dir, take_dir, aside_dir, entry, fs);
    if (Untouched(entry, state)) continue;
    lines += ReplacedFileLine(Printable(entry.names.name), state.name, state.temp,
                              state.aside ? Printable(aside_in + entry.names.aside) : "",
                              Printable(take_in + entry.names.temp));
  }
  return lines;
}

void DeleteTemps(const std::string& dir, const Plan& plan, FileSystem& fs) {
  if (plan.from) return;
  for (const PlanEntry& entry : plan.entries) fs.Delete(dir + entry.names.temp);
}

}  // namespace mero
