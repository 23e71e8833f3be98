#ifndef VORNA_FORMATS_HTML_ROW_H_
#define VORNA_FORMATS_HTML_ROW_H_

#include <string>
#include <string_view>

#include "formats/row_text.h"

// How one of the tag-and-entity formats writes a row: the tags of a
// coloured run and of each style, and the characters it must write so that
// they show as text.
struct HtmlRowForm {
  // Appends the opening tag of a run in colour.
  using RunTag = void (*)(std::string& out, std::string_view colour);
  // Appends the text a character of the row shows as (no leading blank).
  using CharacterText = void (*)(std::string& out, std::string_view utf8);

  RunTag openRun;
  std::string_view closeRun;
  std::string_view openStyle[kTextStyleCount];
  std::string_view closeStyle[kTextStyleCount];
  CharacterText character;
};

// A row as the tag-and-entity text of SubRip and WebVTT cues: each run in
// its colour's tags (none for a run without a colour), the styles inside
// them, nested as they were opened: a style's end first ends the styles
// opened after it and opens them again after it, and every style is closed
// before a run's end and opened again, in the same order, after the next
// one's start. Leading blanks are no-break spaces.
class HtmlRowVisitor : public RowVisitor {
 public:
  HtmlRowVisitor(std::string& out, const HtmlRowForm& form) : out_(out), form_(form) {}

  void BeginRun(std::string_view colour) override;
  void Character(std::string_view utf8, bool leadingBlank) override;
  void Text(std::string_view plain) override { out_ += plain; }
  void Style(TextStyle style, bool on) override;
  // After the row's last run.
  void EndRow();

 private:
  void CloseOpen(int from);
  void Reopen(int from);

  std::string& out_;
  const HtmlRowForm& form_;
  bool inColouredRun_ = false;
  TextStyle open_[kTextStyleCount] = {};  // the styles on, in the order they began
  int openCount_ = 0;
};

// U+2060, a character that shows nothing and joins what it stands between:
// written after a character that a reader would otherwise take, with what
// follows it, for mark-up of its own (FFmpeg and mpv turn SubRip and WebVTT
// cues into ASS, where "\N" is a line break and "{\an8}" moves the row).
inline constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";

#endif  // VORNA_FORMATS_HTML_ROW_H_
