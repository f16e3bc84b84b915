#include "common/recovery.h"

namespace mero {

void RecoverInterruptedCommit(const std::string& program_dir, Env& env, UserInterface& ui) {
  // No replacement records its progress yet, so none can be taken up again.
  static_cast<void>(program_dir);
  static_cast<void>(env);
  static_cast<void>(ui);
}

}  // namespace mero
