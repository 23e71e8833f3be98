#ifndef VORNA_TIMING_FRAME_TABLE_H_
#define VORNA_TIMING_FRAME_TABLE_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "caption/caption_text.h"
#include "textio/text_file.h"
#include "timing/label_check.h"
#include "timing/label_track.h"
#include "timing/pointer_list.h"

// One syllable: first and last frame as read, then, after the conversion, its
// start and finish in milliseconds.
struct FrameEntry {
  std::int32_t start;
  std::int32_t finish;
};

// The entries in file order. After BuildFrameTable the sequence start1,
// finish1, start2, ... is strictly increasing and starts at 1 or more.
using FrameTable = PointerList<FrameEntry>;

// Reads the frame rate (from the caption text's first token when it is a
// rate, a number above 0; else from the keyboard, asked again until the
// answer is one, givenRate being the first answer), reads the frame list
// into frameTable in file order and converts it to milliseconds with
// 1000 / rate in Real48 arithmetic, raising every time that does not exceed
// the one before it. A rate may have a decimal comma. Leaves frameFile at
// its end, and sets where the caption lines begin: after the rate's line, or
// at the start of the caption text when the rate was asked for. Stops: I/O
// errors through CheckIo (106 for a bad frame number, with its line and
// token), 203 memory, 205 a product beyond the Real48 range, 207 a time
// beyond the signed 32-bit range (raising 2147483647 included); 205 and 207
// name the pair.
// With texts, the text after each pair's two numbers (its first 250 bytes)
// and its line: left empty when no line has one, else one entry per pair,
// empty for a line without.
// REQUIRES: frameTable was made empty with ListInit; frameFile is at its
// start.
void BuildFrameTable(TextFile& frameFile, CaptionText& caption,
                     FrameTable& frameTable,
                     std::optional<std::string_view> givenRate = std::nullopt,
                     std::vector<TimingText>* texts = nullptr);

// The same from a label track read in place of the frame list: its times
// are milliseconds already, so no rate is asked for; a rate that begins the
// caption text is read and not used (the caption lines begin after its
// line). The entries are raised as the frame list's are, and the console
// says where the times come from (labelPath) instead of showing a rate; a
// rate given for the question (--rate) is said unused.
// Stops: 203 memory, 207 a time that would have to pass 2147483647.
// REQUIRES: frameTable was made empty with ListInit.
void BuildFrameTableFromLabels(const LabelTrack& track, std::string_view labelPath,
                               CaptionText& caption, FrameTable& frameTable,
                               std::optional<std::string_view> givenRate = std::nullopt);

#endif  // VORNA_TIMING_FRAME_TABLE_H_
