#ifndef VORNA_COLOUR_CAPTION_WRITERS_H_
#define VORNA_COLOUR_CAPTION_WRITERS_H_

#include <cstdint>

#include "colour/colour_table.h"
#include "frontend/bounded_string.h"
#include "frontend/text_file.h"

// The colour marker that opens and closes a colour switch.
constexpr char kColourMarker = static_cast<char>(0xA7);

// Marks inside a caption line: '&' opens the next syllable, '|' is skipped,
// a colour switch is marker, optional '+' (persistent), name, marker. No mark
// and no byte of a switch is written; every other byte is copied unchanged.
// A marker with no closing marker among the rendered bytes is no switch: it
// is written as text, and what follows it is rendered as usual.
//
// Each writer copies currentColour, reopens output for appending and writes
// one output line of font runs: "<font color=#" value ">" ... "</font>" CR LF,
// with a run boundary "</font><font color=#" value ">" between its parts
// (written even when a part is empty) and at every colour switch. count is
// the number of bytes of line to render (at most its length is rendered); j
// the syllable number from 1. A persistent colour switch replaces
// currentColour. An unknown colour name is the unknown-colour stop, an I/O
// error the error report.

// The whole line in unsung.
void WritePlainLine(TextFile& output, const BoundedString<255>& line,
                    std::int32_t count, const ColourTable& table,
                    ColourEntry& currentColour);
// The prefix and syllables 1 to j in sung, the rest in unsung.
void WriteSungLine(TextFile& output, const BoundedString<255>& line,
                   std::int16_t count, std::int16_t j, const ColourTable& table,
                   ColourEntry& currentColour);
// The prefix and syllables before j in sung, syllable j in singing, the rest
// in unsung.
void WriteSingingLine(TextFile& output, const BoundedString<255>& line,
                      std::int16_t count, std::int16_t j,
                      const ColourTable& table, ColourEntry& currentColour);

// Collects the name of one colour switch: the bytes after position (1-based)
// up to the next stop byte; position ends on the stop byte. Without a stop
// byte, name holds the rest of the line and position ends one past its last
// byte; nothing beyond the line is read. REQUIRES: position >= 0.
void ReadColourName(const BoundedString<255>& line, std::int16_t& position,
                    char stop, BoundedString<255>& name);

#endif  // VORNA_COLOUR_CAPTION_WRITERS_H_
