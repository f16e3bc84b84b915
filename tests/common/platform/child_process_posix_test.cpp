/*
 * Starts real programs through ChildPrograms and checks what comes back: standard output piece by
 * piece through a callback, and the exit code, the error text and a failed start in ChildEnd.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/platform/child_process.h"

namespace mero {
namespace {

std::string Output(const std::vector<std::string>& argv, ChildEnd& end) {
  std::string out;
  end =
      ChildPrograms::Default().Run({argv, [&](const char* b, std::size_t n) { out.append(b, n); }});
  return out;
}

// The arguments reach the program as they are: no shell reads them.
TEST(ChildPrograms, HandsTheArgumentsOverAsTheyAre) {
  ChildEnd end;
  // printf repeats its format for each argument, so every bar marks where one ended; the empty
  // last argument adds a bare bar.
  EXPECT_EQ(Output({"printf", "%s|", "a b", "$(touch /tmp/x)", "-q", ";ls", "'\"", ""}, end),
            "a b|$(touch /tmp/x)|-q|;ls|'\"||");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.missing);
}

TEST(ChildPrograms, ToldHowTheChildEnded) {
  ChildEnd end;
  EXPECT_EQ(Output({"/bin/sh", "-c", "echo out; echo said >&2; exit 7"}, end), "out\n");
  EXPECT_EQ(end.exit_code, 7);
  EXPECT_EQ(end.errors, "said\n");
  // A name with a slash is taken as a path, one without is searched for in PATH.
  for (const char* absent : {"/nie/ma/takiego/programu", "nie-ma-takiego-programu-merolinta"}) {
    SCOPED_TRACE(absent);
    Output({absent}, end);
    EXPECT_TRUE(end.missing);
    EXPECT_NE(end.start_error, 0);
  }
  Output({"/bin/sh", "-c", "kill -9 $$"}, end);
  // A child ended by a signal has no exit code of its own, so -1 stands for it.
  EXPECT_EQ(end.exit_code, -1);
  EXPECT_TRUE(ChildPrograms::None().Run({{"/bin/true"}}).missing);
}

// What the output's taker raises (a full disk for a download) stops the child at once.
TEST(ChildPrograms, AFailingTakerStopsTheChild) {
  int pieces = 0;
  // yes writes without end, so the call can return only if the child is stopped.
  EXPECT_THROW(ChildPrograms::Default().Run({{"yes"},
                                             [&](const char*, std::size_t) {
                                               if (++pieces == 2) throw std::runtime_error("full");
                                             }}),
               std::runtime_error);
  EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace mero
