#include "formats/subrip_writer.h"

#include <string>

#include "formats/html_row.h"

namespace {

void FontTag(std::string& out, std::string_view colour) {
  out += "<font color=\"#";
  out += colour;
  out += "\">";
}

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

}  // namespace

void SubRipWriter::WriteHeader(const ColourTable&) {}

bool SubRipWriter::RenderRow(const RunRow& row, TextEncoding encoding,
                          std::string& out) {
  out.clear();
  HtmlRowVisitor visitor(out, FontTag, "</font>");
  const bool shown = VisitRow(row, encoding, visitor, notices_);
  visitor.EndRow();
  return shown;
}

void SubRipWriter::WriteScreen(const ShownScreen& screen) {
  cue_ = std::to_string(++cueNumber_);
  cue_ += "\r\n";
  AppendClockTime(cue_, screen.start, 2, ',', 3);
  cue_ += " --> ";
  AppendClockTime(cue_, screen.end, 2, ',', 3);
  cue_ += "\r\n";
  cue_ += screen.upper != nullptr ? std::string_view(*screen.upper) : kNoBreakSpace;
  cue_ += "\r\n";
  cue_ += screen.lower != nullptr ? std::string_view(*screen.lower) : kNoBreakSpace;
  cue_ += "\r\n\r\n";
  Write(cue_);
}
