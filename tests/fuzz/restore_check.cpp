#include "tests/fuzz/restore_check.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <set>

#include "common/format/archive_format.h"
#include "common/messages.h"
#include "common/platform/io_error.h"
#include "restore/core/restore_run.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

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
    if (record.size < 0) return "a negative size was accepted";
    if (!names.insert(Folded(record.name)).second) return "a repeated name was accepted";
    total += record.size;
  }
  const std::string data = JoinedData(source, set, total);
  if (static_cast<std::int64_t>(data.size()) < total) return "data shorter than the index";
  Tree expected = before;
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
    expected[stored] = contents;
  }
  if (after == expected) return "";
  return "the program folder does not hold what the archive lists:" + Differences(expected, after);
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
    fs::create_directories(program_ + "Archiwum");
    test::WriteFile(root_.path() + "obok.txt", "poza folderem programu");
  }

  void Lay(const TransferSet& set) {
    if (source_ == Source::kFolder) {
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
      if (i < set.volumes.size() && set.volumes[i]) {
        test::WriteFile(dir + VolumeName(static_cast<int>(i) + 1), *set.volumes[i]);
      }
    }
  }

  // True when the restore reported success; false after a reported refusal.
  bool Restore(test::FakeUi& ui, FileSystem& files) {
    Env env{files, drives_};
    RestoreRequest request{program_, {}, true};
    if (source_ == Source::kFolder) {
      request.source.folder = folder_;
    } else {
      ui.on_prompt = drives_.InsertInTurn(order_);
    }
    try {
      return RunRestore(request, env, ui).done;
    } catch (const IoError&) {
      return false;
    }
  }

  // Takes the medium out, so every medium is back where Lay left it.
  void TakeOut() {
    if (source_ == Source::kDiskettes) drives_.Insert(0);
  }

  const std::string& program() const { return program_; }
  std::string root() const { return root_.path(); }

 private:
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
  std::size_t at = 0;
  for (std::size_t part = 0; at < size && part <= kMaxVolumes; ++part) {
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
      set.index = std::move(file);
    } else {
      set.volumes.push_back(std::move(file));
    }
  }
  return set;
}

std::string EncodeTransferSet(const TransferSet& set) {
  std::string out;
  const auto put = [&out](const std::optional<std::string>& file) {
    const std::size_t length = file ? std::min<std::size_t>(file->size(), kMissing - 1) : kMissing;
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    if (file) out += file->substr(0, length);
  };
  put(set.index);
  for (const auto& volume : set.volumes) put(volume);
  return out;
}

Checked RestoreChecked(Source source, const TransferSet& set) {
  Scene scene(source);
  scene.Lay(set);
  const Tree program_before = Listing(scene.program());
  const Tree all_before = Listing(scene.root());

  test::FakeUi ui;
  test::FaultyFileSystem files;
  bool restored = false;
  try {
    restored = scene.Restore(ui, files);
  } catch (const std::exception& error) {
    return {std::string("unexpected exception: ") + error.what()};
  }
  scene.TakeOut();
  if (files.OpenFiles() != 0) return {"a file was left open: " + files.OpenPaths().front()};

  const std::string success = "message: " + restore_msg::Text(restore_msg::kSuccess);
  const bool said_success = std::find(ui.calls.begin(), ui.calls.end(), success) != ui.calls.end();
  if (said_success != restored) return {"the success message does not match the result"};

  // Outside the program folder nothing may change.
  const Tree outside_after = OutsideProgram(Listing(scene.root()));
  if (outside_after != OutsideProgram(all_before)) {
    return {"something outside the program folder changed:" +
            Differences(OutsideProgram(all_before), outside_after)};
  }

  const Tree program_after = Listing(scene.program());
  if (restored) return {CheckRestored(source, set, program_before, program_after), true};
  Tree left = program_after;
  if (left != program_before) {
    return {"a refused restore changed the program folder:" + Differences(program_before, left)};
  }
  return {};
}

}  // namespace mero::fuzz
