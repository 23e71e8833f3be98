/*
 * Builds a row's tags from a stack of open styles, so that they nest inside the run's colour tag.
 * EndRow must follow the last run, since it closes both and clears the stack.
 */
#include "formats/html_row.h"

// Goes from the newest style down, so inner tags end first.
void HtmlRowVisitor::CloseOpen(int from) {
  for (int s = openCount_ - 1; s >= from; --s) {
    out_ += form_.closeStyle[static_cast<int>(open_[s])];
  }
}

void HtmlRowVisitor::Reopen(int from) {
  for (int s = from; s < openCount_; ++s) out_ += form_.openStyle[static_cast<int>(open_[s])];
}

void HtmlRowVisitor::BeginRun(std::string_view colour) {
  CloseOpen(0);
  if (inColouredRun_) out_ += form_.closeRun;
  inColouredRun_ = !colour.empty();
  if (inColouredRun_) form_.openRun(out_, colour);
  Reopen(0);
}

void HtmlRowVisitor::Character(std::string_view utf8, bool leadingBlank) {
  if (leadingBlank) {
    out_ += "\xC2\xA0";
  } else {
    form_.character(out_, utf8);
  }
}

void HtmlRowVisitor::Style(TextStyle style, bool on) {
  // The row walk calls only to change a style: on means it is off here.
  if (on) {
    open_[openCount_++] = style;
    out_ += form_.openStyle[static_cast<int>(style)];
    return;
  }
  int at = 0;
  while (at < openCount_ && open_[at] != style) ++at;
  if (at == openCount_) return;
  // With styles A, B, C open, ending A closes C, B, A, then reopens B, C.
  CloseOpen(at);
  for (int s = at; s + 1 < openCount_; ++s) open_[s] = open_[s + 1];
  --openCount_;
  Reopen(at);
}

void HtmlRowVisitor::EndRow() {
  CloseOpen(0);
  openCount_ = 0;
  if (inColouredRun_) out_ += form_.closeRun;
  inColouredRun_ = false;
}
