/*
 * Checks the text of a label track made from a caption and a list of timed entries, and the time
 * format used in it. Each case's millisecond pairs are built into a linked list, which
 * WriteLabelTrack turns into bytes in a string sink. Those must match exactly: start, tab, finish,
 * tab, syllable text, CRLF.
 */
#include "formats/label_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct LabelCase {
  const char* label;
  std::string captionLines;
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;  // ms
  std::string track;
};

TEST(LabelWriterTest, OneLabelPerEntry) {
  const LabelCase cases[] = {
      {"each entry with the syllable it times, over every caption line",
       "&Sing &a|&song\r\n&Good&bye\r\n",
       {{2000, 2400}, {2440, 2800}, {3600, 4000}, {4400, 4800}, {4840, 5600}},
       "2.000000\t2.400000\tSing\r\n2.440000\t2.800000\ta\r\n"
       "3.600000\t4.000000\tsong\r\n4.400000\t4.800000\tGood\r\n"
       "4.840000\t5.600000\tbye\r\n"},
      {"an entry beyond the last syllable has no text",
       "&la\r\n", {{1, 999}, {1001, 123456789}},
       "0.001000\t0.999000\tla\r\n1.001000\t123456.789000\t\r\n"},
      {"no entry, no label", "&la\r\n", {}, ""},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.label);
    CaptionText caption;
    caption.data = c.captionLines;
    caption.loaded = true;
    std::vector<FrameEntry> entries;
    for (auto [start, finish] : c.entries) entries.push_back(FrameEntry{start, finish});
    // Sized once, after entries is full: the list holds addresses into both vectors, and growing
    // either one later could leave them dangling.
    std::vector<ListNode<FrameEntry>> nodes(entries.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].item = &entries[i];
      nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    }
    StringSink sink;
    // With no entries the list is a null head, as nodes[0] doesn't exist then.
    WriteLabelTrack(sink, caption, nodes.empty() ? nullptr : &nodes[0]);
    EXPECT_EQ(sink.bytes(), c.track);
  }
}

// Milliseconds fill three digits and three zeros follow, so 7 gives 0.007000.
TEST(LabelWriterTest, Times) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0.000000"}, {7, "0.007000"}, {1234, "1.234000"}, {60000, "60.000000"},
      {2147483647, "2147483.647000"}, {-1500, "-1.500000"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(LabelTime(ms), text) << ms;
}

}  // namespace
