#include "tests/power_loss/crash_states.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace mero::test {
namespace {

// A folder's files, as the states list them.
using Files = std::map<std::string, int>;

// What a power cut leaves of the bytes written to a file since its last flush: none, the
// first half of them (the write at the half cut through), or all.
enum Fate : std::size_t { kLost, kTorn, kKept, kFates };

struct FileData {
  std::string durable;
  std::uint64_t durable_hash = 0;
  std::vector<const FileEvent*> pending;  // the writes since the last flush, in order
};

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t HashOf(std::string_view text) {
  return Mix(std::hash<std::string_view>{}(text) ^ Mix(text.size()));
}

// `contents` with the first `budget` bytes of `writes` applied in order; a gap a later
// write leaves reads as zeros, as a hole in a file does.
std::string Applied(std::string contents, const std::vector<const FileEvent*>& writes,
                    std::size_t budget) {
  for (const FileEvent* write : writes) {
    if (budget == 0) break;
    const std::size_t n = std::min(budget, write->bytes.size());
    const auto at = static_cast<std::size_t>(write->offset);
    if (contents.size() < at + n) contents.resize(at + n, '\0');
    contents.replace(at, n, write->bytes, 0, n);
    budget -= n;
  }
  return contents;
}

// What `event` does to the names of the folders, all of it: a move between folders takes
// the name from one and puts it in the other in one step.
void ApplyName(std::vector<Names>& folders, const FileEvent& event) {
  const auto names = [&](int folder) -> Names& {
    return folders.at(static_cast<std::size_t>(folder));
  };
  switch (event.kind) {
    case FileEvent::Kind::kLink:
      names(event.folder)[event.name] = {event.file, false};
      break;
    case FileEvent::Kind::kMakeDir:
      names(event.folder)[event.name] = {event.file, true};
      break;
    case FileEvent::Kind::kUnlink:
    case FileEvent::Kind::kRemoveDir:
      names(event.folder).erase(event.name);
      break;
    case FileEvent::Kind::kRename:
      if (const auto it = names(event.folder).find(event.name); it != names(event.folder).end()) {
        const Node node = it->second;
        names(event.folder).erase(it);
        names(event.to_folder)[event.to] = node;
      }
      break;
    default:
      break;
  }
}

// How many of each folder's pending operations survive: every combination while there
// are few, else each folder's choices with the others' all lost or all kept.
std::vector<std::vector<std::size_t>> FolderCombinations(const std::vector<std::size_t>& pending,
                                                         std::size_t max_combinations) {
  std::size_t product = 1;
  for (const std::size_t n : pending) {
    product = product > max_combinations / (n + 1) ? max_combinations + 1 : product * (n + 1);
  }
  std::vector<std::vector<std::size_t>> combinations;
  if (product <= max_combinations) {
    std::vector<std::size_t> odometer(pending.size(), 0);
    for (;;) {
      combinations.push_back(odometer);
      std::size_t i = 0;
      while (i < odometer.size() && odometer[i] == pending[i]) odometer[i++] = 0;
      if (i == odometer.size()) return combinations;
      ++odometer[i];
    }
  }
  std::set<std::vector<std::size_t>> chosen;
  const std::vector<std::size_t> none(pending.size(), 0);
  for (std::size_t i = 0; i < pending.size(); ++i) {
    for (std::size_t kept = 0; kept <= pending[i]; ++kept) {
      for (auto others : {none, pending}) {
        others[i] = kept;
        chosen.insert(others);
      }
    }
  }
  return {chosen.begin(), chosen.end()};
}

// The fate of each file that has unflushed bytes, in the order given.
std::vector<std::vector<Fate>> DataVariants(std::size_t files, bool each_file_alone) {
  std::vector<std::vector<Fate>> variants;
  for (const Fate fate : {kLost, kTorn, kKept}) variants.emplace_back(files, fate);
  if (!each_file_alone || files < 2) return variants;
  const std::pair<Fate, Fate> alone_and_others[] = {{kLost, kKept}, {kTorn, kKept}, {kKept, kLost}};
  for (std::size_t i = 0; i < files; ++i) {
    for (const auto& [alone, others] : alone_and_others) {
      std::vector<Fate> variant(files, others);
      variant[i] = alone;
      variants.push_back(std::move(variant));
    }
  }
  return variants;
}

class CrashStateWalk {
 public:
  CrashStateWalk(const Recording& recording, const CrashStateChoice& choice)
      : recording_(recording), choice_(choice), durable_(recording.start) {
    files_.resize(recording.start_contents.size());
    for (std::size_t i = 0; i < files_.size(); ++i) {
      files_[i].durable = recording.start_contents[i];
      files_[i].durable_hash = HashOf(files_[i].durable);
    }
  }

