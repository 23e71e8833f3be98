#include "colour/caption_writers.h"

#include <cstddef>
#include <string_view>

#include "textio/checked_write.h"

namespace {

using ColourField = BoundedString<6> ColourEntry::*;

// The working state of one writer call.
struct LineRendering {
  TextFile& output;
  std::string_view text;  // the caption line
  std::string_view marker;
  const ColourTable& table;
  ColourEntry& currentColour;
  ColourEntry lineColour;  // the colours in effect from the current byte on
  std::size_t i = 0;       // index of the next byte to render
  int k = 0;               // syllable marks passed in the sung part
};

LineRendering StartLine(TextFile& output, std::string_view line,
                        std::string_view marker, const ColourTable& table,
                        ColourEntry& currentColour) {
  return LineRendering{output, line, marker, table, currentColour,
                       currentColour};
}

// "<font color=#" value ">": the first part's opening tag.
void OpenLine(LineRendering& r, ColourField first) {
  WriteChecked(r.output, {"<font color=#", (r.lineColour.*first).view(), ">"});
}

void WriteBoundary(LineRendering& r, ColourField field) {
  WriteChecked(r.output,
               {"</font><font color=#", (r.lineColour.*field).view(), ">"});
}

void CloseLine(LineRendering& r) { WriteLineChecked(r.output, {"</font>"}); }

bool MarkerAt(const LineRendering& r, std::size_t at) {
  return r.text[at] == r.marker[0] &&
         r.text.compare(at, r.marker.size(), r.marker) == 0;
}

// Index of the marker that closes the switch opened at index at, or npos
// when no closing marker stands among the rendered bytes.
std::size_t ClosingMarker(const LineRendering& r, std::size_t at) {
  std::size_t nameStart = at + r.marker.size();
  if (nameStart < r.text.size() && r.text[nameStart] == '+') ++nameStart;
  return r.text.find(r.marker, nameStart);
}

// The closed switch whose opening marker begins at index at, inside a part
// written in the given colour field.
void SwitchColour(LineRendering& r, std::size_t at, ColourField field) {
  at += r.marker.size() - 1;  // the marker's last byte
  bool persistent = r.text[at + 1] == '+';
  if (persistent) ++at;
  BoundedString<255> name;
  ReadColourName(r.text, at, r.marker, name);
  FindColour(r.table, name, r.lineColour);
  if (persistent) r.currentColour = r.lineColour;
  WriteBoundary(r, field);
}

// Renders bytes from r.i in the given colour field until the line ends or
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
    } else if (MarkerAt(r, r.i)) {
      std::size_t close = ClosingMarker(r, r.i);
      if (close == std::string_view::npos) {
        ++r.i;  // an unclosed marker is text
        continue;
      }
      writeRun();
      FinishWrite(r.output);
      CheckIo();
      SwitchColour(r, r.i, field);
      runStart = r.i = close + r.marker.size();
    } else {
      ++r.i;
    }
  }
  writeRun();
}

// Part ends as function objects: each RenderPart call site gets its own
// copy of the byte loop with the test inlined.
constexpr auto NeverEnds = [](const LineRendering&) { return false; };

constexpr auto AtSyllableMark = [](const LineRendering& r) {
  return r.text[r.i] == '&';
};

}  // namespace

void ReadColourName(std::string_view line, std::size_t& at,
                    std::string_view stop, BoundedString<255>& name) {
  std::size_t from = at + 1 < line.size() ? at + 1 : line.size();
  std::size_t end = line.find(stop, from);
  if (end == std::string_view::npos) end = line.size();
  name.Assign(line.substr(from, end - from));
  at = end;
}

void WritePlainLine(TextFile& output, std::string_view line,
                    std::string_view marker, const ColourTable& table,
                    ColourEntry& currentColour) {
  LineRendering r = StartLine(output, line, marker, table, currentColour);
  OpenLine(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}

void WriteSungLine(TextFile& output, std::string_view line,
                   std::string_view marker, std::int16_t j,
                   const ColourTable& table, ColourEntry& currentColour) {
  LineRendering r = StartLine(output, line, marker, table, currentColour);
  OpenLine(r, &ColourEntry::sung);
  // The part ends right after the (j+1)-th syllable mark, which opens the
  // first syllable left unsung.
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k > j; });
  WriteBoundary(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}

void WriteSingingLine(TextFile& output, std::string_view line,
                      std::string_view marker, std::int16_t j,
                      const ColourTable& table, ColourEntry& currentColour) {
  LineRendering r = StartLine(output, line, marker, table, currentColour);
  OpenLine(r, &ColourEntry::sung);
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k >= j; });
  WriteBoundary(r, &ColourEntry::singing);
  RenderPart(r, &ColourEntry::singing, false, AtSyllableMark);
  WriteBoundary(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}
