#ifndef VORNA_COLOUR_CAPTION_WRITERS_H_
#define VORNA_COLOUR_CAPTION_WRITERS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "karaoke/colour_table.h"

// A run of text in one colour: its text is RunRow::text from begin up to
// the next run's begin (or the text's end). colour is a colour value as
// color.ini gives it; empty for text that has no colour of its own.
struct ColourRun {
  std::size_t begin = 0;
  ColourValue colour;
};

// One row of the display: the runs' text back to back, and the runs in
// order. A run may be empty; every run boundary the writers make is kept.
struct RunRow {
  std::string text;
  std::vector<ColourRun> runs;

  std::string_view RunText(std::size_t r) const {
    std::size_t end = r + 1 < runs.size() ? runs[r + 1].begin : text.size();
    return std::string_view(text).substr(runs[r].begin, end - runs[r].begin);
  }
};

// Marks inside a caption line: '&' opens the next syllable, '|' is skipped,
// a colour switch is marker, optional '+' (persistent), name, marker. No mark
// and no byte of a switch reaches a run; every other byte is copied
// unchanged. A marker with no closing marker after it in the line is no
// switch: it is text, and what follows it is rendered as usual.
//
// marker is the colour marker of the caption text the line comes from, one
// of two: kColourMarkerSingleByte (the byte A7) or kColourMarkerUtf8
// (C2 A7), for the opening and the closing marker alike. With the UTF-8
// form an A7 or a C2 that is not part of a whole marker is text.
//
// Each writer copies currentColour and fills row (cleared first) with the
// line's runs: one run per part (made even when a part is empty), and one
// more at every colour switch, in the colour of the part's field of the
// entry in effect. j is the syllable number from 1. A persistent colour
// switch replaces currentColour.
//
// Each returns the name of the first unknown colour met (a view into line),
// or nothing when every switch names a colour of the table; on an unknown
// colour the row holds what was rendered before it and the line is left.
using UnknownColour = std::optional<std::string_view>;

// The whole line in unsung.
[[nodiscard]] UnknownColour WritePlainLine(RunRow& row, std::string_view line,
                    std::string_view marker, const ColourTable& table,
                    ColourEntry& currentColour);
// The prefix and syllables 1 to j in sung, the rest in unsung.
[[nodiscard]] UnknownColour WriteSungLine(RunRow& row, std::string_view line,
                   std::string_view marker, std::int16_t j,
                   const ColourTable& table, ColourEntry& currentColour);
// The prefix and syllables before j in sung, syllable j in singing, the rest
// in unsung.
[[nodiscard]] UnknownColour WriteSingingLine(RunRow& row, std::string_view line,
                      std::string_view marker, std::int16_t j,
                      const ColourTable& table, ColourEntry& currentColour);

// The name of one colour switch: the bytes after index at (the last byte of
// the opening marker, or the '+' of a persistent switch) up to the next stop
// marker; at ends on the stop marker's first byte. Without a stop marker,
// the name is the rest of the line and at ends on the line's end; nothing
// beyond the line is read.
std::string_view ReadColourName(std::string_view line, std::size_t& at,
                                std::string_view stop);

#endif  // VORNA_COLOUR_CAPTION_WRITERS_H_
