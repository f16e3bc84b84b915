/*
 * Reads a setting from the text of a systemd unit and splits a command line into its words, so
 * that tests can compare the arguments one by one. UnitValue finds the raw value, and
 * SplitExecStart undoes the quoting and escapes.
 */
#include "tests/support/exec_line.h"

namespace mero::test {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Gives nullopt for malformed input and an empty list for a blank value. Quotes may open and close
// inside a word, and "" alone makes an empty word.
std::optional<std::vector<std::string>> SplitExecStart(const std::string& value) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    if (i == value.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < value.size(); ++i) {
      const char c = value[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '"') {
        quoted = !quoted;
      } else if (c == '%' || c == '$') {
        // A percent or dollar sign counts only when doubled: 50%% gives 50%, while 50% is
        // rejected.
        if (i + 1 == value.size() || value[i + 1] != c) return std::nullopt;
        word += c;
        ++i;
      } else if (c == '\\') {
        if (++i == value.size()) return std::nullopt;
        const char e = value[i];
        if (e == '\\' || e == '"' || e == '\'') {
          word += e;
        } else if (e == 'n') {
          word += '\n';
        } else if (e == 't') {
          word += '\t';
        } else if (e == 'x' && i + 2 < value.size() && Hex(value[i + 1]) >= 0 &&
                   Hex(value[i + 2]) >= 0) {
          // For \x41 this is 4 * 16 + 1 = 65, the letter A.
          word += static_cast<char>(Hex(value[i + 1]) * 16 + Hex(value[i + 2]));
          i += 2;
        } else {
          return std::nullopt;
        }
      } else if (static_cast<unsigned char>(c) < 0x20) {
        return std::nullopt;
      } else {
        word += c;
      }
    }
    if (quoted) return std::nullopt;
    words.push_back(word);
  }
  return words;
}

// The first line starting with the key and '=' wins. A missing key and an empty value both give
// "".
std::string UnitValue(const std::string& unit, const std::string& key) {
  const std::string lead = key + "=";
  std::size_t start = 0;
  while (start < unit.size()) {
    std::size_t end = unit.find('\n', start);
    if (end == std::string::npos) end = unit.size();
    if (unit.compare(start, lead.size(), lead) == 0) {
      return unit.substr(start + lead.size(), end - start - lead.size());
    }
    start = end + 1;
  }
  return "";
}

}  // namespace mero::test
