#ifndef VORNA_CAPTION_SYLLABLE_TEXT_H_
#define VORNA_CAPTION_SYLLABLE_TEXT_H_

// The text of each syllable as a label track shows it: the characters a
// reader sees, in UTF-8, on one line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "caption/caption_text.h"
#include "textio/text_bytes.h"

// The texts of a caption line's syllables, one per '&' in order: the bytes
// after the mark up to the next '&' or the line's end, with the colour
// switches (marker, optional '+', name, marker, as the caption writers take
// them) and the mark-up tags ('<' then a letter, '/' or '!', up to the next
// '>' before the next '&') left out; every byte below 0x20 becomes a blank,
// and the blanks at the ends are dropped. A text read with the single-byte
// marker is Windows-1252 and comes out in UTF-8. An '&' inside a colour
// switch opens no syllable that the writers show: the texts of such marks
// come last, empty, so that there is still one text per '&'.
std::vector<std::string> SyllableTexts(std::string_view line,
                                       std::string_view marker);

// The syllables of the whole caption text, in order, with the line of the
// file that holds each. REQUIRES: the caption lines' beginning was set; the
// text outlives the reader.
struct SyllableReader {
  explicit SyllableReader(const CaptionText& caption)
      : marker(caption.colourMarker), lines(caption), counter(caption.data) {}

  std::string_view marker;
  CaptionReader lines;
  LineCounter counter;
  std::vector<std::string> texts;  // the texts of the current caption line
  std::size_t nextText = 0;
  std::int64_t lineNumber = 0;
};

struct Syllable {
  std::string text;
  std::int64_t line = 0;  // the line of the caption text, from 1
};

// The next syllable; false when the caption text holds no more.
bool ReadSyllable(SyllableReader& reader, Syllable& syllable);

#endif  // VORNA_CAPTION_SYLLABLE_TEXT_H_
