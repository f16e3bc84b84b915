#include "tests/fuzz/restore_check.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <set>

#include "common/format/archive_format.h"
#include "common/format/backup_set.h"
#include "common/format/checksum.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/run/undo_folders.h"
#include "common/ui/messages.h"
#include "restore/core/check_run.h"
#include "restore/core/restore_run.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/path_log.h"
#include "tests/support/set_sums.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kMissing = 0xFFFF;

using Tree = std::map<std::string, std::string>;

// The contents Listing gives an entry that is not a regular file.
bool IsMark(const std::string& contents) {
  return contents == "<link>" || contents == "<folder>" || contents == "<other>";
}

// Every entry under `dir`, by path relative to it: a file's contents, or a mark for a
// folder or anything else.
Tree Listing(const std::string& dir) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).generic_string();
    if (entry.is_symlink()) {
      tree[name] = "<link>";
    } else if (entry.is_directory()) {
      tree[name] = "<folder>";
    } else if (entry.is_regular_file()) {
      tree[name] = test::ReadFile(entry.path().string());
    } else {
      tree[name] = "<other>";
    }
  }
  return tree;
}

// The entries that differ, for the report of a broken promise.
std::string Differences(const Tree& before, const Tree& after) {
  std::string names;
  for (const auto& [name, contents] : after) {
    const auto it = before.find(name);
    if (it == before.end())
      names += " +" + name;
    else if (it->second != contents)
      names += " ~" + name;
  }
  for (const auto& [name, contents] : before) {
    if (!after.contains(name)) names += " -" + name;
  }
  return names;
}

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// A name that can only be a file directly in the program folder.
bool PlainName(const IndexRecord& record) {
  const std::string& name = record.name;
  return record.stored_length <= kMaxNameLength && !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

bool OfTheBackupSet(const std::string& name) {
  return std::any_of(BackupSet().begin(), BackupSet().end(),
                     [&name](const std::string& file) { return Folded(file) == Folded(name); });
}

std::vector<IndexRecord> Records(const std::string& index) {
  std::vector<IndexRecord> records;
  for (std::size_t at = 0; at + kRecordSize <= index.size(); at += kRecordSize) {
    records.push_back(DecodeRecord(reinterpret_cast<const unsigned char*>(index.data() + at)));
  }
  return records;
}

// The data a reader joins from the volumes: folder sets have one volume; media are read
// whole, one after another, until the index's total is reached.
std::string JoinedData(Source source, const TransferSet& set, std::int64_t total) {
  std::string data;
  for (const auto& volume : set.volumes) {
    if (static_cast<std::int64_t>(data.size()) >= total || !volume) break;
    data += *volume;
    if (source == Source::kFolder) break;
  }
  return data;
}

// What the program folder must hold after a restore of `set` that reported success.
std::string CheckRestored(Source source, const TransferSet& set, const Tree& before,
                          const Tree& after) {
  const auto records = Records(set.index.value_or(""));
  std::int64_t total = 0;
  std::set<std::string> names;
  for (const auto& record : records) {
    if (!PlainName(record)) return "a name that is not a plain file name was accepted";
    if (!OfTheBackupSet(record.name)) return "a name outside the backup set was accepted";
    if (record.size < 0) return "a negative size was accepted";
    if (!names.insert(Folded(record.name)).second) return "a repeated name was accepted";
    total += record.size;
  }
  const std::string data = JoinedData(source, set, total);
  if (static_cast<std::int64_t>(data.size()) < total) return "data shorter than the index";
  Tree expected = before;
  Tree kept;
  std::string kept_list;
  std::int64_t at = 0;
  for (const auto& record : records) {
    const std::string contents = data.substr(static_cast<std::size_t>(at), record.size);
    at += record.size;
    // A file stored in another case is replaced under its own name; a folder or link of
    // that name in another case is no file of the set, and the record's name is made.
    std::string stored = record.name;
    for (const auto& [name, held] : before) {
      if (Folded(name) == Folded(record.name) && !IsMark(held)) stored = name;
    }
    // The file it replaces waits whole for the undo, with the list of the names restored.
    if (const auto earlier = before.find(stored);
        earlier != before.end() && !IsMark(earlier->second)) {
      kept[stored] = earlier->second;
    }
    kept_list += stored + "\n";
    expected[stored] = contents;
  }
  if (!kept.empty()) {
    const std::string undo = std::string(kBeforeRestoreFolder) + "/";
    std::string folder;
    for (const auto& [name, held] : after) {
      if (name.rfind(undo, 0) == 0 && name.find('/', undo.size()) == std::string::npos) {
        folder = name;
      }
    }
    if (folder.empty()) return "the files replaced were not kept for an undo";
    expected[kBeforeRestoreFolder] = "<folder>";
    expected[folder] = "<folder>";
    for (const auto& [name, contents] : kept) expected[folder + "/" + name] = contents;
    expected[folder + "/" + kRestoredListName] = kept_list;
  }
  if (after == expected) return "";
  return "the program folder does not hold what the archive lists:" + Differences(expected, after);
}

// Medium 1's sums with the change the input asks for, written out sealed, so that the
// reader gets past their own checksum. Made here without the reader's decoding, which
// the fuzzing is to reach by itself.
std::string Changed(SetSums sums, const TransferSet& set) {
  const Checksum other = ChecksumOf("changed");
  switch (set.sums_change()) {
    case SumsChange::kNone:
      break;
    case SumsChange::kSetIdentity:
      sums.set = other;
      break;
    case SumsChange::kMediumNumber:
      sums.medium = 2;
      break;
    case SumsChange::kIndexLength:
      ++sums.index.length;
      break;
    case SumsChange::kVolumeSum:
      sums.volume.sum = other;
      break;
    case SumsChange::kFileSum:
      if (!sums.files.empty()) sums.files[set.changed_file() % sums.files.size()].sum = other;
      break;
    case SumsChange::kFileDropped:
      if (!sums.files.empty()) sums.files.pop_back();
      break;
    case SumsChange::kFileAdded:
      sums.files.push_back({0, ChecksumOf("")});
      break;
  }
  return EncodeSums(sums);
}

// The sums file of each medium, or of the folder, as the input asks for them.
std::vector<std::optional<std::string>> SumsFiles(Source source, const TransferSet& set) {
  const SumsKind kind = set.sums_kind();
  if (kind == SumsKind::kNone) return {};
  std::vector<std::string> volumes;
  for (const auto& volume : set.volumes) {
    volumes.push_back(volume.value_or(""));
    // Only ever a set of one volume comes from a folder.
    if (source == Source::kFolder) break;
  }
  if (kind == SumsKind::kForeign) {
    for (auto& volume : volumes) {
      if (!volume.empty()) volume[0] = static_cast<char>(volume[0] ^ 0x20);
    }
  }
  const std::string index = set.index.value_or("");
  const auto made = test::MediaSetSums(index, volumes, kind == SumsKind::kForeign ? 2 : 1);
  const auto other = test::MediaSetSums(index, volumes, 3);
  std::vector<std::optional<std::string>> media;
  for (std::size_t i = 0; i < made.size(); ++i) {
    media.push_back(EncodeSums(i > 0 && set.later_media_foreign() ? other[i] : made[i]));
  }
  media[0] = kind == SumsKind::kRaw ? set.raw_sums : Changed(made[0], set);
  return media;
}

// The boxes with the scene's folder written as "@", so that two scenes' words compare.
std::vector<std::string> InScene(std::vector<std::string> boxes, const std::string& root) {
  for (auto& box : boxes) {
    for (auto at = box.find(root); at != std::string::npos; at = box.find(root, at + 1)) {
      box.replace(at, root.size(), "@");
    }
  }
  return boxes;
}

// A message line holding a control character other than its line breaks.
bool ShowsControl(const std::vector<std::string>& boxes) {
  for (const auto& box : boxes) {
    for (const char c : box) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\n') || byte == 0x7F) return true;
    }
  }
  return false;
}

