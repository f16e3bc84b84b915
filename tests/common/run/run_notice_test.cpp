#include "common/run/run_notice.h"

#include <gtest/gtest.h>

namespace mero {
namespace {

// A scheduled backup whose first copy is written but whose second failed is a failure
// for whoever was not there; one whose both copies went is none.
TEST(NoticeForRun, ASecondCopyThatFailedIsToldOnTheDesktop) {
  const RunRecord record{.fs = FileSystem::Default(),
                         .where = {},
                         .program = "Zabezpiecz",
                         .mode = "folder",
                         .front = kFrontScheduled,
                         .place = "/kopie/",
                         .unwritten = {}};
  RunOutcome outcome;
  outcome.end = RunEnd::kDone;
  outcome.folder = "/kopie/";
  outcome.second_copy = "rclone:chmura:kopie";
  outcome.second_copy_done = true;
  EXPECT_FALSE(NoticeForRun(record, outcome));
  outcome.second_copy_done = false;
  outcome.second_copy_error = "Błąd drugiej kopii w rclone:chmura:kopie: brak miejsca\nw chmurze";
  const auto notice = NoticeForRun(record, outcome);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->summary, "Druga kopia zaplanowanej archiwizacji nie powiodła się");
  EXPECT_EQ(notice->body,
            "Kopia w folderze /kopie/ jest zapisana; druga kopia (rclone:chmura:kopie) nie: Błąd "
            "drugiej kopii w rclone:chmura:kopie: brak miejsca w chmurze\nUsuń przyczynę; "
            "następna archiwizacja zapisze drugą kopię ponownie. Przebieg pokazuje Zabezpiecz "
            "--history.");
}

}  // namespace
}  // namespace mero
