/*
 * Turns a label track file into Label records with times in whole milliseconds. ReadLabelTrack
 * loads the file into track.data, and ParseLabelTrack walks it line by line, passing each label
 * line to ParseLabelLine, which has ParseLabelTime convert both time fields. A fault travels back
 * up as a value with its token, and only ReadLabelTrack turns it into a program stop. Labels and
 * tokens are views into the loaded bytes, so track.data must stay unchanged while they are in use.
 */
#include "timing/label_track.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "textio/block_reader.h"
#include "textio/error_numbers.h"
#include "textio/io_state.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"

namespace {

constexpr char kTab = '\t';
// Audacity writes the frequency range of a label on a line of its own,
// right after the label, beginning with this byte.
constexpr char kFrequencyRangeMark = '\\';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlankLine(std::string_view line) { return TrimBlanks(line).empty(); }

// One line that holds a label: its two times and its text.
LabelFault ParseLabelLine(std::string_view line, Label& label,
                          std::string_view& token) {
  // token moves along with the parse, so on a fault it already holds the piece to report.
  token = line;
  const std::size_t firstTab = line.find(kTab);
  if (firstTab == std::string_view::npos) return LabelFault::kOneField;
  const std::size_t secondTab = line.find(kTab, firstTab + 1);
  const std::string_view startField = line.substr(0, firstTab);
  const std::string_view finishField =
      line.substr(firstTab + 1, secondTab == std::string_view::npos
                                    ? std::string_view::npos
                                    : secondTab - firstTab - 1);
  token = startField;
  LabelFault fault = ParseLabelTime(startField, label.start);
  if (fault != LabelFault::kNone) return fault;
  token = finishField;
  fault = ParseLabelTime(finishField, label.finish);
  if (fault != LabelFault::kNone) return fault;
  label.text = secondTab == std::string_view::npos ? std::string_view()
                                                   : line.substr(secondTab + 1);
  return LabelFault::kNone;
}

}  // namespace

// For "12,3456" seconds is 12, fraction 345, and the fourth digit 6 rounds up, giving 12346.
// milliseconds is written only on success.
LabelFault ParseLabelTime(std::string_view field, std::int32_t& milliseconds) {
  std::string_view text = TrimBlanks(field);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // Beyond this many whole seconds every value is out of range; the sum
  // below stays far inside 64 bits.
  constexpr std::int64_t kSecondsLimit = std::numeric_limits<std::int32_t>::max() / 1000 + 1;
  std::int64_t seconds = 0;
  std::size_t at = 0;
  bool anyDigit = false;
  bool nonZero = false;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    anyDigit = true;
    nonZero = nonZero || text[at] != '0';
    // Growth stops past the limit, so a long run of digits cannot overflow: seconds reaches
    // 21474849 at most, which is still refused as out of range.
    if (seconds <= kSecondsLimit) seconds = seconds * 10 + (text[at] - '0');
  }
  // The fraction: three digits of milliseconds, and the fourth decides the
  // rounding (5 and more rounds up, whatever follows it).
  std::int64_t fraction = 0;
  int fractionDigits = 0;
  bool roundUp = false;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    for (++at; at < text.size() && IsDigit(text[at]); ++at) {
      anyDigit = true;
      nonZero = nonZero || text[at] != '0';
      if (fractionDigits < 3) {
        fraction = fraction * 10 + (text[at] - '0');
      } else if (fractionDigits == 3) {
        roundUp = text[at] >= '5';
      }
      ++fractionDigits;
    }
  }
  // One digit on either side of the mark is enough: "5." and ".5" pass, "." and "-" do not.
  // Stopping short of the end means a stray byte.
  if (!anyDigit || at != text.size()) return LabelFault::kNotANumber;
  // nonZero covers every digit read, so "-0.0001" is negative although it would round to 0.
  if (negative && nonZero) return LabelFault::kNegative;
  // Pads a short fraction: "0.5" leaves 5 here, which becomes 500.
  for (; fractionDigits < 3; ++fractionDigits) fraction *= 10;
  const std::int64_t total = seconds * 1000 + fraction + (roundUp ? 1 : 0);
  // Tested after rounding, so 2147483.6475, which rounds to 2147483648, is refused.
  if (total > std::numeric_limits<std::int32_t>::max()) return LabelFault::kOutOfRange;
  milliseconds = static_cast<std::int32_t>(total);
  return LabelFault::kNone;
}

LabelLineFault ParseLabelTrack(std::string_view data, std::vector<Label>& labels) {
  std::int64_t lineNumber = 0;
  for (std::size_t at = 0; at < data.size();) {
    // Counted before any line is skipped, so the number matches the file.
    ++lineNumber;
    const std::string_view line = data.substr(at, LineLength(data, at));
    // Must precede the continue below, or a skipped line would be read again without end.
    at = AfterLineEnd(data, at);
    if (line.starts_with(kFrequencyRangeMark) || IsBlankLine(line)) continue;
    Label label;
    label.line = lineNumber;
    std::string_view token;
    const LabelFault fault = ParseLabelLine(line, label, token);
    if (fault != LabelFault::kNone) return LabelLineFault{fault, lineNumber, token};
    labels.push_back(label);
  }
  return LabelLineFault{};
}

void ReadLabelTrack(TextFile& file, LabelTrack& track) {
  StopUnlessText(file);
  ReadAllBytes(file, track.data);
  // An I/O error stops here, before a partly read file is parsed.
  CheckIo();
  const LabelLineFault fault = ParseLabelTrack(track.data, track.labels);
  if (fault.fault == LabelFault::kNone) return;
  TextStopContext context;
  context.file = file.path().view();
  context.line = fault.line;
  context.token = fault.token.substr(0, kMaxShownTokenBytes);
  // Set separately because an empty time field gives an empty token.
  context.hasToken = true;
  context.expected = fault.fault == LabelFault::kOneField
                         ? "deux temps separes par une tabulation"
                         : "un temps en secondes entre 0 et 2147483.647";
  ErrorStop(kErrorInvalidNumber, context, std::source_location::current());
}
