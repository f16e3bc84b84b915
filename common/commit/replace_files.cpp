#include "common/commit/replace_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "common/format/text_helpers.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

// The journal: a fixed first line, the kind, the number of files, one line per file
// (its three names, each as length:bytes, and 1 when the file existed), then a check
// line. Names are bare, so a folder that is mounted elsewhere later still recovers.
// The kind in lower case marks a plan that was undone and only could not be removed.
// A plan that keeps the earlier files (KeepAside) says so by its own first line and a
// line of its three names before the check line, so that plans without one read as
// they always did.
constexpr const char* kMagic = "MEROLINTA-PLAN 1\n";
constexpr const char* kKeepingMagic = "MEROLINTA-PLAN 2\n";
constexpr const char* kKeepTag = "KEEP ";
constexpr const char* kCheckTag = "END ";
// A plan of the largest set has a few kilobytes; anything far larger is no plan of ours.
constexpr std::int64_t kMaxJournalBytes = std::int64_t{1} << 20;

struct Entry {
  Replacement names;
  bool had_file = false;
};

struct Plan {
  ReplaceKind kind = ReplaceKind::kRestore;
  std::vector<Entry> entries;
  bool undone = false;
  std::optional<KeepAside> keep;
};

std::string DirPath(const std::string& dir, const std::string& sub) {
  return dir + sub + kSeparator;
}

// The folder the earlier files go aside into, ending in a separator. A kept set's folder
// may already carry its final name, when only the plan's removal was cut short.
std::string AsideDir(const std::string& dir, const Plan& plan, FileSystem& fs) {
  if (!plan.keep) return dir;
  const std::string parent = DirPath(dir, plan.keep->parent);
  const std::string assembling = DirPath(parent, plan.keep->assembling);
  if (fs.DirExists(assembling)) return assembling;
  const std::string kept = DirPath(parent, plan.keep->kept);
  return fs.DirExists(kept) ? kept : assembling;
}

// The folder of a kept set, without its separator, as a rename takes it.
std::string KeepFolder(const std::string& dir, const KeepAside& keep, const std::string& name) {
  return DirPath(dir, keep.parent) + name;
}

