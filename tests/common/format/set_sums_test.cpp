/*
 * Pins down the sums file, a text that lists checksums for one medium of a set and ends with a
 * checksum of itself, along with the 128-bit hash and the time texts it is built from. Sample
 * SetSums go through EncodeSums, and the bytes are held against text spelled out here, against
 * SumsLength and against what DecodeSums reads back. The refusal tests then cut, alter or rebuild
 * such bytes, so a change of the format shows up in several tests at once.
 */
#include "common/format/set_sums.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "common/format/checksum.h"
#include "common/platform/machine.h"

namespace mero {
namespace {

TEST(Checksum, IsXxh3Of128BitsWhateverTheCuts) {
  EXPECT_EQ(ChecksumOf("").Hex(), "99aa06d3014798d86001c324468d497f");
  std::string bytes;
  // 251 is a prime, so the pattern does not line up with the hash's blocks, and bytes taken in the
  // wrong order would change the result.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7 % 251);
  // XXH3 changes its method after 240 bytes, hence the cuts at 240 and 241. Cuts 0 and 5000 leave
  // one of the two pieces empty.
  for (const std::size_t cut : {0u, 1u, 240u, 241u, 4999u, 5000u}) {
    SCOPED_TRACE(cut);
    Hasher hasher;
    hasher.Add(bytes.data(), cut);
    hasher.Add(bytes.data() + cut, bytes.size() - cut);
    EXPECT_EQ(hasher.Result(), ChecksumOf(bytes));
  }
}

TEST(Checksum, ReadsBackOnlyItsOwnHex) {
  const Checksum sum = ChecksumOf("Merolinta");
  // An empty optional never equals a value, so this also proves that the text was accepted.
  EXPECT_EQ(Checksum::FromHex(sum.Hex()), sum);
  // One digit short, one too many, upper case, a letter past f, and nothing at all: only 32
  // lower-case digits will do.
  for (const std::string& bad : {sum.Hex().substr(1), sum.Hex() + "0", std::string(32, 'A'),
                                 std::string(31, '0') + "g", std::string()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Checksum::FromHex(bad));
  }
}

TEST(Checksum, EachSetGetsAnIdentityOfItsOwn) {
  const auto fresh = [] {
    Machine& machine = Machine::Default();
    return NewSetIdentity({machine.Unique(), machine.Unique(), machine.Unique(), machine.Unique()});
  };
  EXPECT_NE(fresh(), fresh());
}

SetSums FirstMedium() {
  SetSums sums;
  sums.set = ChecksumOf("set");
  sums.medium = 1;
  sums.index = {56, ChecksumOf("index")};
  sums.volume = {3000, ChecksumOf("volume")};
  // The lengths add up to the volume's, 1000 + 0 + 2000 = 3000, and the empty file in the middle
  // covers a length of zero.
  sums.files = {{1000, ChecksumOf("a")}, {0, ChecksumOf("")}, {2000, ChecksumOf("b")}};
  return sums;
}

// Texts as a program folder may have them: a line end, a tab, the escape sign, Polish.
SetSums FirstMediumWithInfo() {
  SetSums sums = FirstMedium();
  sums.info = SetInfo{.made = 1797431405,
                      .utc_offset_minutes = -150,
                      .source = "../Łódź\n100%\nx\tmade 2026\n",
                      .source_resolved = "/srv/Łódź/",
                      .machine = "",
                      .program = "Zabezpiecz",
                      .version = "4.0",
                      .files = 3,
                      .bytes = 3000};
  return sums;
}

TEST(SetSums, WritesFixedWidthLinesEndedByTheirOwnChecksum) {
  SetSums later;
  later.set = ChecksumOf("set");
  later.medium = 12;
  later.volume = {1457664, ChecksumOf("volume")};
  // A medium after the first has neither an index line nor file lines. The end line's checksum
  // covers all the text before that line, the last line end included.
  const std::string body =
      "MEROLINTA-SUMY 1\n"
      "set " +
      ChecksumOf("set").Hex() +
      "\n"
      "medium 012\n"
      "volume 0001457664 " +
      ChecksumOf("volume").Hex() + "\n";
  EXPECT_EQ(EncodeSums(later), body + "end " + ChecksumOf(body).Hex() + "\n");
  // The length is known from the medium's number and the count of files, since numbers and
  // checksums have fixed widths. The info must be passed as well, because its texts vary in
  // length.
  EXPECT_EQ(EncodeSums(later).size(), SumsLength(12, 0));
  EXPECT_EQ(EncodeSums(FirstMedium()).size(), SumsLength(1, 3));
  EXPECT_EQ(EncodeSums(FirstMediumWithInfo()).size(), SumsLength(1, 3, FirstMediumWithInfo().info));
}

TEST(SetSums, SaysWhatTheSetIsOnLinesOfItsOwn) {
  const std::string bytes = EncodeSums(FirstMediumWithInfo());
  EXPECT_EQ(bytes.substr(0, 17), "MEROLINTA-SUMY 2\n");
  // Line ends on both sides make each match a whole line. 1797431405 is 14:30:05 UTC, and 150
  // minutes less gives 12:00:05. A line end inside the source must become %0A, or the rest of the
  // text would start a line of its own.
  for (const char* line :
       {"\nmade 2026-12-16T14:30:05Z\n", "\nlocal 2026-12-16T12:00:05-02:30\n",
        "\nsource ../Łódź%0A100%25%0Ax%09made 2026%0A\n", "\nresolved /srv/Łódź/\n", "\nmachine \n",
        "\nset-files 00003\n", "\nset-bytes 0000003000\n"}) {
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  }
}

TEST(SetSums, ReadsBackWhatItWrote) {
  SetSums later;
  later.set = ChecksumOf("other set");
  later.medium = 255;
  later.volume = {0, ChecksumOf("")};
  // Number 0 lies below the first medium, yet it keeps the index, the files and the info, and must
  // come back as 1 and 255 do.
  SetSums staging = FirstMediumWithInfo();
  staging.medium = 0;
  for (const SetSums& sums : {FirstMedium(), later, staging, FirstMediumWithInfo()}) {
    SCOPED_TRACE(sums.medium);
    EXPECT_EQ(DecodeSums(EncodeSums(sums)), sums);
  }
}

// A sums file that lost or changed any byte is never taken for a good one.
void RefusesEveryCutAndEveryChangedByteOf(const std::string& bytes) {
  // The last cut takes off just the final line end: even with its checksum complete, the text is
  // refused.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(DecodeSums(bytes.substr(0, length))) << "cut to " << length;
  }
  EXPECT_FALSE(DecodeSums(bytes + "\n")) << "a byte after the end";
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    // Flipping the lowest bit turns '0' into '1', so many of the changed texts still have the
    // right shape and only the checksum gives them away.
    changed[at] ^= 0x01;
    EXPECT_FALSE(DecodeSums(changed)) << "byte " << at << " changed";
  }
}

