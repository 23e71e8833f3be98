#ifndef VORNA_OUTPUTS_H_
#define VORNA_OUTPUTS_H_

#include <array>
#include <cstdint>
#include <optional>

#include "caption/caption_text.h"
#include "colour/colour_table.h"
#include "karaoke/screen_generator.h"
#include "output_format.h"
#include "formats/document_frame.h"
#include "textio/bounded_string.h"
#include "textio/text_file.h"
#include "timing/frame_table.h"

// The run's output files, one per format, indexed by the format; only the
// chosen ones are used.
struct OutputFiles {
  OutputChoice choice;
  std::array<TextFile, kOutputFormatCount> files;

  TextFile& Of(OutputFormat format) { return files[static_cast<std::size_t>(format)]; }
};

// Makes the karaoke's screens and writes them in every chosen format: the
// SAMI file after its head (already written), the others whole. Then the
// closing, the end of the last progress line and the notices of what only
// the SAMI file could take. Every file's bytes reach the file system before
// it returns. templateText is the template, read when the SAMI file's head
// was copied, else read here for a format that needs it. timingFile is the
// label track the times come from, if any.
void WriteOutputs(CaptionText& caption, FrameTable firstEntry,
                  const BoundedString<255>& baseName, TemplateText& templateText,
                  std::string_view timingFile, OutputFiles& outputs);

// Writes the studio page of the song into output: its caption lines, the
// colours and settings, the intro file's blocks, and the times of
// firstEntry (none for a song without timing). REQUIRES: the caption
// lines' beginning was set.
void WriteStudioPage(TextFile& output, CaptionText& caption, FrameTable firstEntry,
                     const ColourTable& table, const KaraokeSettings& settings,
                     const BoundedString<255>& baseName, IntroText& intro);

// Puts every chosen output in place of the file at its path in one step
// (CommitFiles), then shows the console's line for each file made.
void CommitOutputs(OutputFiles& outputs);

#endif  // VORNA_OUTPUTS_H_
