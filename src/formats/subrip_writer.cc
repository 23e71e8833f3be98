#include "formats/subrip_writer.h"

#include <string>

#include "formats/html_row.h"

namespace {

void FontTag(std::string& out, std::string_view colour) {
  // One append for the whole tag: colour is "RRGGBB".
  char tag[22] = "<font color=\"#";
  const std::size_t at = 14;
  colour.copy(tag + at, 6);
  tag[at + 6] = '"';
  tag[at + 7] = '>';
  out.append(tag, at + 8);
}

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// SubRip has no entities that its readers agree on (FFmpeg and mpv show
// "&amp;" as it is): '&' and '>' are written as they are. '<' is followed
// by a word joiner, so that no reader takes it and what follows for a tag;
// '{' and '}' are escaped as the ASS that FFmpeg and mpv turn the cue into
// reads them, a word joiner after '{' keeping "{\" from being read as an
// override, and a backslash is followed by one.
void SubRipCharacter(std::string& out, std::string_view utf8) {
  if (utf8 == "<" || utf8 == "\\") {
    out += utf8;
    out += kWordJoiner;
  } else if (utf8 == "{") {
    out += "\\{";
    out += kWordJoiner;
  } else if (utf8 == "}") {
    out += "\\}";
  } else {
    out += utf8;
  }
}

constexpr HtmlRowForm kSubRipForm = {
    FontTag, "</font>", {"<i>", "<b>", "<u>", "<s>"}, {"</i>", "</b>", "</u>", "</s>"},
    SubRipCharacter};

}  // namespace

void SubRipWriter::WriteHeader(const ColourTable&) {}

bool SubRipWriter::RenderRow(const RecordedRow& row, std::string& out) {
  out.clear();
  HtmlRowVisitor visitor(out, kSubRipForm);
  const bool shown = row.Replay(visitor);
  visitor.EndRow();
  return shown;
}

void SubRipWriter::WriteScreen(const ShownScreen& screen) {
  cue_ = std::to_string(++cueNumber_);
  cue_ += "\r\n";
  cueTimes_.Append(cue_, screen.start, " --> ", screen.end);
  cue_ += "\r\n";
  cue_ += screen.upper != nullptr ? std::string_view(*screen.upper) : kNoBreakSpace;
  cue_ += "\r\n";
  cue_ += screen.lower != nullptr ? std::string_view(*screen.lower) : kNoBreakSpace;
  cue_ += "\r\n\r\n";
  Write(cue_);
}
