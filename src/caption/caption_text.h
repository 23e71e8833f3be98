#ifndef VORNA_CAPTION_CAPTION_TEXT_H_
#define VORNA_CAPTION_CAPTION_TEXT_H_

// The caption text and its caption lines.
//
// CaptionText is the caption text's one owner: the source dialogue opens it,
// the frame table phase reads its first token (the frame rate, when it gives
// one) and the generator and the check that runs ahead of it read its
// caption lines. It is read once, whole, into memory, the first time
// anything reads it; every later reading works on those bytes.
//
// Its encoding is decided once, on all of its bytes (after a UTF-8 mark,
// which the text layer skips): a text that is UTF-8 throughout has the
// colour marker '\xA7' in its UTF-8 form, the two bytes C2 A7, so that the
// A7 that ends other characters ("\xC3\xA7" among them) is text; any other
// text has the single byte A7 as its marker. Text in ASCII reads the same
// either way. A text in UTF-16 is the handled stop when it is first read.
//
// The caption lines. The text from where they begin is a sequence of
// physical lines, each read cut to 250 characters: in a UTF-8 text a cut
// never falls inside a character, and any other text is cut at 250 bytes
// (there a byte is a character). A physical line that is
// exactly "<intro>" holds no caption line: it marks an intro point before the
// caption line that follows. Every other physical line holds one caption
// line more than it holds '|' marks. The first physical line is taken as it
// stands (leading blanks kept, an empty line is an empty caption line);
// before every later physical line the blanks and line ends are skipped,
// except right after an intro line, whose following physical line is taken
// as it stands, whatever it holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "karaoke/caption_line.h"
#include "karaoke/colour_table.h"
#include "textio/bounded_string.h"
#include "textio/text_bytes.h"
#include "textio/text_file.h"

// A physical line longer than the part read of it: where it begins in the
// text's bytes, and its length in characters (bytes in a text that is not
// UTF-8).
struct CutSourceLine {
  std::size_t begin;
  std::int64_t length;
};

// What the caption lines hold, in one walk: their number, their syllable
// marks, the marks of the last line, and the physical lines cut short.
struct CaptionTally {
  std::int64_t lineCount = 0;
  std::int64_t markCount = 0;
  std::int16_t lastLineMarks = 0;
  std::vector<CutSourceLine> cutLines;
};

struct CaptionText {
  TextFile file;
  // The bytes of the text up to the end of its data (the first 0x1A or the
  // end of the file), once read.
  std::string data;
  bool loaded = false;
  // Where the first token ends, and where the caption lines begin.
  std::size_t afterFirstTokenLine = 0;
  std::size_t linesBegin = 0;
  // Decided on loading: the colour marker of every caption line, and the
  // index in data of the first byte that is not UTF-8 (npos for UTF-8).
  std::string_view colourMarker = kColourMarkerSingleByte;
  std::size_t firstInvalidUtf8 = std::string_view::npos;
  // TallyCaptionText's, for the caption lines from linesBegin (reset when
  // they are set).
  std::optional<CaptionTally> tally;
};

// Binds the path and opens the caption text, unchecked; returns the error
// number taken (0 when it opened).
unsigned OpenCaptionText(CaptionText& caption, std::string_view path);

// The first token of the text, after any blanks and line ends: at most 64
// bytes of the run of bytes above 0x20; empty when the text holds none.
// Unchecked: a caption text that does not open gives no token (the failure
// is dropped). A text that opens but cannot be read is the error report.
BoundedString<kRateTokenBytes> ReadFirstCaptionToken(CaptionText& caption);

// Where the caption lines begin: on the line after the one in which the
// first token ends (the token gave the frame rate), or at the very start of
// the text. BeginCaptionLinesAtStart is checked: a caption text that still
// does not open is the error report with its error number.
void BeginCaptionLinesAfterFirstToken(CaptionText& caption);
void BeginCaptionLinesAtStart(CaptionText& caption);

// The line of the caption text (from 1) that holds the first byte of text,
// a view into the text's bytes (a caption line's text); 0 for any other.
std::int64_t CaptionLineNumber(const CaptionText& caption, std::string_view text);

// Releases the file, checked. The bytes read stay.
void CloseCaptionText(CaptionText& caption);

// A walk through the caption lines. REQUIRES: the caption lines' beginning
// was set (BeginCaptionLines*); the text outlives the reader.
struct CaptionReader {
  explicit CaptionReader(const CaptionText& caption)
      : data(caption.data),
        next(caption.linesBegin),
        utf8(caption.colourMarker == kColourMarkerUtf8) {}

  std::string_view data;
  std::size_t next;              // index in data of the next physical line
  bool utf8;                     // the cut counts characters, not bytes
  std::string_view sourceLine;   // the physical line being cut
  // Where that line begins in data, its length in bytes before the cut, and
  // whether the cut dropped part of it.
  std::size_t sourceBegin = 0;
  std::size_t sourceLength = 0;
  bool sourceCut = false;
  std::size_t scanPos = 0;       // index in sourceLine of the next byte
  bool started = false;
};

// Cuts the next caption line into line; returns false, cutting nothing,
// when the text holds no more. The first call always gives a line.
bool ReadCaptionLine(CaptionReader& reader, CaptionLine& line);

// The tally of the caption lines from where they begin: made on the first
// call for those lines and kept in the caption text (the frame table phase
// and the generator both need it, and the walk costs a pass over the text).
const CaptionTally& TallyCaptionText(CaptionText& caption);

// The caption text's notices on the console, before the first SYNC block:
// one line when a text read with the single-byte marker holds the UTF-8
// one (it names the first line that is not UTF-8), and one line for every
// physical line longer than the 250 characters read of it (its line number in
// the file and its length, in characters in a UTF-8 text, in bytes in any
// other). Nothing when the text gives no cause.
void ShowCaptionTextNotices(const CaptionText& caption,
                            const CaptionTally& tally);

#endif  // VORNA_CAPTION_CAPTION_TEXT_H_
