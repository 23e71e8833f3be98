/*
 * Checks FindFrameShortfall with a table of caption counts and entry counts, each row naming the
 * requirement it expects to be reported as unmet, or kFits.
 */
#include "karaoke/frame_fit.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

TEST(FrameFitTest, FirstUnmetNeed) {
  struct Case {
    const char* label;
    CaptionCounts counts;  // lines, marks, marks of the last line
    std::int64_t entries;
    FrameShortfall want;
  };
  // The requirements have an order: three marks and no entries give kOnePerMark, not kAtLeastOne.
  // With {2, 4, 0} four entries cover the marks, but the last line has none, so a fifth is needed.
  const Case cases[] = {
      {"one per mark", {2, 5, 2}, 5, FrameShortfall::kFits},
      {"a mark without its entry", {2, 5, 2}, 4, FrameShortfall::kOnePerMark},
      {"spare entries", {2, 5, 2}, 9, FrameShortfall::kFits},
      {"no entry for a text without marks", {1, 0, 0}, 0, FrameShortfall::kAtLeastOne},
      {"one entry for a text without marks", {1, 0, 0}, 1, FrameShortfall::kFits},
      {"marks come before the empty table", {1, 3, 3}, 0, FrameShortfall::kOnePerMark},
      {"a last line without marks needs one more", {2, 4, 0}, 4,
       FrameShortfall::kOneAfterLastLine},
      {"and has it", {2, 4, 0}, 5, FrameShortfall::kFits},
      {"one line needs no look-ahead", {1, 4, 4}, 4, FrameShortfall::kFits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FindFrameShortfall(c.counts, c.entries), c.want);
  }
}

}  // namespace
