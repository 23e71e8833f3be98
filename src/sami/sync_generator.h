#ifndef VORNA_SAMI_SYNC_GENERATOR_H_
#define VORNA_SAMI_SYNC_GENERATOR_H_

#include "caption/caption_text.h"
#include "textio/bounded_string.h"
#include "textio/text_file.h"
#include "timing/frame_table.h"

// Writes every SYNC block of the karaoke display, the closing, the console
// report, and waits for Enter.
void GenerateSync(CaptionText& caption, TextFile& output,
                  FrameTable firstEntry, const BoundedString<255>& baseName);

#endif  // VORNA_SAMI_SYNC_GENERATOR_H_
