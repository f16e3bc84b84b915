/*
 * Supplies the runner that starts nothing and reports every command as missing, as one shared
 * static object.
 */
#include "common/platform/child_process.h"

namespace mero {
namespace {

class NoPrograms : public ChildPrograms {
 public:
  ChildEnd Run(const ChildCommand&) override {
    ChildEnd end;
    end.missing = true;
    return end;
  }
};

}  // namespace

ChildPrograms& ChildPrograms::None() {
  static NoPrograms none;
  return none;
}

}  // namespace mero