Tree OutsideProgram(Tree tree) {
  std::erase_if(tree, [](const auto& entry) {
    return entry.first == "program" || entry.first.rfind("program/", 0) == 0;
  });
  return tree;
}

class Scene {
 public:
  explicit Scene(Source source)
      : source_(source),
        program_(root_.Sub("program")),
        folder_(root_.Sub("source")),
        drives_(root_.Sub("drives")) {
    test::WriteFile(program_ + "Merolinta.exe", "stary program");
    test::WriteFile(program_ + "Ferno.db", test::PatternBytes(300, 1));
    test::WriteFile(program_ + "Inny.txt", "nie z archiwum");
    fs::create_directories(program_ + "Sweno.px");
    test::WriteFile(root_.path() + "obok.txt", "poza folderem programu");
  }

  void Lay(const TransferSet& set) {
    const auto sums = SumsFiles(source_, set);
    if (source_ == Source::kFolder) {
      if (!sums.empty() && sums[0]) test::WriteFile(folder_ + SumsName(1), *sums[0]);
      if (set.index) test::WriteFile(folder_ + kIndexCopyName, *set.index);
      for (std::size_t i = 0; i < set.volumes.size(); ++i) {
        const auto& volume = set.volumes[i];
        if (volume) test::WriteFile(folder_ + VolumeName(static_cast<int>(i) + 1), *volume);
      }
      return;
    }
    const std::size_t media = std::max<std::size_t>(1, set.volumes.size());
    for (std::size_t i = 0; i < media; ++i) {
      const int medium = drives_.AddMedium();
      order_.push_back(medium);
      const std::string dir = drives_.MediumPath(medium);
      if (i == 0 && set.index) test::WriteFile(dir + kIndexCopyName, *set.index);
      if (i < sums.size() && sums[i])
        test::WriteFile(dir + SumsName(static_cast<int>(i) + 1), *sums[i]);
      if (i < set.volumes.size() && set.volumes[i]) {
        test::WriteFile(dir + VolumeName(static_cast<int>(i) + 1), *set.volumes[i]);
      }
    }
  }

