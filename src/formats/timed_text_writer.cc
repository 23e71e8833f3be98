#include "formats/timed_text_writer.h"

#include <climits>

#include "textio/checked_write.h"

void TimedTextWriter::Start(const ColourTable& table) { WriteHeader(table); }

void TimedTextWriter::ShowScreen(const Screen& screen) {
  if (screen.upper != nullptr) recordedUpper_.Record(*screen.upper, encoding_, notices_);
  if (screen.lower != nullptr) recordedLower_.Record(*screen.lower, encoding_, notices_);
  ShowRecordedScreen(screen.time, screen.upper != nullptr ? &recordedUpper_ : nullptr,
                     screen.lower != nullptr ? &recordedLower_ : nullptr);
}

void TimedTextWriter::ShowRecordedScreen(std::int32_t time, const RecordedRow* upper,
                                         const RecordedRow* lower) {
  std::int32_t start = time < 0 ? 0 : time;
  if (pending_) {
    if (start < pendingStart_) start = pendingStart_;
    EndPending(start);
  }
  pending_ = true;
  pendingStart_ = start;
  upperShown_ = upper != nullptr && RenderRow(*upper, upper_);
  lowerShown_ = lower != nullptr && RenderRow(*lower, lower_);
}

void TimedTextWriter::Finish() {
  if (pending_) {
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
