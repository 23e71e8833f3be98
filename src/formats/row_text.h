#ifndef VORNA_FORMATS_ROW_TEXT_H_
#define VORNA_FORMATS_ROW_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "karaoke/caption_writers.h"
#include "textio/bounded_string.h"

// How the bytes of a row are to be read: UTF-8 (the caption text was UTF-8
// throughout) or Windows-1252 (any other text: Latin-1 read as its superset).
enum class TextEncoding { kUtf8, kWindows1252 };

// The caption mark-up that every format has a form of.
enum class TextStyle { kItalic, kBold, kUnderline, kStrikeOut };
constexpr int kTextStyleCount = 4;

// What a format does with the parts of a row. Text comes as UTF-8, one
// character at a time; a blank in front of every other character of the
// row is leading. Control characters reach the format as blanks.
class RowVisitor {
 public:
  virtual ~RowVisitor() = default;
  // A run begins, right before its first character or style (a run
  // without any is left out); colour is "RRGGBB" in hexadecimal digits, or empty when the
  // run has no colour of its own or its colour value is none.
  virtual void BeginRun(std::string_view colour) = 0;
  virtual void Character(std::string_view utf8, bool leadingBlank) = 0;
  // Several characters at once, none leading and none that any format
  // reserves: ASCII from the blank to '~' but < > & { } and backslash.
  virtual void Text(std::string_view plain) = 0;
  virtual void Style(TextStyle style, bool on) = 0;
};

// The mark-up met in a row that no format but SAMI has: the first such tag
// of the run, whole ("<font color=red>"), kept for its notice.
struct MarkupNotices {
  std::string firstOtherTag;
};

// Walks a row's runs: tags <i> <b> <u> <s> and their ends (any case) become
// styles, balanced per row: an end without its start is dropped, and every
// style still on is ended at the row's end. Every other tag ('<', a letter
// or '/', up to the next '>') is left out and noted. The entities &amp;
// &lt; &gt; &quot; &nbsp; are read as their characters. Returns whether the
// row shows any character other than a blank.
bool VisitRow(const RunRow& row, TextEncoding encoding, RowVisitor& visitor,
              MarkupNotices& notices);

// A row walked once, as VisitRow walks it, and kept as the calls the walk
// made, so that every format is given the row without walking it again.
// The kept calls point into the row's text and colours: the row must
// outlive the replays.
class RecordedRow {
 public:
  // Walks row (VisitRow), its notices going to notices, keeping its calls.
  void Record(const RunRow& row, TextEncoding encoding, MarkupNotices& notices);
  // Makes the same calls on visitor; returns what VisitRow returned.
  bool Replay(RowVisitor& visitor) const;

 private:
  enum class CallKind : std::uint8_t { kBeginRun, kCharacter, kText, kStyle };
  struct Call {
    CallKind kind;
    bool flag;             // kCharacter: leading; kStyle: on
    TextStyle style;       // kStyle
    std::uint8_t length;   // kCharacter: its bytes in bytes
    char bytes[4];         // kCharacter
    std::string_view text;  // kBeginRun: the colour; kText: the text
  };
  class Recorder;

  std::vector<Call> calls_;
  bool shown_ = false;
};

// The text with its ASCII capitals made small (tag and property names of a
// template or an intro file; other bytes are kept).
std::string Lowered(std::string_view text);

// "RRGGBB" as six hexadecimal digits, or empty for any other value.
std::string_view HexColour(const ColourValue& value);

// Appends a time as h:mm:ss with the fraction after separator: three
// digits of milliseconds (fractionDigits 3, time in milliseconds) or two of
// centiseconds (2, time in centiseconds). hourDigits is the hours' least
// width; a negative time is 0.
void AppendClockTime(std::string& out, std::int64_t time, int hourDigits,
                     char separator, int fractionDigits);

// A cue's two times in one format's form (AppendClockTime's), the end kept:
// a screen's end is most often the next screen's start.
class CueTimes {
 public:
  CueTimes(int hourDigits, char separator, int fractionDigits)
      : hourDigits_(hourDigits), separator_(separator), fractionDigits_(fractionDigits) {}
  // Appends start, between, end.
  void Append(std::string& out, std::int64_t start, std::string_view between,
              std::int64_t end);

 private:
  int hourDigits_;
  char separator_;
  int fractionDigits_;
  std::int64_t lastEnd_ = -1;
  std::string lastEndText_;
};

#endif  // VORNA_FORMATS_ROW_TEXT_H_
