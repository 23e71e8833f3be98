/*
 * Turns caption lines into the plain UTF-8 text of their syllables. ReadSyllable pulls one caption
 * line at a time through the reader, has SyllableTexts split it, and hands out the results one per
 * call. SyllableTexts scans left to right, stepping over colour switches and tags, and trims and
 * converts each syllable when the next mark or the line's end closes it.
 */
#include "caption/syllable_text.h"

#include <utility>

#include "karaoke/colour_table.h"
#include "textio/io_state.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"

namespace {

bool IsTagStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!';
}

// The index after the colour switch that begins at index at, or at itself
// when no switch begins there: the caption writers' rule, a whole marker
// with a closing marker after it in the line.
std::size_t AfterColourSwitch(std::string_view line, std::size_t at,
                              std::string_view marker) {
  if (line.compare(at, marker.size(), marker) != 0) return at;
  const std::size_t close = ClosingColourMarker(line, at, marker);
  return close == std::string_view::npos ? at : close + marker.size();
}

// The index after the tag that begins at index at, or at itself.
std::size_t AfterTag(std::string_view line, std::size_t at) {
  if (line[at] != '<' || at + 1 >= line.size() || !IsTagStart(line[at + 1])) {
    return at;
  }
  // An '&' met before the '>' leaves the '<' as text: in "<b&c>" the mark still opens a syllable.
  std::size_t close = line.find_first_of(">&", at + 1);
  if (close == std::string_view::npos || line[close] != '>') return at;
  return close + 1;
}

void AppendVisible(std::string& text, char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and turn into
  // blanks.
  text.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
}

std::string Finished(std::string_view bytes, std::string_view marker) {
  std::size_t begin = 0;
  std::size_t end = bytes.size();
  while (begin < end && bytes[begin] == ' ') ++begin;
  while (end > begin && bytes[end - 1] == ' ') --end;
  bytes = bytes.substr(begin, end - begin);
  if (marker == kColourMarkerUtf8) return std::string(bytes);
  std::string utf8;
  AppendWindows1252AsUtf8(bytes, utf8);
  return utf8;
}

}  // namespace

std::vector<std::string> SyllableTexts(std::string_view line,
                                       std::string_view marker) {
  std::vector<std::string> texts;
  std::size_t hiddenMarks = 0;
  std::string current;
  bool inSyllable = false;
  for (std::size_t at = 0; at < line.size();) {
    // Tested before the mark, so an '&' inside a switch is counted as hidden and splits nothing.
    const std::size_t afterSwitch = AfterColourSwitch(line, at, marker);
    if (afterSwitch != at) {
      for (std::size_t k = at; k < afterSwitch; ++k) hiddenMarks += line[k] == '&';
      at = afterSwitch;
      continue;
    }
    if (line[at] == kSyllableMark) {
      if (inSyllable) texts.push_back(Finished(current, marker));
      current.clear();
      inSyllable = true;
      ++at;
      continue;
    }
    const std::size_t afterTag = AfterTag(line, at);
    if (afterTag != at) {
      at = afterTag;
      continue;
    }
    // Text before the first '&' belongs to no syllable and is dropped.
    if (inSyllable) AppendVisible(current, line[at]);
    ++at;
  }
  if (inSyllable) texts.push_back(Finished(current, marker));
  // With marker A7, "&a\xA7x&y\xA7b" gives "ab" and then one empty text, two for its two marks.
  texts.resize(texts.size() + hiddenMarks);
  return texts;
}


bool ReadSyllable(SyllableReader& reader, Syllable& syllable) {
  // A loop, since a caption line without '&' yields no texts.
  while (reader.nextText >= reader.texts.size()) {
    ActOnBreak();
    CaptionLine line;
    if (!ReadCaptionLine(reader.lines, line)) return false;
    reader.texts = SyllableTexts(line.text, reader.marker);
    reader.nextText = 0;
    // Caption lines split by '|' from one physical line share its number.
    reader.lineNumber = reader.counter.LineOf(reader.lines.sourceBegin);
  }
  syllable.text = std::move(reader.texts[reader.nextText++]);
  syllable.line = reader.lineNumber;
  return true;
}