std::string Checksum(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string Field(const std::string& text) {
  return std::to_string(text.size()) + ":" + text;
}

std::string Encode(const Plan& plan) {
  std::string text = plan.keep ? kKeepingMagic : kMagic;
  const char kind = static_cast<char>(plan.kind);
  text += plan.undone ? static_cast<char>(kind - 'A' + 'a') : kind;
  text += '\n' + std::to_string(plan.entries.size()) + '\n';
  for (const Entry& entry : plan.entries) {
    text += Field(entry.names.name) + Field(entry.names.temp) + Field(entry.names.aside);
    text += entry.had_file ? "1\n" : "0\n";
  }
  if (plan.keep) {
    text += kKeepTag + Field(plan.keep->parent) + Field(plan.keep->assembling) +
            Field(plan.keep->kept) + '\n';
  }
  return text + kCheckTag + Checksum(text) + '\n';
}

// Reads what Encode wrote; nothing when the text is cut short or damaged.
class Decoder {
 public:
  explicit Decoder(const std::string& text) : text_(text) {}

  std::optional<Plan> Read() {
    const std::size_t check_at = text_.rfind(kCheckTag);
    if (check_at == std::string::npos ||
        text_.compare(check_at, std::string::npos,
                      kCheckTag + Checksum(text_.substr(0, check_at)) + '\n') != 0) {
      return std::nullopt;
    }
    const bool keeping = Literal(kKeepingMagic);
    if (!keeping && !Literal(kMagic)) return std::nullopt;
    Plan plan;
    auto kind = Char();
    if (kind == 'r' || kind == 'b') {
      plan.undone = true;
      kind = static_cast<char>(*kind - 'a' + 'A');
    }
    if (kind != 'R' && kind != 'B') return std::nullopt;
    plan.kind = static_cast<ReplaceKind>(*kind);
    if (!Literal("\n")) return std::nullopt;
    const auto count = Number('\n');
    if (!Literal("\n") || !count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
      Entry entry;
      for (std::string* name : {&entry.names.name, &entry.names.temp, &entry.names.aside}) {
        const auto field = Name();
        if (!field) return std::nullopt;
        *name = *field;
      }
      const auto had = Char();
      if (!had || (*had != '0' && *had != '1') || !Literal("\n")) return std::nullopt;
      entry.had_file = *had == '1';
      plan.entries.push_back(entry);
    }
    if (keeping) {
      KeepAside keep;
      if (!Literal(kKeepTag)) return std::nullopt;
      for (std::string* name : {&keep.parent, &keep.assembling, &keep.kept}) {
        const auto field = Name();
        if (!field) return std::nullopt;
        *name = *field;
      }
      if (!Literal("\n")) return std::nullopt;
      plan.keep = keep;
    }
    if (at_ != check_at) return std::nullopt;
    return plan;
  }

 private:
  bool Literal(const std::string& literal) {
    if (text_.compare(at_, literal.size(), literal) != 0) return false;
    at_ += literal.size();
    return true;
  }
  std::optional<char> Char() {
    if (at_ >= text_.size()) return std::nullopt;
    return text_[at_++];
  }
  std::optional<std::size_t> Number(char end) {
    std::size_t value = 0;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 9) {
      value = value * 10 + static_cast<std::size_t>(text_[at_++] - '0');
    }
    if (at_ == start || at_ >= text_.size() || text_[at_] != end) return std::nullopt;
    return value;
  }
  // A bare name: never a path, so a plan can only move files within its own folder.
  std::optional<std::string> Name() {
    const auto length = Number(':');
    if (!length || !Literal(":") || *length == 0 || at_ + *length > text_.size()) {
      return std::nullopt;
    }
    std::string name = text_.substr(at_, *length);
    at_ += *length;
    if (name == "." || name == ".." || name.find_first_of(std::string("/\\:\0", 4)) != name.npos) {
      return std::nullopt;
    }
    return name;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

// Which of an entry's three names hold a file.
struct State {
  bool name = false;
  bool temp = false;
  bool aside = false;
};

State Look(const std::string& dir, const std::string& aside_dir, const Entry& entry,
           FileSystem& fs) {
  return {fs.FileExists(dir + entry.names.name), fs.FileExists(dir + entry.names.temp),
          fs.FileExists(aside_dir + entry.names.aside)};
}

// As before the plan: the current file (if any) at its name, the new one still beside it.
bool Untouched(const Entry& entry, const State& state) {
  return state.temp && !state.aside && state.name == entry.had_file;
}

// One line for a file whose state the user must know, empty for one as before. `aside_in`
// leads the aside name: the sub-folder it waits in, "" beside its name.
std::string StateLine(const Entry& entry, const State& state, const std::string& aside_in) {
  if (Untouched(entry, state)) return {};
  std::string line = "  " + Printable(entry.names.name) + ": ";
  if (state.name) {
    line += state.temp ? "poprzedni plik na miejscu" : "nowy plik na miejscu";
  } else {
    line += "brak pliku";
  }
  if (state.aside) line += ", poprzedni jako " + Printable(aside_in + entry.names.aside);
  if (state.temp && !state.name) line += ", nowy jako " + Printable(entry.names.temp);
  return line + '\n';
}

std::string StateLines(const std::string& dir, const Plan& plan, FileSystem& fs) {
  const std::string aside_dir = AsideDir(dir, plan, fs);
  const std::string aside_in = aside_dir.substr(dir.size());
  std::string lines;
  for (const Entry& entry : plan.entries) {
    lines += StateLine(entry, Look(dir, aside_dir, entry, fs), aside_in);
  }
  return lines;
}

void DeleteTemps(const std::string& dir, const std::vector<Entry>& entries, FileSystem& fs) {
  for (const Entry& entry : entries) fs.Delete(dir + entry.names.temp);
}

void WriteJournal(const std::string& path, const Plan& plan, FileSystem& fs) {
  const std::string text = Encode(plan);
  FilePtr file;
  if (const int code = fs.Create(path, file)) throw IoError(path, code);
  if (file->Write(text.data(), text.size()) != text.size()) throw IoError(path, ENOSPC);
  file->Sync();
  file->Close();
}

// Writes the plan marked as undone over the journal at `path`, in place: the mark
// changes one letter and the check line, so the file keeps its length. False when the
// journal cannot be written.
bool MarkUndone(const std::string& path, Plan plan, FileSystem& fs) {
  plan.undone = true;
  const std::string text = Encode(plan);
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

// Once every file is as before the plan: the plan goes, then the new files and the
// emptied folder the earlier ones were to be kept in. A plan that cannot go is first
// marked as undone: found later beside no new files it would look like a replacement
// that was finished. Where it cannot be marked either, the new files stay, and the next
// run finds the plan as one that never began.
void DropUndonePlan(const std::string& dir, const Plan& plan, FileSystem& fs) {
  const std::string journal = dir + kJournalName;
  if (!fs.Delete(journal) && !plan.undone && !MarkUndone(journal, plan, fs)) return;
  TrySyncDir(dir, fs);
  DeleteTemps(dir, plan.entries, fs);
  if (plan.keep) {
    const std::string parent = DirPath(dir, plan.keep->parent);
    fs.RemoveDir(parent + plan.keep->assembling);
    TrySyncDir(parent, fs);
  }
}

// The earlier files of a completed plan that keeps them: every one of them in the
// assembling folder, flushed there, and that folder renamed to its final name. A set
// that lost one of its files on the way is no set worth keeping: its files go instead.
void FinishKeeping(const std::string& dir, const Plan& plan, FileSystem& fs) {
  const KeepAside& keep = *plan.keep;
  const std::string parent = DirPath(dir, keep.parent);
  const std::string assembling = DirPath(parent, keep.assembling);
  if (!fs.DirExists(assembling)) return;
  bool whole = true;
  for (const Entry& entry : plan.entries) {
    if (entry.had_file && !fs.FileExists(assembling + entry.names.aside)) whole = false;
  }
  if (whole) {
    fs.SyncDir(assembling);
    fs.Rename(KeepFolder(dir, keep, keep.assembling), KeepFolder(dir, keep, keep.kept));
  } else {
    for (const Entry& entry : plan.entries) fs.Delete(assembling + entry.names.aside);
    fs.RemoveDir(KeepFolder(dir, keep, keep.assembling));
  }
  // Renamed, the set is kept; were this flush lost with the plan's removal, the next
  // run's clean-up finds the whole set under the assembling name and renames it.
  TrySyncDir(parent, fs);
}

std::optional<Plan> ReadJournal(const std::string& path, FileSystem& fs) {
  FilePtr file;
  if (const int code = fs.Open(path, Access::Read, file)) throw IoError(path, code);
  const std::int64_t size = file->Size();
  if (size > kMaxJournalBytes) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  text.resize(file->Read(text.data(), text.size()));
  file->Close();
  return Decoder(text).Read();
}

// The renames of one replacement, undone last first when a step fails.
class Commit {
 public:
  Commit(const std::string& dir, const Plan& plan, FileSystem& fs)
      : dir_(dir), aside_dir_(AsideDir(dir, plan, fs)), plan_(plan), fs_(fs) {}

  void Run() {
    try {
      for (std::size_t i = 0; i < plan_.entries.size(); ++i) {
        const Replacement& names = plan_.entries[i].names;
        if (plan_.entries[i].had_file) Move(i, dir_ + names.name, aside_dir_ + names.aside);
      }
      for (std::size_t i = plan_.entries.size(); i-- > 0;) {
        const Replacement& names = plan_.entries[i].names;
        Move(i, dir_ + names.temp, dir_ + names.name);
      }
      failing_ = std::nullopt;
      // A file moved between folders is on the medium once both folders are flushed. The
      // folder it went into goes first: flushed the other way round, a cut between the
      // two may keep the new file over the earlier one's name while the earlier one's
      // entry in the kept set's folder is lost, and with it the earlier file.
      if (plan_.keep) fs_.SyncDir(aside_dir_);
      fs_.SyncDir(dir_);
      if (plan_.keep) {
        fs_.Rename(KeepFolder(dir_, *plan_.keep, plan_.keep->assembling),
                   KeepFolder(dir_, *plan_.keep, plan_.keep->kept));
      }
    } catch (const IoError& error) {
      Undo(error);
    }
    if (plan_.keep) {
      // The kept set is whole under its name; the plan may go once that is on the medium.
      TrySyncDir(DirPath(dir_, plan_.keep->parent), fs_);
    } else {
      for (const Entry& entry : plan_.entries) {
        if (entry.had_file) fs_.Delete(aside_dir_ + entry.names.aside);
      }
    }
    fs_.Delete(dir_ + kJournalName);
    TrySyncDir(dir_, fs_);
  }

 private:
  struct Step {
    std::size_t entry;
    std::string from;
    std::string to;
  };

  void Move(std::size_t entry, const std::string& from, const std::string& to) {
    failing_ = entry;
    fs_.Rename(from, to);
    done_.push_back({entry, from, to});
  }

  [[noreturn]] void Undo(const IoError& error) {
    std::optional<IoError> undo_error;
    // Once a file's new version could not be moved off its name, putting the earlier
    // one back there would destroy the new one too: that file stays as it is.
    std::vector<bool> stuck(plan_.entries.size(), false);
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      if (stuck[it->entry]) continue;
      try {
        fs_.Rename(it->to, it->from);
      } catch (const IoError& e) {
        stuck[it->entry] = true;
        if (!undo_error) undo_error = e;
      }
    }
    if (undo_error) {
      throw ReplaceError(
          "Błąd podczas wymiany plików i błąd przy jej cofaniu.\n"
          "Pierwszy błąd: " +
          DescribeIoError(error) + "\nBłąd cofania: " + DescribeIoError(*undo_error) +
          "\nStan plików w folderze " + dir_ + ":\n" + StateLines(dir_, plan_, fs_) +
          "Plan wymiany został w pliku " + dir_ + kJournalName +
          "; następne uruchomienie programu dokończy ją albo cofnie.");
    }
    TrySyncDir(dir_, fs_);
    if (plan_.keep) TrySyncDir(aside_dir_, fs_);
    DropUndonePlan(dir_, plan_, fs_);
    // The user knows the files by their own names, not by those of the working files.
    if (failing_)
      throw IoError(dir_ + plan_.entries[*failing_].names.name, error.code(), error.reason());
    throw error;
  }

  const std::string& dir_;
  const std::string aside_dir_;
  const Plan& plan_;
  FileSystem& fs_;
  std::vector<Step> done_;
  std::optional<std::size_t> failing_;
};

// What may stand at each name before the plan starts: the set-aside name free, and the
// new file given the current one's permission bits and owner.
std::vector<Entry> Prepare(const std::string& dir, const std::string& aside_dir,
                           const std::vector<Replacement>& set, FileSystem& fs) {
  std::vector<Entry> entries;
  for (const Replacement& names : set) {
    Entry entry{names, fs.FileExists(dir + names.name)};
    if (entry.had_file) {
      if (const int code = fs.CopyAccess(dir + names.name, dir + names.temp)) {
        throw IoError(dir + names.temp, code);
      }
      if (const int code = fs.ClearWorkingName(aside_dir + names.aside)) {
        throw IoError(aside_dir + names.aside, code);
      }
    }
    entries.push_back(entry);
  }
  return entries;
}

// --- recovery ---

std::string Folder(const std::string& dir) {
  return dir.empty() ? std::string(".") : dir;
}

std::string CompletedText(ReplaceKind kind, const std::string& dir) {
  return (kind == ReplaceKind::kRestore ? "Dokończono przerwane odtwarzanie danych w folderze: "
                                        : "Dokończono przerwany zapis kopii w folderze: ") +
         Folder(dir);
}

std::string RolledBackText(ReplaceKind kind, const std::string& dir) {
  return (kind == ReplaceKind::kRestore
              ? "Przywrócono dane sprzed przerwanego odtwarzania w folderze: "
              : "Przywrócono poprzednią kopię po przerwanym zapisie w folderze: ") +
         Folder(dir);
}

std::string UndoneEarlierText(ReplaceKind kind, const std::string& dir) {
  return (kind == ReplaceKind::kRestore
              ? "Poprzednie odtwarzanie danych nie powiodło się i zostało cofnięte; dane w "
                "folderze są sprzed niego: "
              : "Poprzedni zapis kopii nie powiódł się i został cofnięty; w folderze jest "
                "wcześniejsza kopia: ") +
         Folder(dir);
}

std::string WhatToDo(const std::string& dir) {
  return "Przenieś pliki ręcznie pod ich nazwy albo odtwórz dane z innej kopii, a potem usuń "
         "plik " +
         dir + kJournalName + ".";
}

class Recoverer {
 public:
  Recoverer(const std::string& dir, const Plan& plan, FileSystem& fs)
      : dir_(dir), aside_dir_(AsideDir(dir, plan, fs)), plan_(plan), fs_(fs) {
    for (const Entry& entry : plan_.entries) states_.push_back(Look(dir_, aside_dir_, entry, fs_));
  }

  bool Untouched() const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      if (!mero::Untouched(plan_.entries[i], states_[i])) return false;
    }
    return true;
  }

  // Every new file is still whole, beside its name or at it.
  bool CanComplete() const {
    for (const State& state : states_) {
      if (!state.temp && !state.name) return false;
    }
    return true;
  }

  // Every earlier file is still there, aside or at its name before the new one came.
  bool CanRollBack() const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      const State& state = states_[i];
      if (plan_.entries[i].had_file && !state.aside && !(state.name && state.temp)) return false;
    }
    return true;
  }

  // What the recovery does with the files as they stand: kNone for a plan that changed
  // nothing yet, which is dropped without a word.
  Recovery Way() const {
    // Undone by its own run already: only the plan and what waits aside go.
    if (plan_.undone) return Recovery::kRolledBack;
    if (Untouched()) return Recovery::kNone;
    if (CanComplete()) return Recovery::kCompleted;
    if (CanRollBack()) return Recovery::kRolledBack;
    return Recovery::kRefused;
  }

  void Complete() {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      const Replacement& names = plan_.entries[i].names;
      if (!states_[i].temp) continue;
      if (states_[i].name && !states_[i].aside) {
        fs_.Rename(dir_ + names.name, aside_dir_ + names.aside);
      }
      Rename(names.temp, names.name);
    }
    // The earlier files' folder first, as the commit does: were the names flushed alone,
    // a power cut could keep a new file over a name whose earlier file's move was lost.
    if (plan_.keep) fs_.SyncDir(aside_dir_);
    fs_.SyncDir(dir_);
    if (plan_.keep) {
      FinishKeeping(dir_, plan_, fs_);
    } else {
      for (const Entry& entry : plan_.entries) fs_.Delete(dir_ + entry.names.aside);
    }
    Finish();
  }

  void RollBack() {
    for (std::size_t i = states_.size(); i-- > 0;) {
      const Replacement& names = plan_.entries[i].names;
      if (states_[i].name && !states_[i].temp) Rename(names.name, names.temp);
      if (states_[i].aside) fs_.Rename(aside_dir_ + names.aside, dir_ + names.name);
    }
    SyncBoth();
    DropUndonePlan(dir_, plan_, fs_);
  }

  // A plan undone by its own run: a file at its name is the earlier one, whether or not
  // a new one waits beside it; only an earlier file still aside has to go back.
  void DropUndone() {
    for (std::size_t i = states_.size(); i-- > 0;) {
      const Replacement& names = plan_.entries[i].names;
      if (states_[i].aside && !states_[i].name) {
        fs_.Rename(aside_dir_ + names.aside, dir_ + names.name);
      }
    }
    SyncBoth();
    DropUndonePlan(dir_, plan_, fs_);
  }

 private:
  void Rename(const std::string& from, const std::string& to) {
    fs_.Rename(dir_ + from, dir_ + to);
  }
  void Finish() {
    fs_.Delete(dir_ + kJournalName);
    TrySyncDir(dir_, fs_);
  }
  // Files put back from the folder they were kept in are back once both folders are
  // flushed; a kept set's folder may already have been renamed, and then holds the set.
  void SyncBoth() {
    fs_.SyncDir(dir_);
    if (plan_.keep && fs_.DirExists(aside_dir_)) fs_.SyncDir(aside_dir_);
  }

  const std::string& dir_;
  const std::string aside_dir_;
  const Plan& plan_;
  FileSystem& fs_;
  std::vector<State> states_;
};

}  // namespace

