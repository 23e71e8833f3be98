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
  // The header and the STYLE block end their lines with a lone CR, which is
  // a WebVTT line end as CR LF is. A reader that ends lines at LF only (FFmpeg)
  // sees them as one block that begins with "WEBVTT" and skips it; it would
  // otherwise stop at the STYLE block, whose first line is no cue timing,
  // and read no cue at all.
  std::string header = "WEBVTT\r\rSTYLE\r";
  for (const std::string& name : classes) {
    header += "::cue(." + name + ") { color: #" + name.substr(1) + "; }\r";
  }
  header += "\r\n";
  Write(header);
}

bool WebVttWriter::RenderRow(const RecordedRow& row, std::string& out) {
  out.clear();
  HtmlRowVisitor visitor(out, ClassTag, "</c>");
  const bool shown = row.Replay(visitor);
  visitor.EndRow();
  return shown;
}

void WebVttWriter::WriteScreen(const ShownScreen& screen) {
  cue_.clear();
  times_.clear();
  cueTimes_.Append(times_, screen.start, " --> ", screen.end);
  if (screen.upper != nullptr) AppendCue(cue_, times_, " line:-2\r\n", *screen.upper);
  if (screen.lower != nullptr) AppendCue(cue_, times_, " line:-1\r\n", *screen.lower);
  Write(cue_);
}