  // True when the restore reported success; false after a reported refusal.
  bool Restore(test::FakeUi& ui, FileSystem& files) {
    Env env{files, drives_, TestMachine()};
    try {
      return RunRestore(Request(ui), env, ui).done();
    } catch (const IoError&) {
      return false;
    }
  }

  // The check reports an IoError itself.
  bool Check(test::FakeUi& ui, FileSystem& files) {
    Env env{files, drives_, TestMachine()};
    return RunCheck(Request(ui), env, ui).done();
  }

  // The folders a run may look into.
  // Either separator may follow the drives' folder.
  std::vector<std::string> Reach() const { return {program_, folder_, root_.path() + "drives"}; }

  // Takes the medium out, so every medium is back where Lay left it.
  void TakeOut() {
    if (source_ == Source::kDiskettes) drives_.Insert(0);
  }

  const std::string& program() const { return program_; }
  const std::string& folder() const { return folder_; }
  std::string root() const { return root_.path(); }

 private:
  RestoreRequest Request(test::FakeUi& ui) {
    RestoreRequest request{program_, {}, true};
    if (source_ == Source::kFolder) {
      request.source.folder = folder_;
    } else {
      ui.on_prompt = drives_.InsertInTurn(order_);
    }
    return request;
  }

  Source source_;
  test::TempDir root_;
  std::string program_;
  std::string folder_;
  test::FakeDrives drives_;
  std::vector<int> order_;
};

}  // namespace

TransferSet DecodeTransferSet(const std::uint8_t* data, std::size_t size) {
  TransferSet set;
  if (size == 0) return set;
  set.sums = data[0];
  std::size_t at = 1;
  const bool raw = set.sums_kind() == SumsKind::kRaw;
  for (std::size_t part = raw ? 0 : 1; at < size && part <= kMaxVolumes + 1; ++part) {
    std::uint16_t length = data[at];
    if (at + 1 < size) length = static_cast<std::uint16_t>(length | data[at + 1] << 8);
    at = std::min(at + 2, size);
    std::optional<std::string> file;
    if (length != kMissing) {
      const std::size_t n = std::min<std::size_t>(length, size - at);
      file = std::string(reinterpret_cast<const char*>(data + at), n);
      at += n;
    }
    if (part == 0) {
      set.raw_sums = std::move(file);
    } else if (part == 1) {
      set.index = std::move(file);
    } else {
      set.volumes.push_back(std::move(file));
    }
  }
  return set;
}

std::string EncodeTransferSet(const TransferSet& set) {
  std::string out(1, static_cast<char>(set.sums));
  const auto put = [&out](const std::optional<std::string>& file) {
    const std::size_t length = file ? std::min<std::size_t>(file->size(), kMissing - 1) : kMissing;
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    if (file) out += file->substr(0, length);
  };
  if (set.sums_kind() == SumsKind::kRaw) put(set.raw_sums);
  put(set.index);
  for (const auto& volume : set.volumes) put(volume);
  return out;
}