void TrySyncDir(const std::string& dir, FileSystem& fs) {
  try {
    fs.SyncDir(dir);
  } catch (const IoError&) {
  }
}

void ReplaceFiles(const std::string& dir, ReplaceKind kind, const std::vector<Replacement>& set,
                  FileSystem& fs, const KeepAside* keep) {
  const std::string journal = dir + kJournalName;
  Plan plan;
  plan.kind = kind;
  if (keep != nullptr) plan.keep = *keep;
  try {
    // A plan left by an earlier run is for the recovery to settle, never to be lost here.
    if (const int there = fs.Examine(journal); there != ENOENT) {
      throw IoError(journal, there == 0 ? EEXIST : there);
    }
    plan.entries = Prepare(dir, AsideDir(dir, plan, fs), set, fs);
    WriteJournal(journal, plan, fs);
    // The journal's entry and those of the new files reach the medium together.
    fs.SyncDir(dir);
  } catch (const IoError&) {
    if (!plan.entries.empty()) fs.Delete(journal);
    for (const Replacement& names : set) fs.Delete(dir + names.temp);
    if (keep != nullptr) {
      fs.RemoveDir(KeepFolder(dir, *keep, keep->assembling));
      TrySyncDir(DirPath(dir, keep->parent), fs);
    }
    throw;
  }
  Commit(dir, plan, fs).Run();
}

