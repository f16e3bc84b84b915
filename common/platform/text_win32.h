#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mero {

// Text is UTF-8 throughout the programs; the system's wide calls take UTF-16. These
// convert at that edge, on Windows only.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// A path for the wide file calls. One too long for the classic limit (MAX_PATH) is
// made absolute and given the "\\?\" prefix, which lifts that limit; others pass as
// they are.
std::wstring WidePath(const std::string& utf8);

// Text in a code page such as 1250 (the Polish system code page) to UTF-8.
std::string FromCodePage(std::string_view bytes, unsigned code_page);
// UTF-8 to a code page; nullopt when a character has no byte of its own there, as a
// silent replacement would store another text.
std::optional<std::string> ToCodePage(std::string_view utf8, unsigned code_page);

}  // namespace mero