namespace {

const std::string kVerdict = "message: Wynik sprawdzenia: ";

// A restore refused for what stands in the program folder at a name of the set, which a
// check leaves to the restore: a folder, say, where a file of the set goes.
bool RefusedForProgramFolder(const std::string& root, const std::string& program,
                             const std::vector<std::string>& boxes) {
  const std::string lead =
      "message: " + restore_msg::Text(restore_msg::kOpenError) + InScene({program}, root)[0];
  if (boxes.empty() || boxes.back().rfind(lead, 0) != 0) return false;
  std::string name = boxes.back().substr(lead.size());
  // Without the cause in brackets after the path.
  if (const auto cause = name.rfind(" ("); cause != std::string::npos && name.back() == ')') {
    name.resize(cause);
  }
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         fs::is_directory(program + name);
}

// Checks `set` and holds the check to its own promises; fills in whether it passed the
// set, and the boxes it showed.
std::string CheckAlone(Source source, const TransferSet& set, bool& passed,
                       std::vector<std::string>& boxes) {
  Scene scene(source);
  scene.Lay(set);
  const Tree before = Listing(scene.root());
  test::FakeUi ui;
  test::FaultyFileSystem files;
  test::PathLog log(files);
  bool done = false;
  try {
    done = scene.Check(ui, log);
  } catch (const std::exception& error) {
    return std::string("unexpected exception from the check: ") + error.what();
  }
  scene.TakeOut();
  if (files.OpenFiles() != 0) return "the check left a file open: " + files.OpenPaths().front();
  if (files.Calls(test::Op::kCreate) != 0) return "the check created a file";
  const Tree after = Listing(scene.root());
  if (after != before) return "the check changed something:" + Differences(before, after);
  boxes = InScene(ui.Boxes(), scene.root());
  if (ShowsControl(boxes)) return "the check showed a control character";
  if (const auto outside = log.Outside(scene.Reach()); !outside.empty()) {
    return "the check looked outside its folders: " + outside.front();
  }
  if (boxes.empty() || boxes.back().rfind(kVerdict, 0) != 0)
    return "the check ended without a verdict";
  passed = boxes.back() != "message: " + std::string(restore_msg::kCheckFailed);
  if (done && boxes.back() != "message: " + std::string(restore_msg::kCheckPassed) &&
      boxes.back() != "message: " + std::string(restore_msg::kCheckPassedUnchecked)) {
    return "the check succeeded with the verdict " + boxes.back();
  }
  return "";
}

}  // namespace

Checked RestoreChecked(Source source, const TransferSet& set) {
  Scene scene(source);
  scene.Lay(set);
  const Tree program_before = Listing(scene.program());
  const Tree all_before = Listing(scene.root());

  test::FakeUi ui;
  test::FaultyFileSystem files;
  test::PathLog log(files);
  bool restored = false;
  try {
    restored = scene.Restore(ui, log);
  } catch (const std::exception& error) {
    return {std::string("unexpected exception: ") + error.what()};
  }
  scene.TakeOut();
  if (files.OpenFiles() != 0) return {"a file was left open: " + files.OpenPaths().front()};

  const std::string success = "message: " + restore_msg::Text(restore_msg::kSuccess);
  const bool said_success = std::find(ui.calls.begin(), ui.calls.end(), success) != ui.calls.end();
  if (said_success != restored) return {"the success message does not match the result"};
  const std::vector<std::string> boxes = InScene(ui.Boxes(), scene.root());
  if (ShowsControl(boxes)) return {"the restore showed a control character"};
  if (const auto outside = log.Outside(scene.Reach()); !outside.empty()) {
    return {"the restore looked outside its folders: " + outside.front()};
  }

  // Outside the program folder nothing may change.
  const Tree outside_after = OutsideProgram(Listing(scene.root()));
  if (outside_after != OutsideProgram(all_before)) {
    return {"something outside the program folder changed:" +
            Differences(OutsideProgram(all_before), outside_after)};
  }

  const Tree program_after = Listing(scene.program());
  Checked checked{"", restored};
  if (restored) {
    checked.broken = CheckRestored(source, set, program_before, program_after);
  } else if (program_after != program_before) {
    checked.broken = "a refused restore changed the program folder:" +
                     Differences(program_before, program_after);
  }
  if (!checked.broken.empty()) return checked;

  std::vector<std::string> check_boxes;
  checked.broken = CheckAlone(source, set, checked.check_passed_set, check_boxes);
  if (!checked.broken.empty()) return checked;
  if (restored && !checked.check_passed_set) {
    checked.broken = "the check refused a set the restore took: " +
                     (check_boxes.size() >= 2 ? check_boxes.end()[-2] : check_boxes.back());
  } else if (!restored && checked.check_passed_set &&
             !RefusedForProgramFolder(scene.root(), scene.program(), boxes)) {
    checked.broken = "the check passed a set the restore refused: " +
                     (boxes.empty() ? std::string("(nothing said)") : boxes.back());
  } else if (!restored && !checked.check_passed_set && check_boxes.size() >= 2) {
    // The reason the check gives is one the restore gave too.
    const std::string& reason = check_boxes.end()[-2];
    if (reason.rfind("message: ", 0) == 0 &&
        std::find(boxes.begin(), boxes.end(), reason) == boxes.end()) {
      checked.broken = "the check refused with other words than the restore: " + reason;
    }
  }
  return checked;
}

}  // namespace mero::fuzz
