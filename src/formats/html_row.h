#ifndef VORNA_FORMATS_HTML_ROW_H_
#define VORNA_FORMATS_HTML_ROW_H_

#include <string>
#include <string_view>

#include "formats/row_text.h"

// A row as the tag-and-entity text of SubRip and WebVTT cues: each run in
// its colour's tags (openRun(colour) and closeRun, none for a run without a
// colour), the styles as <i> <b> <u> <s> inside them, closed before every
// run's end and opened again after the next one's start, so that the tags
// nest; '<', '&' and '>' as entities and leading blanks as no-break spaces.
class HtmlRowVisitor : public RowVisitor {
 public:
  // Appends the opening tag of a run in colour.
  using RunTag = void (*)(std::string& out, std::string_view colour);

  HtmlRowVisitor(std::string& out, RunTag openRun, std::string_view closeRun)
      : out_(out), openRun_(openRun), closeRun_(closeRun) {}

  void BeginRun(std::string_view colour) override;
  void Character(std::string_view utf8, bool leadingBlank) override;
  void Text(std::string_view plain) override { out_ += plain; }
  void Style(TextStyle style, bool on) override;
  // After the row's last run.
  void EndRow();

 private:
  void CloseStyles();
  void OpenStyles();

  std::string& out_;
  RunTag openRun_;
  std::string_view closeRun_;
  bool inColouredRun_ = false;
  bool styles_[kTextStyleCount] = {};
  int stylesOn_ = 0;  // how many of styles_ are on
};

#endif  // VORNA_FORMATS_HTML_ROW_H_
