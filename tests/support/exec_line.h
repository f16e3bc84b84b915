#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mero::test {

// The words of an ExecStart= value as systemd reads them, for the forms it takes that a
// unit of ours may hold: words in double quotes or bare, the C escapes, "%%" and "$$".
// Nothing for what systemd would refuse or read otherwise: unbalanced quotes, an unknown
// escape, another specifier or a variable.
std::optional<std::vector<std::string>> SplitExecStart(const std::string& value);

// The value of `key` in the unit text `unit`, "" when it has none.
std::string UnitValue(const std::string& unit, const std::string& key);

}  // namespace mero::test
