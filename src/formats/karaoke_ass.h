#ifndef VORNA_FORMATS_KARAOKE_ASS_H_
#define VORNA_FORMATS_KARAOKE_ASS_H_

// The karaoke as its community writes ASS: one Dialogue event per caption
// line on its row, from the moment the line appears to the moment it is
// cleared or replaced there, and a \kf tag per syllable, which libass draws
// as a fill that sweeps the syllable from left to right during its own
// time. The rows are two styles pinned at fixed heights: the upper row's
// bottom and the lower row's top, so that a row that wraps grows away from
// the other.
//
// Times are centiseconds. Each tag's duration is the difference of the
// rounded times at its two ends, so every syllable's fill starts at its own
// start and ends at its own end, to the centisecond: a leading \k times the
// wait from the event's start to the first syllable, an empty \k each gap
// between two syllables.
//
// Colours: before its start a syllable shows in the secondary colour (its
// unsung one); the fill is the primary colour (its singing one); at its
// end a transform turns the primary colour to its sung one. Text before
// the first syllable is unsung, then sung from the first syllable's start.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/row_text.h"
#include "formats/template_style.h"

// Text in one set of colours, each "RRGGBB" or empty for the style's.
struct KaraokePiece {
  std::string text;  // UTF-8, as it shows
  std::string unsung;
  std::string singing;
  std::string sung;
  // The caption mark-up switched on or off right before the text.
  std::vector<std::pair<TextStyle, bool>> styles;
};

struct KaraokeSyllable {
  std::int32_t start = 0;  // milliseconds
  std::int32_t end = 0;
  std::vector<KaraokePiece> pieces;
};

// A caption line on one row; a line without syllables (an intro screen's
// row) shows its lead in its unsung colours throughout.
struct KaraokeRowLine {
  bool lowerRow = false;
  std::int32_t appear = 0;  // milliseconds
  std::int32_t clear = 0;
  std::vector<KaraokePiece> lead;  // before the first syllable
  std::vector<KaraokeSyllable> syllables;
  // Events of one layer only push each other aside when they meet on
  // screen.
  int layer = 0;
};

// The script's head, from its UTF-8 mark up to the [Events] section's
// Format line: the template's title, the play resolution (the 640x480
// layout scaled to it), the two row styles in its font family, size,
// weight, colour and background (an opaque box) where it gives them.
std::string KaraokeAssHeader(const TemplateStyle& style, int playWidth = 640,
                             int playHeight = 480);

// Appends line's Dialogue event, CR LF at its end. The text is escaped as
// the screens' ASS is: '{' '}' as \{ \}, a backslash followed by a word
// joiner, leading blanks as \h; a syllable without text gets a word joiner,
// so that it is still a syllable. A line without syllables that rounds to
// no length is left out; a line with syllables never is.
void AppendKaraokeEvent(const KaraokeRowLine& line, std::string& out);

#endif  // VORNA_FORMATS_KARAOKE_ASS_H_
