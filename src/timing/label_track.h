#ifndef VORNA_TIMING_LABEL_TRACK_H_
#define VORNA_TIMING_LABEL_TRACK_H_

// A label track as Audacity exports it (File > Export > Export Labels) and
// imports it: one label a line, its start and its end in seconds, then its
// text, separated by tabs:
//   start TAB end [TAB text]
// A point label has its end equal to its start. A time is decimal digits
// with a point or a comma as the decimal mark ("12.345678", "12,345678",
// "12", ".5"). A line that begins with '\' is the frequency range of the
// label above it, and a line of blanks holds no label: both are skipped.
// Lines end at CR LF, CR or LF; a UTF-8 mark at the start is no part of the
// data; every other byte, 0x1A included, belongs to its line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/text_file.h"

struct Label {
  std::int32_t start = 0;   // milliseconds
  std::int32_t finish = 0;  // milliseconds
  std::int64_t line = 0;    // the line of the file, from 1
  std::string_view text;    // everything after the second tab, as it stands
};

// Where a track of timed syllables comes from: an Audacity label track, or
// the \k tags of an ASS file (timing/ass_timing.h). The console's lines
// about the track say which.
enum class TrackKind { kLabels, kAss };

// The labels in file order; their texts point into data.
struct LabelTrack {
  std::string data;
  std::vector<Label> labels;
  TrackKind kind = TrackKind::kLabels;
};

enum class LabelFault {
  kNone,
  kOneField,     // no tab after the first time
  kNotANumber,   // a time field that is no decimal number
  kNegative,     // a time below 0
  kOutOfRange,   // a time beyond 2147483.647 s (the signed 32-bit milliseconds)
};

// Seconds to milliseconds, rounded to the nearest, halves up, from the
// digits themselves: no binary fraction stands between the text and the
// result. Blanks around the field are allowed. "-0" and "-0.000" are 0.
LabelFault ParseLabelTime(std::string_view field, std::int32_t& milliseconds);

// The first bad line of a label track: what is wrong, its line, and the
// field (or the whole line, for kOneField) that was read.
struct LabelLineFault {
  LabelFault fault = LabelFault::kNone;
  std::int64_t line = 0;
  std::string_view token;
};

// Parses the bytes of a label track (after its UTF-8 mark) into labels,
// which point into data. Stops at the first bad line and returns it;
// fault kNone when every line is good.
LabelLineFault ParseLabelTrack(std::string_view data, std::vector<Label>& labels);

// Reads the open label track file whole into track. Stops: a file in UTF-16
// (the handled stop every reader makes), an I/O error (the error report), a
// bad line (the error report of a bad frame list, 106).
void ReadLabelTrack(TextFile& file, LabelTrack& track);

#endif  // VORNA_TIMING_LABEL_TRACK_H_
