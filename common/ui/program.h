#pragma once

namespace mero {

// Which of the two programs: they word some texts and take some options differently.
enum class Program { kBackup, kRestore };

}  // namespace mero
