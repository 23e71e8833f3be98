#ifndef VORNA_PROGRAM_H_
#define VORNA_PROGRAM_H_

#include <optional>
#include <string_view>

#include "caption/caption_text.h"
#include "textio/bounded_string.h"
#include "textio/text_file.h"

// The program: banner, source dialogue, template copy, frame table,
// generation, closes. Returns the exit code: 0 after a complete run (and
// only then), 1 after a handled stop, the error number after an error
// report, 255 after a break. The output replaces sortie/NAME.smi only when
// the run completes. A given name answers the source dialogue's first
// question.
// REQUIRES: the console is bound (a ConsoleSession, or BindConsole).
// With labelTrack, sortie/NAME.labels.txt is written too, and replaces the
// file at its path together with the SAMI file.
int RunProgram(std::optional<std::string_view> givenName = std::nullopt,
               bool labelTrack = false);

// Writes the start-up banner to ConsoleOut.
void ShowBanner();

// Where the syllable times come from: entree/NAME.frm, or, when it does not
// exist, the label track entree/NAME.labels.txt.
enum class TimingSource { kFrameList, kLabelTrack };

// The source dialogue: asks for the base name until the caption text opens
// (or fails otherwise than "not found"), opens the frame list (or the label
// track in its place, into frameFile), creates the output's temporary file.
// A given name is the first answer, shown after the input marker as the
// keyboard's echo shows a typed one; the questions after it read the
// keyboard. Does not return when neither the frame list nor the label track
// exists or the output path names one of the run's inputs.
TimingSource OpenSourceFiles(CaptionText& caption, TextFile& frameFile,
                             TextFile& outputFile, BoundedString<255>& baseName,
                             std::optional<std::string_view> givenName = std::nullopt);

#endif  // VORNA_PROGRAM_H_
