// ParseLabelTrack on the input as a whole label track, and the times of
// every label it reads written as LabelTime writes them and read back.
//
// What must always hold:
//  - every label lies on a line of the input, in increasing line order,
//    with its times from 0 to 2147483647 ms and its text inside the input;
//  - a fault names a line no label follows, and its token lies inside the
//    input;
//  - LabelTime(ms) reads back as ms, with the point and with a comma;
//  - no crash and no read outside the input (ASan, UBSan).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "timing/label_track.h"
#include "formats/label_writer.h"
#include "fuzz_support.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() &&
                          part.data() + part.size() <= whole.data() + whole.size());
}

void CheckReadBack(std::int32_t ms) {
  std::string text = LabelTime(ms);
  std::int32_t back = -1;
  if (ParseLabelTime(text, back) != LabelFault::kNone || back != ms) {
    FuzzFailure("a label time does not read back", text);
  }
  text[text.find('.')] = ',';
  if (ParseLabelTime(text, back) != LabelFault::kNone || back != ms) {
    FuzzFailure("a label time with a comma does not read back", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<Label> labels;
  const LabelLineFault fault = ParseLabelTrack(bytes, labels);
  std::int64_t line = 0;
  for (const Label& label : labels) {
    if (label.line <= line) FuzzFailure("labels out of line order", bytes);
    line = label.line;
    if (label.start < 0 || label.finish < 0) FuzzFailure("a negative label time", bytes);
    if (!Inside(label.text, bytes)) FuzzFailure("a label text outside the input", bytes);
    CheckReadBack(label.start);
    CheckReadBack(label.finish);
  }
  if (fault.fault != LabelFault::kNone &&
      (fault.line <= line || !Inside(fault.token, bytes))) {
    FuzzFailure("a fault before the last label or outside the input", bytes);
  }
  return 0;
}
