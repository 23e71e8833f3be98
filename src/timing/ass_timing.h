#ifndef VORNA_TIMING_ASS_TIMING_H_
#define VORNA_TIMING_ASS_TIMING_H_

// A karaoke timing in Advanced SubStation Alpha, as Aegisub's karaoke mode
// writes it: in the [Events] section, one Dialogue event per sung line,
// whose Text gives each syllable its duration in centiseconds with a tag of
// the \k family in front of it:
//   Dialogue: 0,0:00:02.00,0:00:05.00,Default,,0,0,0,,{\k50}Frè{\kf40}re ...
// The first syllable starts at the event's start, each one where the one
// before it ends; \k, \K, \kf and \ko only draw the syllable differently. A
// tag followed by no text times a gap, no syllable; text before the first
// tag belongs to no syllable. The section's Format line names the fields in
// any order (Text last, taking the rest of the line); without one, the
// fields are those of v4+. Comment events, lines starting with ';', blank
// lines, the other event kinds (Picture, Sound, Movie, Command) and every
// other section are passed over; lines end at CR LF, CR or LF, and a UTF-8
// mark at the start is no part of the data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/text_file.h"
#include "timing/label_track.h"

enum class AssFault {
  kNone,
  kNoEvents,        // no [Events] section
  kNotAnEvent,      // a line of [Events] that is no event, no Format, no comment
  kBadFormat,       // a Format line without Start or Text, or Text not last
  kMissingFields,   // an event with fewer fields than its Format names
  kBadTime,         // a Start that is no h:mm:ss.cc time
  kBadDuration,     // a \k tag whose value is no whole number of centiseconds
  kNegativeDuration,
  kTimeOutOfRange,  // a syllable that would end past 2147483647 ms
};

// The first fault of a file: what is wrong, its line (0 for the file as a
// whole) and the text that was read.
struct AssLineFault {
  AssFault fault = AssFault::kNone;
  std::int64_t line = 0;
  std::string_view token;
};

// What the events' order says of the file, for the console's notices: the
// events are read in the order of their starts (those that start together
// in file order), whatever their order in the file.
struct AssEventNotices {
  // Events that start before an event above them in the file; the first
  // such event and the one above it that starts later.
  std::int64_t outOfOrder = 0;
  std::int64_t firstOutOfOrderLine = 0;
  std::int64_t firstOutOfOrderAbove = 0;
  // Events that start before the end of the event before them (in time
  // order) of the same style and layer, the same row on screen; the first
  // such pair.
  std::int64_t overlapping = 0;
  std::int64_t firstOverlapLine = 0;
  std::int64_t firstOverlapOther = 0;
  std::string firstOverlapStyle;
};

// Parses the bytes of an ASS file (its UTF-8 mark skipped) into track: its
// syllables as labels in time order, their start and end in milliseconds,
// the line of their event, and their text as it shows (override blocks left
// out, \h \n \N as blanks, \{ \} as braces, a backslash's word joiner
// dropped), held in track.data. Stops at the first fault and returns it;
// fault kNone when the file is good.
AssLineFault ParseAssTiming(std::string_view data, LabelTrack& track,
                            AssEventNotices& notices);

// Reads the open ASS file whole into track (kind kAss). Stops: a file in
// UTF-16, an I/O error, a fault of the file (the error report of a bad frame
// list, 106, naming the file, the line and the token; 207 for a time past
// the 32-bit range).
void ReadAssTiming(TextFile& file, LabelTrack& track, AssEventNotices& notices);

// The notices of the events' order on the console; nothing when there is
// none to give.
void ShowAssEventNotices(const AssEventNotices& notices, std::string_view assPath);

#endif  // VORNA_TIMING_ASS_TIMING_H_
