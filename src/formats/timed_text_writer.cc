/*
 * Holds back one screen, because its end is known only when the next one starts. Show ends the
 * waiting screen before rendering the new rows, as both use the same two strings.
 */
#include "formats/timed_text_writer.h"

#include <climits>

#include "textio/checked_write.h"

void TimedTextWriter::Start(const ColourTable& table) { WriteHeader(table); }

void TimedTextWriter::Show(const RecordedScreen& screen) {
  std::int32_t start = screen.time < 0 ? 0 : screen.time;
  if (pending_) {
    if (start < pendingStart_) start = pendingStart_;
    EndPending(start);
  }
  pending_ = true;
  pendingStart_ = start;
  upperShown_ = screen.upper != nullptr && RenderRow(*screen.upper, upper_);
  lowerShown_ = screen.lower != nullptr && RenderRow(*screen.lower, lower_);
}

void TimedTextWriter::Finish() {
  if (pending_) {
    // A last screen that starts at kFarEnd or later still gets a second: 360000000 ends at
    // 360001000, and INT32_MAX is the cap.
    EndPending(pendingStart_ < kFarEnd              ? kFarEnd
               : pendingStart_ < INT32_MAX - 1000 ? pendingStart_ + 1000
                                                  : INT32_MAX);
  }
  pending_ = false;
}

void TimedTextWriter::EndPending(std::int32_t end) {
  if (end <= pendingStart_ || !(upperShown_ || lowerShown_)) return;
  WriteScreen(ShownScreen{pendingStart_, end, upperShown_ ? &upper_ : nullptr,
                          lowerShown_ ? &lower_ : nullptr});
}

void TimedTextWriter::Write(std::string_view text) {
  output_.Write(text);
}
