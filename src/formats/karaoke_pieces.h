#ifndef VORNA_FORMATS_KARAOKE_PIECES_H_
#define VORNA_FORMATS_KARAOKE_PIECES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "karaoke/caption_writers.h"
#include "karaoke/colour_table.h"
#include "formats/karaoke_ass.h"
#include "formats/row_text.h"

// A caption line cut into the pieces of the \kf form: the text before its
// first syllable (lead) and each syllable's text, one per syllable mark
// (marks inside a colour switch, which show no text, come last and empty),
// each cut again wherever a colour switch or a style begins, with the
// colours the caption writers give it: unsung as the line is previewed,
// singing as its syllable is sung, sung once the whole line is.
struct LinePieces {
  std::vector<KaraokePiece> lead;
  std::vector<std::vector<KaraokePiece>> syllables;
};

// The pieces of line, whose syllable marks number markCount, from the
// colour in effect (currentColour, which a persistent switch replaces as
// the writers do; a switch to a colour the table lacks changes nothing). Text is walked as VisitRow walks a row (mark-up to
// styles, other tags left out and noted in notices).
LinePieces CutLinePieces(std::string_view line, std::int16_t markCount,
                         std::string_view marker, const ColourTable& table,
                         ColourEntry& currentColour, TextEncoding encoding,
                         MarkupNotices& notices);

#endif  // VORNA_FORMATS_KARAOKE_PIECES_H_
