#ifndef VORNA_TIMING_FRAME_TABLE_H_
#define VORNA_TIMING_FRAME_TABLE_H_

#include <cstdint>

#include "frontend/text_file.h"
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

// Reads the frame rate (from the caption text's first token, else from the
// keyboard), reads the frame list into frameTable and converts it to
// milliseconds. Leaves captionFile where the caption lines begin.
// REQUIRES: frameTable was made empty with ListInit.
void BuildFrameTable(TextFile& frameFile, TextFile& captionFile,
                     FrameTable& frameTable);

#endif  // VORNA_TIMING_FRAME_TABLE_H_
