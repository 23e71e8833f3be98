#ifndef VORNA_TIMING_LABEL_WRITER_H_
#define VORNA_TIMING_LABEL_WRITER_H_

#include <cstdint>
#include <string>

#include "caption/caption_text.h"
#include "textio/text_file.h"
#include "timing/frame_table.h"

// Writes the frame table as a label track that Audacity imports (File >
// Import > Labels): one region label a line for every entry, in order,
//   start TAB finish TAB text CR LF
// with the times in seconds, six decimals and a point (the table's
// milliseconds exactly), and as the text the syllable the entry times
// (SyllableTexts), or nothing for an entry beyond the last syllable.
// REQUIRES: output is open for writing; the caption lines' beginning was
// set. Stops: an I/O error (the error report).
void WriteLabelTrack(TextFile& output, const CaptionText& caption,
                     FrameTable firstEntry);

// Milliseconds as seconds with six decimals: 1234 gives "1.234000".
std::string LabelTime(std::int32_t milliseconds);

#endif  // VORNA_TIMING_LABEL_WRITER_H_
