/*
 * Runs Printable over a table of texts: well-formed UTF-8 letters come back unchanged, while
 * control characters and broken sequences become \x and two upper-case hex digits for each byte.
 */
#include "common/format/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace mero {
namespace {

// Names from an archive reach the terminal and the boxes: nothing in them may act there.
TEST(Printable, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
  struct Row {
    const char* label;
    std::string text;
    std::string shown;
  };
  // The NUL row passes its length, or the text would end at the NUL. Some literals are split
  // because a hex escape takes in the hex digits after it: \x9b followed by 2 would be read as one
  // number.
  const Row rows[] = {
      {"a plain name", "Ferno.db", "Ferno.db"},
      {"Polish letters", "Łódź żółw.db", "Łódź żółw.db"},
      {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
      {"line breaks and a tab", "a\r\n\tb", "a\\x0D\\x0A\\x09b"},
      {"a terminal escape", "\x1b]0;tytuł\x07", "\\x1B]0;tytuł\\x07"},
      {"DEL", "a\x7f", "a\\x7F"},
      {"a C1 control in UTF-8",
       "a\xc2\x9b"
       "2J",
       "a\\xC2\\x9B2J"},
      {"a C1 control as a single byte",
       "a\x9b"
       "2J",
       "a\\x9B2J"},
      {"code page 1250 bytes",
       "\xa3\xf3"
       "d\x9f",
       "\\xA3\\xF3d\\x9F"},
      {"a sequence cut short", "a\xc5", "a\\xC5"},
      {"an overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Printable(row.text), row.shown);
  }
}

}  // namespace
}  // namespace mero