  CrashStateCounts Run(const std::function<void(const Folders&, std::size_t)>& visit) {
    const auto& events = recording_.events;
    for (std::size_t cut = 0; cut <= events.size(); ++cut) {
      if (cut > 0) Advance(events[cut - 1]);
      ++counts_.cuts;
      VisitCut(cut, visit);
    }
    return counts_;
  }

 private:
  // What the medium holds after `event`, as far as it was made to hold it.
  void Advance(const FileEvent& event) {
    switch (event.kind) {
      case FileEvent::Kind::kLink:
      case FileEvent::Kind::kUnlink:
      case FileEvent::Kind::kRename:
      case FileEvent::Kind::kMakeDir:
      case FileEvent::Kind::kRemoveDir: {
        const std::size_t number = first_pending_ + pending_.size();
        Change change{&event, {event.folder, event.folder}, {false, false}, {0, 0}};
        change.position[0] = waiting_[event.folder].size();
        waiting_[event.folder].push_back(number);
        if (event.kind == FileEvent::Kind::kRename && event.to_folder != event.folder) {
          change.folders[1] = event.to_folder;
          change.position[1] = waiting_[event.to_folder].size();
          waiting_[event.to_folder].push_back(number);
        } else {
          change.flushed[1] = true;
        }
        pending_.push_back(change);
        break;
      }
      case FileEvent::Kind::kSyncDir: {
        for (const std::size_t number : waiting_[event.folder]) {
          Change& change = pending_[number - first_pending_];
          change.flushed[change.folders[0] == event.folder ? 0 : 1] = true;
        }
        waiting_[event.folder].clear();
        // What every folder it changed holds on the medium no state can lose; a change
        // still waiting ahead of it keeps it among those replayed.
        while (!pending_.empty() && pending_.front().flushed[0] && pending_.front().flushed[1]) {
          ApplyName(durable_, *pending_.front().event);
          pending_.pop_front();
          ++first_pending_;
        }
        break;
      }
      case FileEvent::Kind::kWrite:
        Data(event.file).pending.push_back(&event);
        break;
      case FileEvent::Kind::kSync: {
        FileData& data = Data(event.file);
        data.durable = Applied(data.durable, data.pending, std::numeric_limits<std::size_t>::max());
        data.durable_hash = HashOf(data.durable);
        data.pending.clear();
        break;
      }
    }
  }

  FileData& Data(int file) { return files_.at(static_cast<std::size_t>(file)); }

  // A state of one cut not seen before: the names of one combination of the folders'
  // surviving operations and one variant of the unflushed data they reach.
  struct Candidate {
    std::size_t names;
    std::vector<Fate> fates;  // of the files in `unflushed[names]`, in order
  };

