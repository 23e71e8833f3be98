#include "formats/webvtt_writer.h"

#include <set>
#include <string>

#include "formats/html_row.h"

namespace {

// The class of a colour: "c" and its six digits in capitals.
std::string ColourClass(std::string_view colour) {
  std::string name = "c";
  for (char c : colour) name += c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

void ClassTag(std::string& out, std::string_view colour) {
  // One append for the whole tag: colour is "RRGGBB", its letters written
  // as capitals.
  char tag[11] = {'<', 'c', '.', 'c'};
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = colour[i];
    tag[4 + i] = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  tag[10] = '>';
  out.append(tag, sizeof tag);
}

// '<', '&' and '>' as entities (so "-->" never stands in a cue); a
// backslash followed by a word joiner, so that the ASS that FFmpeg and mpv
// turn the cue into shows "\N" as it is written.
void WebVttCharacter(std::string& out, std::string_view utf8) {
  if (utf8 == "<") {
    out += "&lt;";
  } else if (utf8 == ">") {
    out += "&gt;";
  } else if (utf8 == "&") {
    out += "&amp;";
  } else if (utf8 == "\\") {
    out += utf8;
    out += kWordJoiner;
  } else {
    out += utf8;
  }
}

// WebVTT has no strike-through tag: a class the STYLE block defines.
constexpr std::string_view kStrikeClass = "strike";


constexpr HtmlRowForm kWebVttForm = {
    ClassTag, "</c>", {"<i>", "<b>", "<u>", "<c.strike>"}, {"</i>", "</b>", "</u>", "</c>"},
    WebVttCharacter};

void AppendCue(std::string& out, const std::string& times, std::string_view line,
               const std::string& text) {
  out += times;
  out += line;
  out += text;
  out += "\r\n\r\n";
}

}  // namespace

void WebVttWriter::WriteHeader(const ColourTable& table) {
  std::set<std::string> classes;
  for (const ColourEntry* entry = table; entry != nullptr; entry = entry->next) {
    for (const ColourValue* value : {&entry->unsung, &entry->singing, &entry->sung}) {
      std::string_view colour = HexColour(*value);
      if (!colour.empty()) classes.insert(ColourClass(colour));
    }
  }
  // The header and the STYLE block end their lines with LF, and the blank
  // line between them is LF then CR: a blank line to a WebVTT reader, which
  // ends lines at each, where FFmpeg's reader reads on and so skips the
  // STYLE block with the header (measured: with CR LF there, or a blank
  // line of one kind, it stops at the STYLE block, whose first line is no
  // cue timing, and reads no cue at all).
  std::string header = "WEBVTT\n\rSTYLE\n";
  for (const std::string& name : classes) {
    header += "::cue(." + name + ") { color: #" + name.substr(1) + "; }\n";
  }
  header += "::cue(.";
  header += kStrikeClass;
  header += ") { text-decoration: line-through; }\n\r\n";
  Write(header);
}

bool WebVttWriter::RenderRow(const RecordedRow& row, std::string& out) {
  out.clear();
  HtmlRowVisitor visitor(out, kWebVttForm);
  const bool shown = row.Replay(visitor);
  visitor.EndRow();
  return shown;
}

void WebVttWriter::WriteScreen(const ShownScreen& screen) {
  cue_.clear();
  times_.clear();
  cueTimes_.Append(times_, screen.start, " --> ", screen.end);
  // The lower row first: a reader that leaves out the line settings
  // (FFmpeg, mpv) stacks cues of the same time upwards in file order.
  if (screen.lower != nullptr) AppendCue(cue_, times_, " line:-1\r\n", *screen.lower);
  if (screen.upper != nullptr) AppendCue(cue_, times_, " line:-2\r\n", *screen.upper);
  Write(cue_);
}
