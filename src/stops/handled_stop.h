#ifndef VORNA_STOPS_HANDLED_STOP_H_
#define VORNA_STOPS_HANDLED_STOP_H_

// The stops of the layers above the text layer: the handled stops, which
// end the run with the program's own words (exit code 1, no error report),
// and the error report that names what it was making. They are thrown as a
// HandledProgramStop, caught at the top as the ProgramStop it derives from.

#include <cstdint>
#include <source_location>
#include <string_view>

#include "textio/bounded_string.h"
#include "textio/limits.h"
#include "textio/program_stop.h"

enum class StopKind {
  kFrameListMissing,    // "Fichier \".frm\" inexistant"
  kUnknownColour,       // name: the colour
  kFrameTableLimits,    // marks, entries, limit; captionLine
  kOutputIsInput,       // file: the output, other: the input
  kCaptionTextMissing,  // file: the caption text looked for (a given name)
  kNotAWorkingFolder,   // file: the folder, other: what it lacks, in words
  kOutputFolderIsAFile, // file: the folder
};

// Which limit of the frame table a stop broke.
enum class FrameTableLimit { kOnePerMark, kAtLeastOne, kOneAfterLastLine };

// What an upper layer's stop knows beyond the file; every field may be
// empty (0).
struct StopDetail {
  // The other file (kOutputIsInput: the input; kFrameTableLimits: the label
  // track read in place of the frame list) and the unknown colour's name.
  BoundedString<kMaxPathLength> other;
  BoundedString<kMaxPathLength> name;
  // The caption line concerned: its line in the caption text (from 1).
  std::int64_t captionLine = 0;
  // kFrameTableLimits: the syllable marks, the entries and the limit.
  std::int64_t marks = 0;
  std::int64_t entries = 0;
  FrameTableLimit limit = FrameTableLimit::kOnePerMark;
  // Error 205 or 207 while the frame table is made: the pair (from 1) whose
  // time could not be made, 0 elsewhere; a label track's label is named by
  // its line (the file part's line).
  std::int64_t pair = 0;
  // Error 207 from a time that an option or a setting moved: its name.
  std::string_view setting;
};

// All a stop knows: the file part of the text layer, and the detail.
struct StopContext : TextStopContext, StopDetail {};

struct HandledProgramStop : ProgramStop {
  // Which handled stop, when kind is TextStopKind::kHandled.
  StopKind handledKind = StopKind::kFrameListMissing;
  StopDetail detail;
};

// A handled stop of the given kind, exit code 1.
[[noreturn]] void HandledStop(StopKind kind, const StopContext& context = {});

// The error report n at the given place, with the detail of what was being
// made.
[[noreturn]] void ErrorStop(int n, const StopContext& context,
                            std::source_location where);

// The whole context of any stop: its file part, and the detail of an upper
// layer's stop (empty for the text layer's).
StopContext ContextOf(const ProgramStop& stop);

#endif  // VORNA_STOPS_HANDLED_STOP_H_
