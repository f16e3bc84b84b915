/*
 * Checks how rclone is called and how its answers are understood, without starting a process. A
 * fake program runner records each argument list and plays back prepared ends and outputs in call
 * order, so a test must list its answers in the order in which the tested code asks for them. The
 * first tests cover plain text functions for targets, error messages and JSON listings. The later
 * ones go through the Rclone class up to remote sets, where listed sizes and sums files decide
 * which folders are complete and which ones retention drops.
 */
#include "common/run/rclone.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_sums.h"
#include "common/run/remote_sets.h"

namespace mero {
namespace {

// Records every command and answers each with the next scripted end and output.
class ScriptedPrograms : public ChildPrograms {
 public:
  struct Answer {
    ChildEnd end;
    std::string output;
  };
  std::vector<Answer> answers;
  std::vector<std::vector<std::string>> commands;

  ChildEnd Run(const ChildCommand& command) override {
    commands.push_back(command.argv);
    // The command is already recorded here, so the first call takes answer 0. A call past the end
    // of the script gets a default end and no output, but still shows in commands, where a test
    // can count it.
    if (commands.size() > answers.size()) return {};
    const Answer& answer = answers[commands.size() - 1];
    // The whole output arrives in one piece before the end is returned; an empty output makes no
    // callback at all.
    if (command.on_output && !answer.output.empty()) {
      command.on_output(answer.output.data(), answer.output.size());
    }
    return answer.end;
  }
};

ChildEnd Exited(int code, std::string errors = "") {
  ChildEnd end;
  end.exit_code = code;
  end.errors = std::move(errors);
  return end;
}

// A target is taken only with the rclone: prefix, a usable name and a colon after it. The prefix
// is cut off and the rest is returned unchanged, even if the path is empty.
TEST(RemoteOf, TakesTheRemoteAndPathAndRefusesWhatNamesNone) {
  const struct {
    const char* name;
    const char* target;
    const char* remote;  // nullptr: refused
  } rows[] = {
      {"a path below a remote", "rclone:serwer:kopie/biuro", "serwer:kopie/biuro"},
      {"a remote's root", "rclone:serwer:", "serwer:"},
      {"a crypt remote", "rclone:szyfr:", "szyfr:"},
      {"no remote name", "rclone::kopie", nullptr},
      {"no colon after the name", "rclone:serwer", nullptr},
      {"a name rclone would take for an option", "rclone:--config=/tmp/x:kopie", nullptr},
      {"a local path before the colon", "rclone:/tmp/x:kopie", nullptr},
      {"no prefix", "serwer:kopie", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string error;
    const auto remote = RemoteOf(row.target, error);
    if (row.remote == nullptr) {
      EXPECT_FALSE(remote);
      EXPECT_EQ(error, std::string("Niepoprawne miejsce zdalne: ") + row.target +
                           " (podaj rclone:NAZWA:ścieżka, np. rclone:serwer:kopie)");
    } else {
      ASSERT_TRUE(remote) << error;
      EXPECT_EQ(*remote, row.remote);
    }
  }
  // A slash is added only where the remote ends in neither a colon nor a slash. On an SFTP remote
  // serwer:/a would start at the server's root, while serwer:a starts at the login folder.
  EXPECT_EQ(RemoteChild("serwer:", "a"), "serwer:a");
  EXPECT_EQ(RemoteChild("serwer:kopie", "a"), "serwer:kopie/a");
  EXPECT_EQ(RemoteChild("serwer:kopie/", "a"), "serwer:kopie/a");
}

// rclone's own words, as Debian's 1.60 writes them, told apart.
TEST(ClassifyRcloneErrors, TellsWhatTheUserCanActOn) {
  // Exit code 1 alone leads to five different problems here, so the text has to decide. It also
  // carries paths, addresses and ports, whose digits, such as 50712, must not be taken for a
  // status code.
  const struct {
    const char* name;
    int code;
    const char* said;
    RemoteProblem problem;
  } rows[] = {
      {"done", 0, "", RemoteProblem::kNone},
      {"a wrong password", 1,
       "Failed to create file system for \"off:a\": NewFs: couldn't connect SSH: ssh: handshake "
       "failed: ssh: unable to authenticate, attempted methods [none password], no supported "
       "methods remain",
       RemoteProblem::kLogin},
      {"a crypt remote's wrong password", 1,
       "ERROR : x: Failed to copy: failed to authenticate decrypted block - bad password?",
       RemoteProblem::kLogin},
      {"a refused connection", 1,
       "Failed to create file system for \"off:a\": NewFs: couldn't connect SSH: dial tcp "
       "127.0.0.1:39097: connect: connection refused",
       RemoteProblem::kUnreachable},
      {"a lost connection", 1, "Failed to copyto: Update ReadFrom failed: connection lost",
       RemoteProblem::kDropped},
      {"a full remote", 1,
       "Failed to copyto: Update Close failed: sftp: \"write /srv/a/mid: no space left on "
       "device\" (SSH_FX_FAILURE)",
       RemoteProblem::kFull},
      {"an unknown remote", 1,
       "Failed to create file system for \"nope:a\": didn't find section in config file",
       RemoteProblem::kUnknownRemote},
      {"a folder that is not there", 3, "error listing: directory not found",
       RemoteProblem::kNotFound},
      {"a port number is no code", 1, "dial tcp 127.0.0.1:50712: i/o timeout",
       RemoteProblem::kUnreachable},
      {"anything else", 2, "something unheard of", RemoteProblem::kOther},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ClassifyRcloneErrors(row.code, row.said), row.problem);
  }
}

TEST(LastErrorLine, IsTheLastLineWithoutItsTimeStamp) {
  // The final newline does not make an empty last line. The second line is taken, and its 20
  // characters of date, time and space are cut.
  EXPECT_EQ(LastErrorLine("2027/01/03 06:49:48 ERROR : a\n2027/01/03 06:49:48 Failed: b\n"),
            "Failed: b");
  EXPECT_EQ(LastErrorLine("plain\r\n"), "plain");
  EXPECT_EQ(LastErrorLine(""), "");
}

TEST(ParseListing, ReadsRclonesListingAndRefusesAnythingElse) {
  // The fields that are not kept hold null, a nested array, an object and a number with an
  // exponent; the parser has to step over all of them to find the next entry. The escapes in the
  // third path must come out as UTF-8 letters and plain quotes.
  const auto entries = ParseListing(
      "[\n"
      "{\"Path\":\"2026-12-16_1530\",\"Name\":\"2026-12-16_1530\",\"Size\":-1,"
      "\"MimeType\":\"inode/directory\",\"ModTime\":\"2027-01-03T06:44:38Z\",\"IsDir\":true},\n"
      "{\"Path\":\"2026-12-16_1530/Merolinta#.001\",\"Size\":1764,\"IsDir\":false,"
      "\"Hashes\":{\"md5\":\"b75c\"},\"Tier\":null,\"Metadata\":[1,2.5e3,{\"a\":\"b\"}]},\n"
      "{\"Path\":\"\\u0141\\u00f3d\\u017a \\\"x\\\"\",\"Size\":3,\"IsDir\":false}\n"
      "]\n");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].path, "2026-12-16_1530");
  EXPECT_TRUE((*entries)[0].dir);
  EXPECT_EQ((*entries)[1].path, "2026-12-16_1530/Merolinta#.001");
  EXPECT_EQ((*entries)[1].size, 1764);
  EXPECT_FALSE((*entries)[1].dir);
  EXPECT_EQ((*entries)[2].path, "Łódź \"x\"");
  EXPECT_TRUE(ParseListing("[]")->empty());
  // A listing cut off halfway must not pass for a shorter one, or sets would seem to be gone from
  // the remote. Values of the wrong type and text after the closing bracket are refused too.
  for (const char* broken : {"", "[", "[{\"Path\":\"a\"}", "{\"Path\":\"a\"}", "[{\"Path\":1}]",
                             "[{\"Size\":\"12\"}]", "[] trailing"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(ParseListing(broken));
  }
}

// Every name a user gives goes as an argument of its own after "--": none is taken for
// an option, and none is split.
TEST(Rclone, HandsEveryPathOverAsOneArgumentAfterTheOptions) {
  ScriptedPrograms programs;
  // Answers match the calls below by position: the second must be valid JSON for List, the third
  // is what Read passes on.
  programs.answers = {{Exited(0), ""}, {Exited(0), "[]"}, {Exited(0), "bytes"},
                      {Exited(0), ""}, {Exited(0), ""},   {Exited(0), ""}};
  Rclone rclone(programs, "/opt/rclone dir/rclone");
  EXPECT_TRUE(rclone.Upload("/srv/kopia -x/Merolinta#.001", "s:k;rm -rf/$(x)/Merolinta#.001").ok());
  std::vector<RemoteEntry> entries;
  EXPECT_TRUE(rclone.List("s:--delete", entries).ok());
  std::string read;
  EXPECT_TRUE(
      rclone.Read("s:a b/c", [&](const char* d, std::size_t n) { read.append(d, n); }).ok());
  EXPECT_EQ(read, "bytes");
  EXPECT_TRUE(rclone.Remove("s:a").ok());
  EXPECT_TRUE(rclone.Download("s:a", "/tmp/-b").ok());
  // A relative folder whose name holds a colon is no remote's.
  EXPECT_TRUE(rclone.UploadFiles("kopie:2026/", {"Merolinta#.001", "Merolinta.001"}, "s:a").ok());
  // Whole argument lists are compared, so their order counts too. Depth 2 takes in the set folders
  // and the files in them. The names for UploadFiles stand before "--" as values of --include,
  // where the leading slash ties each to the top of the source folder. The source gets ./ in
  // front, since rclone would read kopie:2026/ as a path on a remote called kopie.
  const std::vector<std::vector<std::string>> expected = {
      {"/opt/rclone dir/rclone", "-q", "copyto", "--ignore-checksum", "--",
       "/srv/kopia -x/Merolinta#.001", "s:k;rm -rf/$(x)/Merolinta#.001"},
      {"/opt/rclone dir/rclone", "-q", "lsjson", "-R", "--max-depth", "2", "--", "s:--delete"},
      {"/opt/rclone dir/rclone", "-q", "cat", "--", "s:a b/c"},
      {"/opt/rclone dir/rclone", "-q", "purge", "--", "s:a"},
      {"/opt/rclone dir/rclone", "-q", "copy", "--", "s:a", "/tmp/-b"},
      {"/opt/rclone dir/rclone", "-q", "copy", "--ignore-checksum", "--transfers", "1", "--include",
       "/Merolinta#.001", "--include", "/Merolinta.001", "--", "./kopie:2026/", "s:a"},
  };
  EXPECT_EQ(programs.commands, expected);
}

TEST(Rclone, ToldWhatWentWrong) {
  ScriptedPrograms programs;
  ChildEnd missing;
  missing.missing = true;
  ChildEnd stopped = Exited(-1);
  stopped.stopped = true;
  // Failures arrive in different ways: by a flag of the end, by an exit code with text, or, in the
  // fourth answer, by output that does not parse although rclone ended with 0.
  programs.answers = {
      {missing, ""},
      {stopped, ""},
      {Exited(3, "2027/01/03 06:45:28 ERROR : : error listing: directory not found\n"), ""},
      {Exited(0), "not json"},
      {Exited(1, "2027/01/03 06:45:08 Failed to copyto: Update ReadFrom failed: connection lost\n"),
       ""},
  };
  Rclone rclone(programs, "rclone");
  std::vector<RemoteEntry> entries;
  const RemoteCall absent = rclone.List("s:a", entries);
  EXPECT_EQ(absent.problem, RemoteProblem::kNoRclone);
  EXPECT_EQ(RemoteProblemText(absent, "rclone"),
            "nie znaleziono programu rclone (rclone); zainstaluj rclone albo podaj jego ścieżkę "
            "w kluczu Rclone sekcji [Config] pliku ustawień");
  EXPECT_EQ(rclone.List("s:a", entries).problem, RemoteProblem::kStopped);
  // A folder that is not there yet holds no set.
  EXPECT_TRUE(rclone.List("s:a", entries).ok());
  // List turns exit code 3 into success with no entries, although ClassifyRcloneErrors calls it
  // kNotFound; otherwise the first backup into a new folder would fail here.
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(rclone.List("s:a", entries).problem, RemoteProblem::kOther);
  const RemoteCall dropped = rclone.Upload("/a", "s:a");
  EXPECT_EQ(dropped.problem, RemoteProblem::kDropped);
  EXPECT_EQ(RemoteProblemText(dropped, "rclone"),
            "połączenie z serwerem zostało przerwane (rclone: Failed to copyto: Update ReadFrom "
            "failed: connection lost)");
}

// A folder of a remote counts as a set only with its sums file beside an index and a
// volume of the lengths the sums record.
TEST(RemoteSets, ASetIsCompleteOnlyWithItsSumsFileMatchingWhatLiesBesideIt) {
  SetSums sums;
  sums.medium = 1;
  sums.index = {56, {}};
  sums.volume = {1000, {}};
  sums.files = {{600, {}}, {400, {}}};
  const std::string bytes = EncodeSums(sums);
  const auto size = static_cast<std::int64_t>(bytes.size());
  // After the name come the listed sizes of the index, the volume and the sums file, nullopt where
  // there is none. In the row cut by 9 bytes the listed size and the bytes agree, so the refusal
  // must come from the broken contents. In the last row the contents are whole, but the listing
  // says one byte more.
  const struct {
    const char* name;
    RemoteFolder folder;
    std::string sums_bytes;
    bool complete;
  } rows[] = {
      {"whole", {"2026-12-16_1530", 56, 1000, size}, bytes, true},
      {"no sums file", {"2026-12-16_1530", 56, 1000, std::nullopt}, "", false},
      {"a sums file cut short",
       {"2026-12-16_1530", 56, 1000, size - 9},
       bytes.substr(0, bytes.size() - 9),
       false},
      {"a volume cut short", {"2026-12-16_1530", 56, 999, size}, bytes, false},
      {"no index", {"2026-12-16_1530", std::nullopt, 1000, size}, bytes, false},
      {"sums read other than listed", {"2026-12-16_1530", 56, 1000, size + 1}, bytes, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CompleteSet(row.folder, row.sums_bytes).has_value(), row.complete);
  }
}

// The sums files of all sets are read in one call, taken apart by their listed lengths;
// where that does not add up (another order, a file cut short), one by one.
TEST(RemoteSets, ReadsEverySetsSumsInOneCallOrOneByOne) {
  // Sets differ in their volume length, so one that is given the other's sums fails against its
  // listed volume, 100 against 200.
  const auto sums_of = [](std::int64_t volume) {
    SetSums sums;
    sums.medium = 1;
    sums.index = {28, {}};
    sums.volume = {volume, {}};
    sums.files = {{volume, {}}};
    return EncodeSums(sums);
  };
  const std::string a = sums_of(100);
  const std::string b = sums_of(200);
  // Only files are listed, without entries for their folders, so the sets have to be found from
  // the paths of the files.
  const auto listing = [&](std::size_t b_size) {
    std::string json = "[";
    for (const auto& [name, volume, size] :
         {std::tuple{std::string("2026-12-15_0800"), 100, a.size()},
          std::tuple{std::string("2026-12-16_0800"), 200, b_size}}) {
      json += "{\"Path\":\"" + name + "/Merolinta#.001\",\"Size\":28,\"IsDir\":false},";
      json += "{\"Path\":\"" + name + "/Merolinta.001\",\"Size\":" + std::to_string(volume) +
              ",\"IsDir\":false},";
      json += "{\"Path\":\"" + name + "/Merolinta-sumy.001\",\"Size\":" + std::to_string(size) +
              ",\"IsDir\":false},";
    }
    json.back() = ']';
    return json;
  };
  // The first answer is the listing, the second the joint read, expected in listed order as a + b.
  // When it comes as b + a, the pieces do not fit their sets and two single reads follow, which
  // makes 1 + 1 + 2 = 4 calls. In the last row the listing and the data both lack 5 bytes of b, so
  // the lengths add up, yet b fails in the joint read and again alone, and only a is complete.
  const struct {
    const char* name;
    std::vector<ScriptedPrograms::Answer> answers;
    std::size_t calls;
    bool b_complete;
  } rows[] = {
      {"in one", {{Exited(0), listing(b.size())}, {Exited(0), a + b}}, 2, true},
      {"another order",
       // One by one, the newest first.
       {{Exited(0), listing(b.size())}, {Exited(0), b + a}, {Exited(0), b}, {Exited(0), a}},
       4,
       true},
      {"one cut short",
       {{Exited(0), listing(b.size() - 5)},
        {Exited(0), a + b.substr(5)},
        {Exited(0), b.substr(5)},
        {Exited(0), a}},
       4,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedPrograms programs;
    programs.answers = row.answers;
    Rclone rclone(programs, "rclone");
    std::vector<RemoteSet> sets;
    ASSERT_TRUE(ReadRemoteSets(rclone, "s:k", sets).ok());
    EXPECT_EQ(programs.commands.size(), row.calls);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "2026-12-16_0800");
    EXPECT_EQ(sets[0].complete, row.b_complete);
    EXPECT_EQ(sets[0].complete ? sets[0].sums.volume.length : 0, row.b_complete ? 200 : 0);
    EXPECT_TRUE(sets[1].complete);
    EXPECT_EQ(sets[1].sums.volume.length, 100);
  }
}

TEST(RemoteSets, FoldersNamedAsSetsNewestFirstWithTheSizesOfTheirFiles) {
  // The suffix counts as a number: _10 is newer than _9, though text order says otherwise. A
  // folder is left out when its name is not a stamp from its first character on, even if it holds
  // a file named like a volume.
  const std::vector<RemoteEntry> entries = {
      {"2026-12-16_1530_9", -1, true},
      {"2026-12-16_1530_10", -1, true},
      {"2026-12-16_1530_10/Merolinta#.001", 56, false},
      {"2026-12-16_1530_10/Merolinta.001", 1000, false},
      {"2026-12-16_1530_10/Merolinta-sumy.001", 900, false},
      {"2026-12-15_0800", -1, true},
      {"zdjecia", -1, true},
      {"zdjecia/Merolinta.001", 5, false},
      {".nowa-2026-12-17_0800", -1, true},
  };
  const auto folders = SetFolders(entries);
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0].name, "2026-12-16_1530_10");
  EXPECT_EQ(folders[0].index, 56);
  EXPECT_EQ(folders[0].volume, 1000);
  EXPECT_EQ(folders[0].sums, 900);
  EXPECT_EQ(folders[1].name, "2026-12-16_1530_9");
  EXPECT_FALSE(folders[1].sums);
  EXPECT_EQ(folders[2].name, "2026-12-15_0800");
}

