#include "colour/caption_writers.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "textio/checked_write.h"

namespace {

using ColourField = BoundedString<6> ColourEntry::*;

// The output line is gathered in a stage and goes to the output in one
// write: when the stage is full, before every colour switch (an unknown name
// stops the program, and the output then holds the bytes in front of the
// switch, as it would with every piece written at once) and at the line's
// end. One write a line instead of one a run of text keeps the call and copy
// overhead of the text layer off the writers' loop.
constexpr std::size_t kStageSize = 512;
// The longest tag: "</font><font color=#", a value, ">".
constexpr std::size_t kTagRoom = 32;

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
  LineRendering(TextFile& file, std::string_view line,
                std::string_view colourMarker, const ColourTable& colours,
                ColourEntry& current)
      : output(file),
        text(line),
        marker(colourMarker),
        table(colours),
        currentColour(current),
        lineColour(current),
        runStops(RunStopsFor(colourMarker)) {}

  TextFile& output;
  std::string_view text;  // the caption line
  std::string_view marker;
  const ColourTable& table;
  ColourEntry& currentColour;
  ColourEntry lineColour;  // the colours in effect from the current byte on
  const RunStops& runStops;
  std::size_t i = 0;       // index of the next byte to render
  int k = 0;               // syllable marks passed in the sung part
  std::size_t staged = 0;  // bytes waiting in stage
  char stage[kStageSize];  // left uninitialised: only staged bytes are read
};

void PassStage(LineRendering& r) {
  WriteText(r.output, std::string_view(r.stage, r.staged));
  r.staged = 0;
}

// Stages before, a colour value and ">". before is a constant at every call
// site, so its copy is a few moves.
inline void StageTag(LineRendering& r, std::string_view before,
                     ColourField field) {
  if (kStageSize - r.staged < kTagRoom) PassStage(r);
  const BoundedString<6>& value = r.lineColour.*field;
  char* out = r.stage + r.staged;
  std::memcpy(out, before.data(), before.size());
  out += before.size();
  // The value's whole capacity is copied, a fixed size instead of a call;
  // the bytes past its size are overwritten or left unstaged.
  std::memcpy(out, value.view().data(), BoundedString<6>::kCapacity);
  out[value.size()] = '>';
  r.staged += before.size() + value.size() + 1;
}

// "<font color=#" value ">": the first part's opening tag.
void OpenLine(LineRendering& r, ColourField first) {
  StageTag(r, "<font color=#", first);
}

void StageBoundary(LineRendering& r, ColourField field) {
  StageTag(r, "</font><font color=#", field);
}

void CloseLine(LineRendering& r) {
  if (kStageSize - r.staged < kTagRoom) PassStage(r);
  std::memcpy(r.stage + r.staged, "</font>", 7);
  r.staged += 7;
  PassStage(r);
  WriteLineEnd(r.output);
  CheckIo();
}

bool MarkerAt(const LineRendering& r, std::size_t at) {
  return r.text.compare(at, r.marker.size(), r.marker) == 0;
}

// Index of the marker that closes the switch opened at index at, or npos
// when no closing marker stands among the rendered bytes.
std::size_t ClosingMarker(const LineRendering& r, std::size_t at) {
  std::size_t nameStart = at + r.marker.size();
  if (nameStart < r.text.size() && r.text[nameStart] == '+') ++nameStart;
  return r.text.find(r.marker, nameStart);
}

// The closed switch whose opening marker begins at index at, inside a part
// written in the given colour field. The bytes staged before it are in the
// output first, checked.
void SwitchColour(LineRendering& r, std::size_t at, ColourField field) {
  PassStage(r);
  FinishWrite(r.output);
  CheckIo();
  at += r.marker.size() - 1;  // the marker's last byte
  bool persistent = r.text[at + 1] == '+';
  if (persistent) ++at;
  BoundedString<255> name;
  ReadColourName(r.text, at, r.marker, name);
  FindColour(r.table, name, r.lineColour);
  if (persistent) r.currentColour = r.lineColour;
  StageBoundary(r, field);
}

// Stages the text bytes from r.i up to the next byte that may be a mark
// ('&', '|', the marker's first byte), the line's end or the stage's end,
// copying them as they are scanned.
inline void StageTextRun(LineRendering& r) {
  const char* text = r.text.data();
  const bool* stops = r.runStops.at;
  std::size_t room = kStageSize - r.staged;
  std::size_t end = r.text.size() - r.i < room ? r.text.size() : r.i + room;
  char* out = r.stage + r.staged;
  std::size_t at = r.i;
  // Locals only in the loop: a store through a char pointer could change
  // any member of r, which the compiler would reload at every byte.
  while (at < end) {
    char c = text[at];
    if (stops[static_cast<unsigned char>(c)]) break;
    *out++ = c;
    ++at;
  }
  r.staged += at - r.i;
  r.i = at;
  if (r.staged == kStageSize) PassStage(r);
}

// Renders bytes from r.i in the given colour field until the line ends or
// atEnd(r) holds in front of a byte. atEnd can only change at a syllable
// mark, so it is tested after every mark and run, not at every byte.
template <typename AtEnd>
void RenderPart(LineRendering& r, ColourField field, bool countsSyllables,
                AtEnd atEnd) {
  while (r.i < r.text.size() && !atEnd(r)) {
    StageTextRun(r);
    if (r.i == r.text.size() || atEnd(r)) break;
    char c = r.text[r.i];
    if (c == '&' || c == '|') {
      if (c == '&' && countsSyllables) ++r.k;
      ++r.i;
    } else if (c == r.marker[0]) {
      std::size_t close =
          MarkerAt(r, r.i) ? ClosingMarker(r, r.i) : std::string_view::npos;
      if (close == std::string_view::npos) {
        // No switch: the byte is text.
        if (r.staged == kStageSize) PassStage(r);
        r.stage[r.staged++] = c;
        ++r.i;
        continue;
      }
      SwitchColour(r, r.i, field);
      r.i = close + r.marker.size();
    }
    // Any other byte: the stage was full, and the run goes on.
  }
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
  LineRendering r(output, line, marker, table, currentColour);
  OpenLine(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}

void WriteSungLine(TextFile& output, std::string_view line,
                   std::string_view marker, std::int16_t j,
                   const ColourTable& table, ColourEntry& currentColour) {
  LineRendering r(output, line, marker, table, currentColour);
  OpenLine(r, &ColourEntry::sung);
  // The part ends right after the (j+1)-th syllable mark, which opens the
  // first syllable left unsung.
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k > j; });
  StageBoundary(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}

void WriteSingingLine(TextFile& output, std::string_view line,
                      std::string_view marker, std::int16_t j,
                      const ColourTable& table, ColourEntry& currentColour) {
  LineRendering r(output, line, marker, table, currentColour);
  OpenLine(r, &ColourEntry::sung);
  RenderPart(r, &ColourEntry::sung, true,
             [j](const LineRendering& s) { return s.k >= j; });
  StageBoundary(r, &ColourEntry::singing);
  RenderPart(r, &ColourEntry::singing, false, AtSyllableMark);
  StageBoundary(r, &ColourEntry::unsung);
  RenderPart(r, &ColourEntry::unsung, false, NeverEnds);
  CloseLine(r);
}
