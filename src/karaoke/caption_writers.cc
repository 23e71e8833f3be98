#include "karaoke/caption_writers.h"

#include <cassert>
#include <cstddef>
#include <string_view>

namespace {

using ColourField = ColourValue ColourEntry::*;

// The bytes that end a run of text: the marks and the first byte of the
// marker (which may begin a switch), one table for each marker.
struct RunStops {
  bool at[256];
};
constexpr RunStops MakeRunStops(std::string_view marker) {
  RunStops stops{};
  stops.at[static_cast<unsigned char>('&')] = true;
  stops.at[static_cast<unsigned char>('|')] = true;
  stops.at[static_cast<unsigned char>(marker[0])] = true;
  return stops;
}
constexpr RunStops kSingleByteRunStops = MakeRunStops(kColourMarkerSingleByte);
constexpr RunStops kUtf8RunStops = MakeRunStops(kColourMarkerUtf8);

const RunStops& RunStopsFor(std::string_view marker) {
  assert(marker == kColourMarkerSingleByte || marker == kColourMarkerUtf8);
  return marker == kColourMarkerUtf8 ? kUtf8RunStops : kSingleByteRunStops;
}

// The working state of one writer call.
struct LineRendering {
  LineRendering(RunRow& out, std::string_view line,
                std::string_view colourMarker, const ColourTable& colours,
                ColourEntry& current)
      : row(out),
        text(line),
        marker(colourMarker),
        table(colours),
        currentColour(current),
        lineColour(current),
        runStops(RunStopsFor(colourMarker)) {
    // The text never outgrows the line: it is laid out in place, and cut to
    // what was written when the rendering ends.
    row.runs.clear();
    row.text.resize(line.size());
    cursor = row.text.data();
  }
  ~LineRendering() { row.text.resize(written()); }

  std::size_t written() const { return static_cast<std::size_t>(cursor - row.text.data()); }

  RunRow& row;
  std::string_view text;  // the caption line
  std::string_view marker;
  const ColourTable& table;
  ColourEntry& currentColour;
  ColourEntry lineColour;  // the colours in effect from the current byte on
  const RunStops& runStops;
  UnknownColour unknown;  // set at the first unknown colour; ends the rendering
  std::size_t i = 0;  // index of the next byte to render
  int k = 0;          // syllable marks passed in the sung part
  char* cursor;       // where the next text byte goes in row.text
};

// Opens a run in the field's colour; it takes the text from here on.
void OpenRun(LineRendering& r, ColourField field) {
  r.row.runs.push_back(ColourRun{r.written(), r.lineColour.*field});
}

bool MarkerAt(const LineRendering& r, std::size_t at) {
  return r.text.compare(at, r.marker.size(), r.marker) == 0;
}

// Index of the marker that closes the switch opened at index at, or npos
// when no closing marker stands among the rendered bytes.
std::size_t ClosingMarker(const LineRendering& r, std::size_t at) {
  return ClosingColourMarker(r.text, at, r.marker);
}

// The closed switch whose opening marker begins at index at, inside a part
// in the given colour field. An unknown colour is kept in r.unknown.
void SwitchColour(LineRendering& r, std::size_t at, ColourField field) {
  at += r.marker.size() - 1;  // the marker's last byte
  bool persistent = r.text[at + 1] == '+';
  if (persistent) ++at;
  const std::string_view name = ReadColourName(r.text, at, r.marker);
  const ColourEntry* entry = LookUpColour(r.table, name);
  if (entry == nullptr) {
    r.unknown = name;
    return;
  }
  r.lineColour = *entry;
  if (persistent) r.currentColour = r.lineColour;
  OpenRun(r, field);
}

// Copies the text bytes from r.i up to the next byte that may be a mark
// ('&', '|', the marker's first byte) or the line's end, as they are
// scanned.
inline void CopyTextRun(LineRendering& r) {
  const char* text = r.text.data();
  const bool* stops = r.runStops.at;
  const std::size_t end = r.text.size();
  std::size_t at = r.i;
  // Locals only in the loop: a store through a char pointer could change
  // any member of r, which the compiler would reload at every byte.
  char* out = r.cursor;
  while (at < end) {
    char c = text[at];
    if (stops[static_cast<unsigned char>(c)]) break;
    *out++ = c;
    ++at;
  }
  r.cursor = out;
  r.i = at;
}

// Renders bytes from r.i in the given colour field until the line ends,
// an unknown colour is met, or atEnd(r) holds in front of a byte. atEnd can only change at a syllable
// mark, so it is tested after every mark and run, not at every byte.
template <typename AtEnd>
void RenderPart(LineRendering& r, ColourField field, bool countsSyllables,
                AtEnd atEnd) {
  while (r.i < r.text.size() && !atEnd(r)) {
    CopyTextRun(r);
    if (r.i == r.text.size() || atEnd(r)) break;
    char c = r.text[r.i];
    if (c == '&' || c == '|') {
      if (c == '&' && countsSyllables) ++r.k;
      ++r.i;
      continue;
    }
    // The marker's first byte.
    std::size_t close =
        MarkerAt(r, r.i) ? ClosingMarker(r, r.i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      // No switch: the byte is text.
      *r.cursor++ = c;
      ++r.i;
      continue;
    }
    SwitchColour(r, r.i, field);
    if (r.unknown) {
      r.i = r.text.size();
      return;
    }
    r.i = close + r.marker.size();
  }
}

// Part ends as function objects: each RenderPart call site gets its own
// copy of the byte loop with the test inlined.
constexpr auto NeverEnds = [](const LineRendering&) { return false; };

constexpr auto AtSyllableMark = [](const LineRendering& r) {
  return r.text[r.i] == '&';
};

}  // namespace

std::string_view ReadColourName(std::string_view line, std::size_t& at,
                                std::string_view stop) {
  std::size_t from = at + 1 < line.size() ? at + 1 : line.size();
  std::size_t end = line.find(stop, from);
  if (end == std::string_view::npos) end = line.size();
  at = end;
  return line.substr(from, end - from);
}

UnknownColour WritePlainLine(RunRow& row, std::string_view line,
                             std::string_view marker, const ColourTable& table,
                             ColourEntry& currentColour) {
  LineRendering r(row, line, marker, table, currentColour);
  OpenRun(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  return r.unknown;
}

UnknownColour WriteSungLine(RunRow& row, std::string_view line,
                            std::string_view marker, std::int16_t j,
                            const ColourTable& table, ColourEntry& currentColour) {
  LineRendering r(row, line, marker, table, currentColour);
  OpenRun(r, &ColourEntry::sung);
  // The part ends right after the (j+1)-th syllable mark, which opens the
  // first syllable left unsung.
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k > j; });
  if (r.unknown) return r.unknown;
  OpenRun(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  return r.unknown;
}

UnknownColour WriteSingingLine(RunRow& row, std::string_view line,
                               std::string_view marker, std::int16_t j,
                               const ColourTable& table, ColourEntry& currentColour) {
  LineRendering r(row, line, marker, table, currentColour);
  OpenRun(r, &ColourEntry::sung);
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k >= j; });
  if (r.unknown) return r.unknown;
  OpenRun(r, &ColourEntry::singing);
  RenderPart(r, &ColourEntry::singing, false, AtSyllableMark);
  if (r.unknown) return r.unknown;
  OpenRun(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  return r.unknown;
}
