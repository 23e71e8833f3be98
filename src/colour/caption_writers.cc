#include "colour/caption_writers.h"

#include <cstddef>
#include <string_view>

namespace {

using ColourField = BoundedString<6> ColourEntry::*;

// The working state of one writer call.
struct LineRendering {
  TextFile& output;
  const BoundedString<255>& line;
  std::string_view text;  // the bytes to render: the first count of line
  const ColourTable& table;
  ColourEntry& currentColour;
  ColourEntry lineColour;  // the colours in effect from the current byte on
  std::size_t i = 0;       // 0-based index of the next byte to render
  int k = 0;               // syllable marks passed in the sung part
};

LineRendering StartLine(TextFile& output, const BoundedString<255>& line,
                        std::int32_t count, const ColourTable& table,
                        ColourEntry& currentColour) {
  std::size_t rendered = 0;
  if (count > 0) {
    rendered = static_cast<std::size_t>(count) < line.size()
                   ? static_cast<std::size_t>(count)
                   : line.size();
  }
  std::string_view text = line.view().substr(0, rendered);
  return LineRendering{output, line, text, table, currentColour, currentColour};
}

// Reopens the output at its end and writes the first part's opening tag.
void OpenLine(LineRendering& r, ColourField first) {
  OpenAppend(r.output);
  CheckIo();
  WriteText(r.output, "<font color=#");
  WriteText(r.output, (r.lineColour.*first).view());
  WriteText(r.output, ">");
  FinishWrite(r.output);
  CheckIo();
}

void WriteBoundary(LineRendering& r, ColourField field) {
  WriteText(r.output, "</font><font color=#");
  WriteText(r.output, (r.lineColour.*field).view());
  WriteText(r.output, ">");
  FinishWrite(r.output);
  CheckIo();
}

void CloseLine(LineRendering& r) {
  WriteText(r.output, "</font>");
  WriteLineEnd(r.output);
  CheckIo();
}

// Index of the marker that closes the switch opened at index at, or npos
// when no closing marker stands among the rendered bytes.
std::size_t ClosingMarker(std::string_view text, std::size_t at) {
  std::size_t nameStart = at + 1;
  if (nameStart < text.size() && text[nameStart] == '+') ++nameStart;
  return text.find(kColourMarker, nameStart);
}

// The closed switch whose marker stands at index at, inside the part with
// field F.
void SwitchColour(LineRendering& r, std::size_t at, ColourField field) {
  bool persistent = r.text[at + 1] == '+';
  auto position = static_cast<std::int16_t>(at + (persistent ? 2 : 1));
  BoundedString<255> name;
  ReadColourName(r.line, position, kColourMarker, name);
  FindColour(r.table, name, r.lineColour);
  if (persistent) r.currentColour = r.lineColour;
  WriteBoundary(r, field);
}

// Renders bytes from r.i in the part with field F until the line ends or
// atEnd(r) holds in front of a byte. Runs of text go out in one write.
template <typename AtEnd>
void RenderPart(LineRendering& r, ColourField field, bool countsSyllables,
                AtEnd atEnd) {
  std::size_t runStart = r.i;
  auto writeRun = [&r, &runStart] {
    if (r.i > runStart) {
      WriteText(r.output, r.text.substr(runStart, r.i - runStart));
    }
  };
  while (r.i < r.text.size() && !atEnd(r)) {
    char c = r.text[r.i];
    if (c == '&' || c == '|') {
      writeRun();
      if (c == '&' && countsSyllables) ++r.k;
      runStart = ++r.i;
    } else if (c == kColourMarker) {
      std::size_t close = ClosingMarker(r.text, r.i);
      if (close == std::string_view::npos) {
        ++r.i;  // an unclosed marker is text
        continue;
      }
      writeRun();
      FinishWrite(r.output);
      CheckIo();
      SwitchColour(r, r.i, field);
      runStart = r.i = close + 1;
    } else {
      ++r.i;
    }
  }
  writeRun();
}

bool NeverEnds(const LineRendering&) { return false; }

bool AtSyllableMark(const LineRendering& r) { return r.text[r.i] == '&'; }

}  // namespace

void ReadColourName(const BoundedString<255>& line, std::int16_t& position,
                    char stop, BoundedString<255>& name) {
  std::string_view text = line.view();
  // The 1-based position is also the 0-based index of the byte after it.
  auto from = static_cast<std::size_t>(position);
  if (from > text.size()) from = text.size();
  std::size_t end = text.find(stop, from);
  if (end == std::string_view::npos) end = text.size();
  name.Assign(text.substr(from, end - from));
  position = static_cast<std::int16_t>(end + 1);
}

void WritePlainLine(TextFile& output, const BoundedString<255>& line,
                    std::int32_t count, const ColourTable& table,
                    ColourEntry& currentColour) {
  LineRendering r = StartLine(output, line, count, table, currentColour);
  OpenLine(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}

void WriteSungLine(TextFile& output, const BoundedString<255>& line,
                   std::int16_t count, std::int16_t j, const ColourTable& table,
                   ColourEntry& currentColour) {
  LineRendering r = StartLine(output, line, count, table, currentColour);
  OpenLine(r, &ColourEntry::sung);
  // The part ends right after the (j+1)-th syllable mark, which opens the
  // first syllable left unsung.
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k > j; });
  WriteBoundary(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}

void WriteSingingLine(TextFile& output, const BoundedString<255>& line,
                      std::int16_t count, std::int16_t j,
                      const ColourTable& table, ColourEntry& currentColour) {
  LineRendering r = StartLine(output, line, count, table, currentColour);
  OpenLine(r, &ColourEntry::sung);
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k >= j; });
  WriteBoundary(r, &ColourEntry::singing);
  RenderPart(r, &ColourEntry::singing, false, AtSyllableMark);
  WriteBoundary(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}
