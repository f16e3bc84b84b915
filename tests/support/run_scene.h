#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/platform/env.h"
#include "common/run/run_support.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero {

// How the tests print how a run ended.
void PrintTo(RunEnd end, std::ostream* out);

}  // namespace mero

namespace mero::test {

// What a run works with in a test: a program folder, a folder for the transfer set,
// drives A and B as folders, a fault-injecting file system over the real one and a
// recording user. Expected texts name the two folders "@prog" and "@dest".
struct RunScene {
  // The folder a row gives, "@dest" and the like expanded, or drive A.
  Location At(const std::optional<std::string>& folder) const;
  // Checks what the run said of its ending and what it showed, and that it left no file
  // open.
  void Expect(const RunOutcome& got, const RunOutcome& want,
              const std::vector<std::string>& story) const;

  TempDir root;
  std::string program = root.Sub("program");
  std::string dest = root.Sub("kopia");
  FakeDrives drives{root.Sub("drives")};
  FaultyFileSystem fs;
  TestMachineClock machine;
  Env env{fs, drives, machine};
  FakeUi ui;
};

}  // namespace mero::test
