#include "formats/subrip_writer.h"

#include <string>

#include "formats/html_row.h"

namespace {

std::string FontTag(std::string_view colour) {
  return "<font color=\"#" + std::string(colour) + "\">";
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
  cue_ = std::to_string(++cueNumber_) + "\r\n" +
         ClockTime(screen.start, 2, ',', 3) + " --> " +
         ClockTime(screen.end, 2, ',', 3) + "\r\n";
  cue_ += screen.upper != nullptr ? std::string_view(*screen.upper) : kNoBreakSpace;
  cue_ += "\r\n";
  cue_ += screen.lower != nullptr ? std::string_view(*screen.lower) : kNoBreakSpace;
  cue_ += "\r\n\r\n";
  Write(cue_);
}
