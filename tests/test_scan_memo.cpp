// Block scans are kept with their text: the same loops run the same way from
// the kept ends, a scan that fails is never kept, and
// a new text starts with nothing kept.
#include <gtest/gtest.h>

#include "script/flow_scan.h"
#include "script_harness.h"

namespace {

TEST(ScanMemo, NestedLoopsRunTheSameFromKeptEnds) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(R"(
    continuous_on
    while v[1] < 30
      let_add v[1], v[1], 1
      let v[3], 0
      while v[3] < 4
        let_add v[3], v[3], 1
        let_add v[2], v[2], 1
        if v[3] == 2
          break
        endif
      endwhile
      switch v[1] % 3
      case 0
        let_add v[4], v[4], 1
        break
      default
        let_add v[5], v[5], 1
      endswitch
    endwhile
  )")) << r.error;
  r.Steps(20);
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.BoxCount(), 0u);
  EXPECT_EQ(r.Var(1), 30);
  EXPECT_EQ(r.Var(2), 60);  // the break leaves the inner loop after 2 passes
  EXPECT_EQ(r.Var(4), 10);
  EXPECT_EQ(r.Var(5), 20);
  // One kept end per scanning instruction and kind, however often it ran.
  EXPECT_GT(r.text->scans.used, 0u);
  EXPECT_LE(r.text->scans.used, 8u);
}

TEST(ScanMemo, AFailedScanIsNotKept) {
  ScriptRun r;
  // A while without its endwhile: the text ends first.
  ASSERT_TRUE(r.LoadBytes(ScriptBytes().Ins(0x222, {0x01, 1, 0, 0, 0, 0x00}).EndOfText().b));
  InstrHeader found;
  EXPECT_FALSE(ScanToMatch(r.e, 10, kScanWhile, &found));
  EXPECT_EQ(r.BoxCount(), 1u);
  EXPECT_EQ(r.text->scans.used, 0u);
  EXPECT_FALSE(ScanToMatch(r.e, 10, kScanWhile, &found));  // scanned, and failed, again
  EXPECT_EQ(r.text->scans.used, 0u);
}

}  // namespace
