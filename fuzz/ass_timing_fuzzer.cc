// ParseAssTiming on the input as a whole ASS file.
//
// What must always hold:
//  - every syllable's times lie from 0 to 2147483647 ms, its finish not
//    before its start, its line on a line of the input;
//  - the syllables of one event (one line) follow one another in time;
//  - a fault's token lies inside the input;
//  - no crash and no read outside the input (ASan, UBSan).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timing/ass_timing.h"
#include "fuzz_support.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() &&
                          part.data() + part.size() <= whole.data() + whole.size());
}

std::int64_t LineCount(std::string_view bytes) {
  std::int64_t lines = 1;
  for (char c : bytes) lines += c == '\n' || c == '\r';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LabelTrack track;
  AssEventNotices notices;
  const AssLineFault fault = ParseAssTiming(bytes, track, notices);
  if (fault.fault != AssFault::kNone) {
    if (!Inside(fault.token, bytes)) FuzzFailure("a fault's token outside the input", bytes);
    return 0;
  }
  const std::int64_t lines = LineCount(bytes);
  for (const Label& label : track.labels) {
    if (label.start < 0 || label.finish < label.start) {
      FuzzFailure("a syllable's times out of order", bytes);
    }
    if (label.line < 1 || label.line > lines) FuzzFailure("a syllable on no line", bytes);
    if (!Inside(label.text, track.data)) FuzzFailure("a syllable text outside its data", bytes);
  }
  for (std::size_t i = 1; i < track.labels.size(); ++i) {
    if (track.labels[i].line == track.labels[i - 1].line &&
        track.labels[i].start < track.labels[i - 1].finish) {
      FuzzFailure("syllables of one event out of order", bytes);
    }
  }
  return 0;
}
