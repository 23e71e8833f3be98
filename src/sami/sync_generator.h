#ifndef VORNA_SAMI_SYNC_GENERATOR_H_
#define VORNA_SAMI_SYNC_GENERATOR_H_

#include "frontend/bounded_string.h"
#include "frontend/text_file.h"
#include "timing/frame_table.h"

// Writes every SYNC block of the karaoke display, the closing, the console
// report, and waits for Enter.
void GenerateSync(TextFile& captionFile, TextFile& output,
                  FrameTable firstEntry, const BoundedString<255>& baseName);

#endif  // VORNA_SAMI_SYNC_GENERATOR_H_
