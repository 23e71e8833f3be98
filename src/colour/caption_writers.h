#ifndef VORNA_COLOUR_CAPTION_WRITERS_H_
#define VORNA_COLOUR_CAPTION_WRITERS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "colour/colour_table.h"
#include "textio/bounded_string.h"
#include "textio/text_bytes.h"
#include "textio/text_file.h"

// Marks inside a caption line: '&' opens the next syllable, '|' is skipped,
// a colour switch is marker, optional '+' (persistent), name, marker. No mark
// and no byte of a switch is written; every other byte is copied unchanged.
// A marker with no closing marker after it in the line is no switch: it is
// written as text, and what follows it is rendered as usual.
//
// marker is the colour marker of the caption text the line comes from, one
// of two: kColourMarkerSingleByte (the byte A7) or kColourMarkerUtf8
// (C2 A7), for the opening and the closing marker alike. With the UTF-8
// form an A7 or a C2 that is not part of a whole marker is text.
//
// Each writer copies currentColour and writes one output line of font runs
// to output, which is open for writing: "<font color=#" value ">" ...
// "</font>" CR LF, with a run boundary "</font><font color=#" value ">"
// between its parts (written even when a part is empty) and at every colour
// switch. j is the syllable number from 1. A persistent colour switch
// replaces currentColour. An unknown colour name is the unknown-colour stop,
// an I/O error the error report.

// The whole line in unsung.
void WritePlainLine(TextFile& output, std::string_view line,
                    std::string_view marker, const ColourTable& table,
                    ColourEntry& currentColour);
// The prefix and syllables 1 to j in sung, the rest in unsung.
void WriteSungLine(TextFile& output, std::string_view line,
                   std::string_view marker, std::int16_t j,
                   const ColourTable& table, ColourEntry& currentColour);
// The prefix and syllables before j in sung, syllable j in singing, the rest
// in unsung.
void WriteSingingLine(TextFile& output, std::string_view line,
                      std::string_view marker, std::int16_t j,
                      const ColourTable& table, ColourEntry& currentColour);

// Collects the name of one colour switch: the bytes after index at (the
// last byte of the opening marker, or the '+' of a persistent switch) up to
// the next stop marker; at ends on the stop marker's first byte. Without a
// stop marker, name holds the rest of the line and at ends on the line's
// end; nothing beyond the line is read.
void ReadColourName(std::string_view line, std::size_t& at,
                    std::string_view stop, BoundedString<255>& name);

#endif  // VORNA_COLOUR_CAPTION_WRITERS_H_
