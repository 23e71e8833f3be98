#ifndef VORNA_FORMATS_LABEL_WRITER_H_
#define VORNA_FORMATS_LABEL_WRITER_H_

#include <cstdint>
#include <string>

#include "caption/caption_text.h"
#include "formats/byte_sink.h"
#include "timing/frame_table.h"

// Writes the frame table as a label track that Audacity imports (File >
// Import > Labels): one region label a line for every entry, in order,
//   start TAB finish TAB text CR LF
// with the times in seconds, six decimals and a point (the table's
// milliseconds exactly), and as the text the syllable the entry times
// (SyllableTexts), or nothing for an entry beyond the last syllable.
// REQUIRES: the caption lines' beginning was set.
void WriteLabelTrack(ByteSink& output, const CaptionText& caption, FrameTable firstEntry);

// Milliseconds as seconds with six decimals: 1234 gives "1.234000".
std::string LabelTime(std::int32_t milliseconds);

#endif  // VORNA_FORMATS_LABEL_WRITER_H_
