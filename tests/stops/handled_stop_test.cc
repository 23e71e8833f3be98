#include "stops/handled_stop.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "textio/error_numbers.h"

namespace {

// Runs the stop and returns what it threw, as the top catches it.
std::unique_ptr<ProgramStop> StopOf(const std::function<void()>& stop) {
  try {
    stop();
  } catch (const HandledProgramStop& s) {
    return std::make_unique<HandledProgramStop>(s);
  } catch (const ProgramStop& s) {
    return std::make_unique<ProgramStop>(s);
  }
  ADD_FAILURE() << "no stop";
  return std::make_unique<ProgramStop>();
}

// A handled stop keeps the file part and the detail apart, and ContextOf
// joins them again as the call site filled them.
TEST(HandledStopTest, CarriesItsKindAndWholeContext) {
  StopContext context;
  context.file = "entree/k.txt";
  context.line = 4;
  context.other = "entree/k.labels.txt";
  context.captionLine = 7;
  context.marks = 12;
  context.entries = 11;
  context.limit = FrameTableLimit::kOneAfterLastLine;
  std::unique_ptr<ProgramStop> stop =
      StopOf([&] { HandledStop(StopKind::kFrameTableLimits, context); });
  EXPECT_EQ(stop->exitCode, kExitHandledStop);
  EXPECT_EQ(stop->kind, TextStopKind::kHandled);
  const auto* handled = dynamic_cast<const HandledProgramStop*>(stop.get());
  ASSERT_NE(handled, nullptr);
  EXPECT_EQ(handled->handledKind, StopKind::kFrameTableLimits);
  EXPECT_EQ(handled->context.file.view(), "entree/k.txt");

  const StopContext back = ContextOf(*stop);
  EXPECT_EQ(back.file.view(), "entree/k.txt");
  EXPECT_EQ(back.line, 4);
  EXPECT_EQ(back.other.view(), "entree/k.labels.txt");
  EXPECT_EQ(back.captionLine, 7);
  EXPECT_EQ(back.marks, 12);
  EXPECT_EQ(back.entries, 11);
  EXPECT_EQ(back.limit, FrameTableLimit::kOneAfterLastLine);
}

// The error report with a detail stays an error report: its number and
// place are the caller's, and it is no handled stop.
TEST(HandledStopTest, ErrorReportWithDetail) {
  const std::source_location here = std::source_location::current();
  StopContext context;
  context.file = "entree/k.frm";
  context.pair = 3;
  std::unique_ptr<ProgramStop> stop =
      StopOf([&] { ErrorStop(kErrorRealOverflow, context, here); });
  EXPECT_EQ(stop->exitCode, kErrorRealOverflow);
  EXPECT_EQ(stop->kind, TextStopKind::kErrorReport);
  EXPECT_EQ(stop->where.line(), here.line());
  EXPECT_EQ(ContextOf(*stop).pair, 3);
  EXPECT_EQ(ContextOf(*stop).file.view(), "entree/k.frm");

  // A stop of the text layer has no detail.
  stop = StopOf([] { Utf16Stop("color.ini"); });
  EXPECT_EQ(ContextOf(*stop).file.view(), "color.ini");
  EXPECT_EQ(ContextOf(*stop).pair, 0);
  EXPECT_TRUE(ContextOf(*stop).name.empty());
}

}  // namespace
