/*
 * Writes and reads the text of a sums file: a header with the version, lines of a key and its
 * value in a fixed order, and a last line with the checksum of all the bytes before it. EncodeSums
 * and DecodeSums mirror each other, as do their helpers for pieces and for the set's description,
 * so a change to a line's order, key or width has to be made on both sides. Numbers and checksums
 * have fixed widths, which lets SumsLength tell the size before the sums are known and
 * UnfinishedSums fill that room.
 */
#include "common/format/set_sums.h"

namespace mero {
namespace {

constexpr std::string_view kMagic = "MEROLINTA-SUMY ";
constexpr std::string_view kHeader = "MEROLINTA-SUMY 1\n";
// Sums that also say what the set is.
constexpr std::string_view kHeaderWithInfo = "MEROLINTA-SUMY 2\n";
// Ten digits hold a length up to 9999999999 and five a count up to 99999. Number accepts exactly
// the width it is given, so a change here makes files already written unreadable.
constexpr int kLengthDigits = 10;
constexpr int kCountDigits = 5;
constexpr int kMaxMedium = 255;
// Sums files hold no two dashes in a row and no NUL byte.
constexpr char kFiller = '-';

std::string Padded(std::int64_t number, int width) {
  const std::string text = std::to_string(number);
  const auto wanted = static_cast<std::size_t>(width);
  // A number too long for its field makes a file the reader refuses.
  return text.size() < wanted ? std::string(wanted - text.size(), '0') + text : text;
}

std::string PieceLine(std::string_view key, const Piece& piece) {
  return std::string(key) + " " + Padded(piece.length, kLengthDigits) + " " + piece.sum.Hex() +
         "\n";
}

// A text of the set's description on one line: control characters, DEL and '%' as "%XX",
// so that no folder name can end a line or look like another field.
std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Unsigned, since a plain char may be negative: bytes from 0x80 up, as in UTF-8 letters, would
    // then pass for control characters. They are kept as they are; a line feed becomes "%0A" and
    // '%' becomes "%25".
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Reads the fixed lines of a sums file, front to back.
class Lines {
 public:
  // Keeps a view and no copy: the bytes have to outlive this object and the views Next returns.
  explicit Lines(std::string_view bytes) : rest_(bytes) {}

