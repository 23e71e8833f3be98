#include "formats/html_row.h"

namespace {

constexpr std::string_view kOpenTags[kTextStyleCount] = {"<i>", "<b>", "<u>", "<s>"};
constexpr std::string_view kCloseTags[kTextStyleCount] = {"</i>", "</b>", "</u>", "</s>"};

}  // namespace

void HtmlRowVisitor::CloseStyles() {
  if (stylesOn_ == 0) return;
  for (int s = kTextStyleCount - 1; s >= 0; --s) {
    if (styles_[s]) out_ += kCloseTags[s];
  }
}

void HtmlRowVisitor::OpenStyles() {
  if (stylesOn_ == 0) return;
  for (int s = 0; s < kTextStyleCount; ++s) {
    if (styles_[s]) out_ += kOpenTags[s];
  }
}

void HtmlRowVisitor::BeginRun(std::string_view colour) {
  CloseStyles();
  if (inColouredRun_) out_ += closeRun_;
  inColouredRun_ = !colour.empty();
  if (inColouredRun_) openRun_(out_, colour);
  OpenStyles();
}

void HtmlRowVisitor::Character(std::string_view utf8, bool leadingBlank) {
  if (leadingBlank) {
    out_ += "\xC2\xA0";
  } else if (utf8 == "<") {
    out_ += "&lt;";
  } else if (utf8 == ">") {
    out_ += "&gt;";
  } else if (utf8 == "&") {
    out_ += "&amp;";
  } else {
    out_ += utf8;
  }
}

void HtmlRowVisitor::Style(TextStyle style, bool on) {
  // Styles end in the reverse order of their start: the ones started after
  // this one are closed and opened again around its end.
  const int which = static_cast<int>(style);
  if (on) {
    if (!styles_[which]) ++stylesOn_;
    styles_[which] = true;
    out_ += kOpenTags[which];
    return;
  }
  if (styles_[which]) --stylesOn_;
  for (int s = kTextStyleCount - 1; s > which; --s) {
    if (styles_[s]) out_ += kCloseTags[s];
  }
  out_ += kCloseTags[which];
  styles_[which] = false;
  for (int s = which + 1; s < kTextStyleCount; ++s) {
    if (styles_[s]) out_ += kOpenTags[s];
  }
}

void HtmlRowVisitor::EndRow() {
  CloseStyles();
  if (inColouredRun_) out_ += closeRun_;
  inColouredRun_ = false;
}
