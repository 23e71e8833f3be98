#ifndef VORNA_SAMI_CAPTION_READER_H_
#define VORNA_SAMI_CAPTION_READER_H_

// Cuts the caption text into caption lines.
//
// The caption text is a sequence of physical lines, each read cut to 250
// bytes. A physical line that is exactly "<intro>" holds no caption line: it
// marks an intro point before the caption line that follows. Every other
// physical line holds one caption line more than it holds '|' marks.
//
// The generator and the check that runs ahead of it both walk the caption
// text through these two calls, so both see the same caption lines:
//   ReadFirstCaptionLine(reader, line, atIntro);
//   while (ReadNextCaptionLine(reader, line, introPassed)) ...
// Every read is checked: an I/O failure is an IoErrorStop.

#include <cstdint>

#include "frontend/bounded_string.h"
#include "frontend/text_file.h"

constexpr std::size_t kSourceLineCapacity = 250;
constexpr char kSyllableMark = '&';
constexpr char kLineSplitMark = '|';

// One caption line: '&', colour markers and colour names included, '|'
// excluded. charCount is the length of text, markCount its number of '&'.
struct CaptionLine {
  BoundedString<kSourceLineCapacity> text;
  std::int16_t charCount = 0;
  std::int16_t markCount = 0;
};

// The reading state over one caption text.
struct CaptionReader {
  explicit CaptionReader(TextFile& source) : file(&source) {}

  TextFile* file;
  // The physical line being cut, and the 1-based position in it of the next
  // byte to take.
  BoundedString<kSourceLineCapacity> sourceLine;
  std::int16_t scanPos = 1;
};

// Reads the physical line at the file's position as it stands (leading
// blanks kept, an empty line is an empty caption line) and cuts the first
// caption line from it. When that physical line is "<intro>", atIntro() is
// called first, then the following physical line is read the same way and
// taken as caption text whatever it holds.
// REQUIRES: reader was just made on a file open for reading.
template <typename AtIntro>
void ReadFirstCaptionLine(CaptionReader& reader, CaptionLine& line,
                          AtIntro&& atIntro);

// Moves to the next caption line and cuts it; returns false, reading no
// line, when the caption text holds no more. Between physical lines every
// byte of 0x20 or less is skipped, blank lines and leading blanks included,
// except after an intro line: the physical line after "<intro>" is read as it
// stands. introPassed tells whether an intro line was passed on the way.
bool ReadNextCaptionLine(CaptionReader& reader, CaptionLine& line,
                         bool& introPassed);

// The cutting rule: takes bytes from scanPos up to the next '|' (which stays
// at scanPos) or the end of sourceLine, counting them and their '&' marks.
void CutCaptionLine(CaptionReader& reader, CaptionLine& line);

// Reads the next physical line into sourceLine; scanPos becomes 1. Returns
// true when it is an intro line.
bool ReadSourceLine(CaptionReader& reader);

// What the whole caption text from the reader's position holds: its number
// of caption lines, of syllable marks, and the marks of its last line.
struct CaptionTally {
  std::int64_t lineCount = 0;
  std::int64_t markCount = 0;
  std::int16_t lastLineMarks = 0;
};

// Reads the caption text to its end through the calls above, intro lines
// passed over. REQUIRES: as ReadFirstCaptionLine.
CaptionTally TallyCaptionText(CaptionReader& reader);

template <typename AtIntro>
void ReadFirstCaptionLine(CaptionReader& reader, CaptionLine& line,
                          AtIntro&& atIntro) {
  if (ReadSourceLine(reader)) {
    atIntro();
    ReadSourceLine(reader);
  }
  CutCaptionLine(reader, line);
}

#endif  // VORNA_SAMI_CAPTION_READER_H_