  void VisitCut(std::size_t cut, const std::function<void(const Folders&, std::size_t)>& visit) {
    // The folders with changes since their last flush, in the order of their keys.
    std::vector<int> changing;
    for (const auto& [folder, numbers] : waiting_) {
      if (!numbers.empty()) changing.push_back(folder);
    }
    std::sort(changing.begin(), changing.end(), [&](int a, int b) {
      return recording_.folder_keys.at(static_cast<std::size_t>(a)) <
             recording_.folder_keys.at(static_cast<std::size_t>(b));
    });
    std::vector<std::size_t> lengths;
    for (const int folder : changing) lengths.push_back(waiting_[folder].size());
    fates_.clear();
    names_.clear();
    unflushed_.clear();
    std::vector<Candidate> fresh;
    std::map<int, std::size_t> index_of;
    for (std::size_t i = 0; i < changing.size(); ++i) index_of[changing[i]] = i;
    for (auto kept : FolderCombinations(lengths, choice_.max_folder_combinations)) {
      KeepMovesWhole(changing, index_of, kept);
      // A change survives where each folder it changed keeps it: flushed there since, or
      // among the first of that folder's changes that the combination keeps.
      std::vector<std::array<bool, 2>> survives;
      survives.reserve(pending_.size());
      for (const Change& change : pending_) survives.push_back(change.flushed);
      for (std::size_t i = 0; i < changing.size(); ++i) {
        const auto& numbers = waiting_[changing[i]];
        for (std::size_t op = 0; op < kept[i]; ++op) {
          const std::size_t at = numbers[op] - first_pending_;
          survives[at][pending_[at].folders[0] == changing[i] ? 0 : 1] = true;
        }
      }
      std::vector<Names> folders = durable_;
      for (std::size_t at = 0; at < pending_.size(); ++at) {
        if (survives[at][0] && survives[at][1]) ApplyName(folders, *pending_[at].event);
      }
      auto names = TreeOf(recording_.roots, folders);
      names_.push_back(std::move(names));
      unflushed_.push_back(Unflushed(names_.back()));
      const std::size_t index = names_.size() - 1;
      for (auto& fates : DataVariants(unflushed_[index].size(), choice_.each_file_alone)) {
        ++counts_.built;
        if (seen_.insert(Key(index, fates)).second) fresh.push_back({index, std::move(fates)});
      }
    }
    counts_.distinct += fresh.size();
    // An even sample of the cut's new states, the first and the last among them.
    const std::size_t wanted = std::min(fresh.size(), choice_.max_per_cut);
    for (std::size_t i = 0; i < wanted; ++i) {
      const std::size_t pick = wanted == 1 ? 0 : i * (fresh.size() - 1) / (wanted - 1);
      ++counts_.run;
      visit(State(fresh[pick]), cut);
    }
  }

  // Cuts each folder's surviving changes short before a move between folders that the
  // other folder lost, unless that one was flushed since: a move happens in both or in
  // neither, and the changes of a folder after one that did not happen did not either.
  void KeepMovesWhole(const std::vector<int>& changing, const std::map<int, std::size_t>& index_of,
                      std::vector<std::size_t>& kept) {
    for (bool cut_short = true; cut_short;) {
      cut_short = false;
      for (std::size_t i = 0; i < changing.size(); ++i) {
        const auto& numbers = waiting_[changing[i]];
        for (std::size_t op = 0; op < kept[i]; ++op) {
          const Change& change = pending_[numbers[op] - first_pending_];
          if (change.folders[0] == change.folders[1]) continue;
          const std::size_t other = change.folders[0] == changing[i] ? 1 : 0;
          if (change.flushed[other] ||
              change.position[other] < kept[index_of.at(change.folders[other])]) {
            continue;
          }
          kept[i] = op;
          cut_short = true;
          break;
        }
      }
    }
  }

  // The files the names reach that have unflushed bytes, each once.
  std::vector<int> Unflushed(const std::map<std::string, Files>& names) {
    std::vector<int> unflushed;
    for (const auto& [folder, files] : names) {
      for (const auto& [name, file] : files) {
        if (!Data(file).pending.empty() &&
            std::find(unflushed.begin(), unflushed.end(), file) == unflushed.end()) {
          unflushed.push_back(file);
        }
      }
    }
    return unflushed;
  }