TEST(RemoteSets, RetentionDropsWhatThePolicyKeepsNoMoreOfThisProgramFolderOnly) {
  SetInfo ours;
  ours.source_resolved = "/srv/merolinta/";
  ours.machine = "biuro";
  SetInfo other = ours;
  other.machine = "magazyn";
  const auto set = [](const char* name, bool complete, std::optional<SetInfo> info) {
    RemoteSet s{name, complete};
    // Taking the moment from the name keeps the table's order equal to the order in time. The name
    // must be a valid stamp, because the parsed result is used unchecked.
    if (info) info->made = *ParseGenerationStamp(name);
    s.sums.info = info;
    return s;
  };
  // Newest first; the one without what it is counts as ours, made when its name says.
  const std::vector<RemoteSet> sets = {
      set("2026-12-20_0800", true, ours),         set("2026-12-19_0800", true, other),
      set("2026-12-18_0800", false, ours),        set("2026-12-17_0800", true, ours),
      set("2026-12-16_0800", true, std::nullopt), set("2026-12-15_0800", true, ours),
      set("2026-12-15_0700", true, ours),
  };
  // Five complete sets count as ours: those of the 20th, 17th and 16th and both of the 15th. The
  // other machine's set of the 19th and the incomplete one of the 18th are neither dropped nor
  // counted, so "one older" keeps the 20th and the 17th. Five days find only four that hold a set,
  // and just the earlier one of the 15th goes.
  const struct {
    const char* name;
    std::optional<RetentionPolicy> keep;
    std::vector<std::string> dropped;  // oldest first
  } rows[] = {
      {"no policy: the newest only",
       std::nullopt,
       {"2026-12-15_0700", "2026-12-15_0800", "2026-12-16_0800", "2026-12-17_0800"}},
      {"one older", OlderSetsPolicy(1), {"2026-12-15_0700", "2026-12-15_0800", "2026-12-16_0800"}},
      {"three older", OlderSetsPolicy(3), {"2026-12-15_0700"}},
      {"one a day for three days",
       RetentionPolicy{.daily = 3},
       {"2026-12-15_0700", "2026-12-15_0800"}},
      {"one a day for five days", RetentionPolicy{.daily = 5}, {"2026-12-15_0700"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RemoteSetsBeyondKept(sets, ours, row.keep), row.dropped);
  }
}

}  // namespace
}  // namespace mero