void ReplaceFile(const std::string& dir, const std::string& name, const std::string& temp,
                 FileSystem& fs) {
  try {
    if (fs.FileExists(dir + name)) {
      if (const int code = fs.CopyAccess(dir + name, dir + temp)) throw IoError(dir + temp, code);
    }
    fs.Rename(dir + temp, dir + name);
  } catch (const IoError&) {
    fs.Delete(dir + temp);
    throw;
  }
  // The file is replaced whole by then and cannot be put back; were the flush to fail,
  // a power cut could only bring back the earlier file, whole as well.
  TrySyncDir(dir, fs);
}

Recovery RecoverReplacement(const std::string& dir, UserInterface& ui, FileSystem& fs) {
  const std::string journal = dir + kJournalName;
  const int there = fs.Examine(journal);
  if (TakenByNoFile(there)) {
    ui.ShowMessage("Nie można użyć pliku " + journal + " (" + SystemReason(there) +
                   "). Usuń go i uruchom program ponownie.");
    return Recovery::kRefused;
  }
  if (there != 0) return Recovery::kNone;
  std::optional<Plan> plan;
  try {
    plan = ReadJournal(journal, fs);
    // Cut short while it was written: no file had been moved yet.
    if (!plan) {
      fs.ClearWorkingName(journal);
      return Recovery::kNone;
    }
    Recoverer recoverer(dir, *plan, fs);
    switch (recoverer.Way()) {
      case Recovery::kNone:
        recoverer.RollBack();
        return Recovery::kNone;
      case Recovery::kCompleted:
        recoverer.Complete();
        ui.ShowMessage(CompletedText(plan->kind, dir));
        return Recovery::kCompleted;
      case Recovery::kRolledBack:
        if (plan->undone) {
          recoverer.DropUndone();
          ui.ShowMessage(UndoneEarlierText(plan->kind, dir));
        } else {
          recoverer.RollBack();
          ui.ShowMessage(RolledBackText(plan->kind, dir));
        }
        return Recovery::kRolledBack;
      case Recovery::kRefused:
        break;
    }
    ui.ShowMessage("Nie można ani dokończyć, ani cofnąć przerwanej wymiany plików w folderze " +
                   Folder(dir) + ":\n" + StateLines(dir, *plan, fs) + WhatToDo(dir));
  } catch (const IoError& error) {
    std::string text = "Nie udało się dokończyć ani cofnąć przerwanej wymiany plików w folderze " +
                       Folder(dir) + ": " + DescribeIoError(error) + "\n";
    if (plan) text += StateLines(dir, *plan, fs);
    ui.ShowMessage(text + "Usuń przyczynę błędu i uruchom program ponownie albo: " + WhatToDo(dir));
  }
  return Recovery::kRefused;
}

ForeseenRecovery ForeseeRecovery(const std::string& dir, FileSystem& fs) {
  const std::string journal = dir + kJournalName;
  const int there = fs.Examine(journal);
  if (TakenByNoFile(there)) return {Recovery::kRefused, true, ReplaceKind::kRestore};
  if (there != 0) return {};
  try {
    const auto plan = ReadJournal(journal, fs);
    if (!plan) return {Recovery::kNone, true, ReplaceKind::kRestore};
    return {Recoverer(dir, *plan, fs).Way(), true, plan->kind};
  } catch (const IoError&) {
    return {Recovery::kRefused, true, ReplaceKind::kRestore};
  }
}

}  // namespace mero