TEST(SetSums, RefusesEveryCutAndEveryChangedByte) {
  RefusesEveryCutAndEveryChangedByteOf(EncodeSums(FirstMedium()));
  RefusesEveryCutAndEveryChangedByteOf(EncodeSums(FirstMediumWithInfo()));
}

TEST(SetSums, RefusesAnotherVersionAndFieldsOutOfRange) {
  // Gives a hand-made body a matching end line, so that a refusal comes from the fields and not
  // from the checksum.
  const auto resealed = [](std::string body) {
    return body + "end " + ChecksumOf(body).Hex() + "\n";
  };
  const std::string set = "set " + ChecksumOf("set").Hex() + "\n";
  const std::string volume = "volume 0000000010 " + ChecksumOf("v").Hex() + "\n";
  struct Row {
    const char* label;
    std::string bytes;
  };
  const Row rows[] = {
      {"a later version", resealed("MEROLINTA-SUMY 3\n" + set + "medium 002\n" + volume)},
      {"the second version without what the set is",
       resealed("MEROLINTA-SUMY 2\n" + set + "medium 002\n" + volume)},
      {"a medium past 255", resealed("MEROLINTA-SUMY 1\n" + set + "medium 256\n" + volume)},
      {"a number with a sign", resealed("MEROLINTA-SUMY 1\n" + set + "medium -02\n" + volume)},
      {"a first medium without its files",
       resealed("MEROLINTA-SUMY 1\n" + set + "medium 001\nindex 0000000028 " +
                ChecksumOf("i").Hex() + "\n" + volume)},
      {"a later medium with an index line",
       resealed("MEROLINTA-SUMY 1\n" + set + "medium 002\nindex 0000000028 " +
                ChecksumOf("i").Hex() + "\n" + volume)},
  };
  // The same body with good values is accepted, which shows that the rows below fail for the
  // reason in their label.
  EXPECT_TRUE(DecodeSums(resealed("MEROLINTA-SUMY 1\n" + set + "medium 002\n" + volume)));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(DecodeSums(row.bytes));
  }
}

// A version it does not know is told apart from a damaged file, which has none.
TEST(SetSums, TellsTheVersionOfAnySumsFile) {
  struct Row {
    std::string bytes;
    std::optional<int> version;
  };
  // Only the first line counts, and it must be ended: 17 is told whatever follows, while a 3
  // without its line end is not.
  const Row rows[] = {
      {EncodeSums(FirstMedium()), 1},
      {EncodeSums(FirstMediumWithInfo()), 2},
      {"MEROLINTA-SUMY 17\nwhatever follows", 17},
      {"MEROLINTA-SUMY 3", std::nullopt},
      {"MEROLINTA-SUMY x\n", std::nullopt},
      {"MEROLINTA-SUMY 1234567\n", std::nullopt},
      {std::string(100, '-'), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes.substr(0, 20));
    EXPECT_EQ(SumsVersion(row.bytes), row.version);
  }
}

TEST(SetInfoTimes, ReadBackOnlyTheirOwnForms) {
  for (const int offset : {0, 60, -150, 14 * 60}) {
    SCOPED_TRACE(offset);
    const std::string local = LocalText(1797431405, offset);
    EXPECT_EQ(ParseLocalText(local), std::make_pair(std::int64_t{1797431405}, offset));
  }
  EXPECT_EQ(UtcText(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(ParseUtcText("2026-12-16T14:30:05Z"), 1797431405);
  EXPECT_EQ(LocalShortText(1797431405, 60), "2026-12-16 15:30");
  // A day the calendar lacks, an hour past 23, a space for the T, no Z, and a sign where a digit
  // belongs.
  for (const char* bad : {"2026-02-30T10:00:00Z", "2026-12-16T24:00:00Z", "2026-12-16 14:30:05Z",
                          "2026-12-16T14:30:05", "+026-12-16T14:30:05Z"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseUtcText(bad));
  }
  EXPECT_FALSE(ParseLocalText("2026-12-16T14:30:05+1:00"));
}

TEST(SetSums, NamesNoNameOfTheArchiveCanTake) {
  EXPECT_EQ(SumsName(1), "Merolinta-sumy.001");
  EXPECT_EQ(SumsName(255), "Merolinta-sumy.255");
  EXPECT_EQ(std::string(kStagingSumsName), "Merolinta-sumy.000");
}

}  // namespace
}  // namespace mero