  Fate FateOf(std::size_t names, const std::vector<Fate>& fates, int file) const {
    const auto& unflushed = unflushed_[names];
    const auto at = std::find(unflushed.begin(), unflushed.end(), file);
    return at == unflushed.end() ? kLost : fates[static_cast<std::size_t>(at - unflushed.begin())];
  }

  // What tells the state apart: every folder, and each name in it with its contents.
  std::uint64_t Key(std::size_t names, const std::vector<Fate>& fates) {
    std::uint64_t key = 0;
    for (const auto& [folder, files] : names_[names]) {
      const std::uint64_t folder_hash = HashOf(folder);
      key += Mix(folder_hash ^ 0x51ed27);  // an empty folder still counts
      for (const auto& [name, file] : files) {
        key += Mix(folder_hash ^ Mix(HashOf(name) ^ Mix(Hash(file, FateOf(names, fates, file)))));
      }
    }
    return key;
  }

  Folders State(const Candidate& candidate) {
    Folders state;
    for (const auto& [folder, files] : names_[candidate.names]) {
      auto& out = state[folder];
      for (const auto& [name, file] : files) {
        out[name] = Contents(file, FateOf(candidate.names, candidate.fates, file));
      }
    }
    return state;
  }

  const std::array<std::string, kFates>& FatesOf(int file) {
    auto it = fates_.find(file);
    if (it == fates_.end()) {
      const FileData& data = Data(file);
      std::size_t total = 0;
      for (const FileEvent* write : data.pending) total += write->bytes.size();
      it = fates_
               .emplace(file,
                        std::array<std::string, kFates>{
                            data.durable, Applied(data.durable, data.pending, total / 2),
                            Applied(data.durable, data.pending, total)})
               .first;
      for (const Fate fate : {kLost, kTorn, kKept})
        fate_hashes_[file][fate] = HashOf(it->second[fate]);
    }
    return it->second;
  }

  std::uint64_t Hash(int file, Fate fate) {
    if (Data(file).pending.empty()) return Data(file).durable_hash;
    FatesOf(file);
    return fate_hashes_[file][fate];
  }

  const std::string& Contents(int file, Fate fate) {
    if (Data(file).pending.empty()) return Data(file).durable;
    return FatesOf(file)[fate];
  }

  const Recording& recording_;
  const CrashStateChoice& choice_;
  std::vector<FileData> files_;
  // The names on the medium for certain, folder by folder.
  std::vector<Names> durable_;
  // The changes of names not on the medium for certain yet, in the order made, the first
  // of them the `first_pending_`th of the recording's; and for each folder, the numbers
  // of those it changed and was not flushed since.
  struct Change {
    const FileEvent* event;
    std::array<int, 2> folders;           // a move between folders changes two
    std::array<bool, 2> flushed;          // each flushed since; the one of a single folder stands
    std::array<std::size_t, 2> position;  // in each folder's changes since its flush
  };
  std::deque<Change> pending_;
  std::size_t first_pending_ = 0;
  std::map<int, std::vector<std::size_t>> waiting_;
  // Per cut: the contents of the files with unflushed bytes under each fate.
  std::map<int, std::array<std::string, kFates>> fates_;
  std::map<int, std::array<std::uint64_t, kFates>> fate_hashes_;
  // Per cut: each combination's names, and the files with unflushed bytes they reach.
  std::vector<std::map<std::string, Files>> names_;
  std::vector<std::vector<int>> unflushed_;
  std::unordered_set<std::uint64_t> seen_;
  CrashStateCounts counts_;
};

}  // namespace

CrashStateCounts ForEachCrashState(
    const Recording& recording, const CrashStateChoice& choice,
    const std::function<void(const Folders& state, std::size_t cut)>& visit) {
  return CrashStateWalk(recording, choice).Run(visit);
}

}  // namespace mero::test
