#ifndef VORNA_PROGRAM_H_
#define VORNA_PROGRAM_H_

#include <optional>
#include <string_view>

#include "caption/caption_text.h"
#include "textio/bounded_string.h"
#include "outputs.h"
#include "textio/text_file.h"
#include "timing_source.h"

// What the command line gives the run.
struct RunOptions {
  // The answer to the source dialogue's first question. With a name the
  // program never waits for Enter, and a missing caption text ends the run.
  std::optional<std::string_view> songName;
  // The answer to the frame rate question, when it is asked.
  std::optional<std::string_view> rate;
  // The files to write, and when the display is cleared at the end.
  OutputChoice outputs;
  // Where the times come from; without it the frame list, else the label
  // track.
  std::optional<TimingSource> timing;
};

// The program: banner, source dialogue, template copy, frame table,
// generation, closes. Returns the exit code: 0 after a complete run (and
// only then), 1 after a handled stop, the error number after an error
// report, 255 after a break. The outputs (sortie/NAME.smi, or the files of
// the formats chosen, the label track among them) replace
// the files at their paths together, only when the run completes, before
// the completion line and the final wait.
// REQUIRES: the console is bound (a ConsoleSession, or BindConsole).
int RunProgram(const RunOptions& options = {});

// Writes the start-up banner to ConsoleOut.
void ShowBanner();

// The source dialogue: asks for the base name until the caption text opens
// (or fails otherwise than "not found"), opens the timing into frameFile
// (the one givenTiming names, else the frame list, else the label track in
// its place), creates the temporary file of each chosen output.
// A name typed as its caption text's path is taken as the plain name; one
// that names another folder (or, on Windows, a device) is refused and asked
// again. A given name is the only answer, shown after the input marker as the
// keyboard's echo shows a typed one: its missing caption text is the handled
// stop. Does not return when the timing it looks for does not exist or the
// output path names one of the run's inputs.
TimingSource OpenSourceFiles(CaptionText& caption, TextFile& frameFile,
                             OutputFiles& outputs, BoundedString<255>& baseName,
                             std::optional<std::string_view> givenName = std::nullopt,
                             std::optional<TimingSource> givenTiming = std::nullopt);

#endif  // VORNA_PROGRAM_H_