  // The next line without its key and line end, when it starts with `key` and a space.
  std::optional<std::string_view> Next(std::string_view key) {
    const auto end = rest_.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest_.substr(0, end);
    // The length is checked before line[key.size()] is read. The space keeps the key "set" from
    // taking a "set-files" line, and the value after it may be empty. A line refused here is not
    // consumed.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
      return std::nullopt;
    }
    rest_.remove_prefix(end + 1);
    return line.substr(key.size() + 1);
  }
  std::size_t left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

// Exactly `width` decimal digits.
std::optional<std::int64_t> Number(std::string_view text, int width) {
  if (text.size() != static_cast<std::size_t>(width)) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<Piece> PieceOf(std::optional<std::string_view> text) {
  // 10 digits, a space and 32 hexadecimal digits make 43 characters. A line that Next did not find
  // arrives as an empty optional and is refused here, so callers can pass its result on unchecked.
  if (!text || text->size() != kLengthDigits + 1 + 32 || (*text)[kLengthDigits] != ' ') {
    return std::nullopt;
  }
  const auto length = Number(text->substr(0, kLengthDigits), kLengthDigits);
  const auto sum = Checksum::FromHex(text->substr(kLengthDigits + 1));
  if (!length || !sum) return std::nullopt;
  return Piece{*length, *sum};
}

std::string InfoLines(const SetInfo& info) {
  std::string text;
  text += "made " + UtcText(info.made) + "\n";
  text += "local " + LocalText(info.made, info.utc_offset_minutes) + "\n";
  text += "source " + Escaped(info.source) + "\n";
  text += "resolved " + Escaped(info.source_resolved) + "\n";
  text += "machine " + Escaped(info.machine) + "\n";
  text += "program " + Escaped(info.program) + "\n";
  text += "version " + Escaped(info.version) + "\n";
  text += "set-files " + Padded(info.files, kCountDigits) + "\n";
  text += "set-bytes " + Padded(info.bytes, kLengthDigits) + "\n";
  return text;
}

std::optional<SetInfo> InfoOf(Lines& lines) {
  SetInfo info;
  const auto made = lines.Next("made");
  if (!made) return std::nullopt;
  const auto made_at = ParseUtcText(*made);
  if (!made_at) return std::nullopt;
  info.made = *made_at;
  const auto local = lines.Next("local");
  if (!local) return std::nullopt;
  const auto local_at = ParseLocalText(*local);
  // The two times name one moment.
  if (!local_at || local_at->first != info.made) return std::nullopt;
  info.utc_offset_minutes = local_at->second;
  for (auto [key, field] :
       {std::pair{"source", &info.source}, std::pair{"resolved", &info.source_resolved},
        std::pair{"machine", &info.machine}, std::pair{"program", &info.program},
        std::pair{"version", &info.version}}) {
    const auto text = lines.Next(key);
    auto value = text ? Unescaped(*text) : std::nullopt;
    if (!value) return std::nullopt;
    *field = std::move(*value);
  }
  const auto files = lines.Next("set-files");
  const auto file_count = files ? Number(*files, kCountDigits) : std::nullopt;
  const auto bytes = lines.Next("set-bytes");
  const auto byte_count = bytes ? Number(*bytes, kLengthDigits) : std::nullopt;
  if (!file_count || !byte_count) return std::nullopt;
  info.files = *file_count;
  info.bytes = *byte_count;
  return info;
}

}  // namespace

std::string SumsName(int medium) {
  return "Merolinta-sumy." + Padded(medium, 3);
}

std::string EncodeSums(const SetSums& sums) {
  std::string text(sums.info ? kHeaderWithInfo : kHeader);
  text += "set " + sums.set.Hex() + "\n";
  text += "medium " + Padded(sums.medium, 3) + "\n";
  if (sums.info) text += InfoLines(*sums.info);
  if (sums.First()) text += PieceLine("index", sums.index);
  text += PieceLine("volume", sums.volume);
  if (sums.First()) {
    text += "files " + Padded(static_cast<std::int64_t>(sums.files.size()), kCountDigits) + "\n";
    for (const auto& file : sums.files) text += PieceLine("file", file);
  }
  text += "end " + ChecksumOf(text).Hex() + "\n";
  return text;
}

std::optional<SetSums> DecodeSums(std::string_view bytes) {
  const bool with_info = bytes.substr(0, kHeaderWithInfo.size()) == kHeaderWithInfo;
  if (!with_info && bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  // Both headers have the same length, differing only in the version digit, so one skip serves
  // either.
  Lines lines(bytes.substr(kHeader.size()));
  SetSums sums;
  const auto set = lines.Next("set");
  const auto set_sum = set ? Checksum::FromHex(*set) : std::nullopt;
  const auto medium = lines.Next("medium");
  const auto medium_number = medium ? Number(*medium, 3) : std::nullopt;
  if (!set_sum || !medium_number || *medium_number > kMaxMedium) return std::nullopt;
  sums.set = *set_sum;
  // Has to be set before First() is asked below, as it decides whether index and file lines are
  // expected.
  sums.medium = static_cast<int>(*medium_number);
  if (with_info) {
    sums.info = InfoOf(lines);
    if (!sums.info) return std::nullopt;
  }
  if (sums.First()) {
    const auto index = PieceOf(lines.Next("index"));
    if (!index) return std::nullopt;
    sums.index = *index;
  }
  const auto volume = PieceOf(lines.Next("volume"));
  if (!volume) return std::nullopt;
  sums.volume = *volume;
  if (sums.First()) {
    const auto files = lines.Next("files");
    const auto count = files ? Number(*files, kCountDigits) : std::nullopt;
    if (!count) return std::nullopt;
    // The count is only a claim until the lines are there: a file is added after its line is read,
    // so a large count in a short text ends at the first missing line.
    for (std::int64_t i = 0; i < *count; ++i) {
      const auto file = PieceOf(lines.Next("file"));
      if (!file) return std::nullopt;
      sums.files.push_back(*file);
    }
  }
  // Measured before the "end" line is taken, as that line is not part of what it sums up.
  const std::size_t covered = bytes.size() - lines.left();
  const auto end = lines.Next("end");
  // Nothing may follow the last line. FromHex gives nothing for a malformed checksum, and an empty
  // optional differs from every checksum, so that is refused as well.
  if (!end || lines.left() != 0 ||
      Checksum::FromHex(*end) != ChecksumOf(bytes.substr(0, covered))) {
    return std::nullopt;
  }
  return sums;
}

std::optional<int> SumsVersion(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  int version = 0;
  std::size_t at = kMagic.size();
  // Up to six digits are read, so `version` stays within 999999 and cannot overflow; a seventh
  // stands where the line end has to be and gives nothing.
  for (; at < bytes.size() && at < kMagic.size() + 6 && bytes[at] >= '0' && bytes[at] <= '9';
       ++at) {
    version = version * 10 + (bytes[at] - '0');
  }
  if (at == kMagic.size() || at >= bytes.size() || bytes[at] != '\n') return std::nullopt;
  return version;
}

std::size_t SumsLength(int medium, std::size_t files, const std::optional<SetInfo>& info) {
  // Measures a real encoding with zero sums, so the length follows any change in EncodeSums. Each
  // file adds a line of 4 + 1 + 10 + 1 + 32 + 1 = 49 bytes. The texts in `info` have to be the
  // final ones, as their escaped length counts.
  SetSums sums;
  sums.medium = medium;
  sums.info = info;
  sums.files.resize(sums.First() ? files : 0);
  return EncodeSums(sums).size();
}

std::string UnfinishedSums(std::size_t length) {
  return std::string(length, kFiller);
}

bool LooksUnfinished(std::string_view bytes) {
  return bytes.empty() || bytes.find(std::string_view("--")) != std::string_view::npos ||
         bytes.find('\0') != std::string_view::npos;
}

}  // namespace mero
