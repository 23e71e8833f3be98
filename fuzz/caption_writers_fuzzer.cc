// One caption line writer call on a line made from the input, against a
// fixed colour table; its runs are read in the font run form of the SAMI file.
//
// Input: byte 0 chooses the writer (mod 3), the starting colour (/ 3 mod 4)
// and the colour marker (/ 12 mod 2: the byte A7, or C2 A7), bytes 1 and 2 are j (signed 16-bit, little-endian), the rest
// is the line (cut at 255 bytes; '<' is turned into '{' so that every '<' of
// the output is the writer's own).
//
// The reference reads the line's marks only: which bytes are text, which
// syllable each text byte belongs to, and the colour switches in order (a
// marker without a closing marker after it is text). From that it knows,
// without rendering, what each part of the output must hold:
//  - one line: font runs "<font color=#V>" text "</font>", back to back,
//    then CR LF;
//  - the runs' colours: the first is the starting colour's first field;
//    at a run boundary either the field moves on to the next part (sung,
//    singing, unsung) in the same entry, or it stays and the entry becomes
//    the next colour switch's;
//  - the text of each part: sung the prefix and syllables before j (up to
//    and including j for WriteSungLine), singing syllable j, unsung the
//    rest;
//  - currentColour afterwards: the last persistent switch's entry;
//  - an unknown name: the writer tells the first one met.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "karaoke/caption_writers.h"
#include "fuzz_support.h"

namespace {

enum class Writer { kPlain, kSung, kSinging };
enum Field { kSungField = 0, kSingingField = 1, kUnsungField = 2 };

struct NamedColour {
  const char* name;
  const char* values[3];  // sung, singing, unsung
};

// Every value is distinct and tells its entry and field.
constexpr NamedColour kColours[] = {
    {"c1", {"A1SUNG", "A1SING", "A1UNSU"}},
    {"c2", {"B2SUNG", "B2SING", "B2UNSU"}},
    {"a", {"C3SUNG", "C3SING", "C3UNSU"}},
    {"", {"D4SUNG", "D4SING", "D4UNSU"}},
};
constexpr int kColourCount = 4;

struct Table {
  Table() {
    for (int i = kColourCount - 1; i >= 0; --i) {
      ColourEntry& entry = entries[i];
      entry.name = kColours[i].name;
      entry.sung = kColours[i].values[kSungField];
      entry.singing = kColours[i].values[kSingingField];
      entry.unsung = kColours[i].values[kUnsungField];
      entry.next = i + 1 < kColourCount ? &entries[i + 1] : nullptr;
    }
    head = &entries[0];
  }
  ColourEntry entries[kColourCount];
  ColourTable head = nullptr;
};

int ColourIndex(std::string_view name) {
  for (int i = 0; i < kColourCount; ++i) {
    if (name == kColours[i].name) return i;
  }
  return -1;
}

struct Switch {
  std::string name;
  bool persistent = false;
};

struct Marks {
  std::vector<std::pair<char, int>> text;  // text byte, its syllable number
  std::vector<Switch> switches;
};

Marks ReadMarks(std::string_view line, std::string_view marker) {
  Marks marks;
  int syllable = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (line.substr(i, marker.size()) == marker) {
      std::size_t after = i + marker.size();
      bool persistent = after < line.size() && line[after] == '+';
      std::size_t nameStart = after + (persistent ? 1 : 0);
      std::size_t close = line.find(marker, nameStart);
      if (close != std::string_view::npos) {
        marks.switches.push_back({std::string(line.substr(nameStart, close - nameStart)), persistent});
        i = close + marker.size() - 1;
        continue;
      }
      marks.text.emplace_back(c, syllable);
    } else if (c == '&') {
      ++syllable;
    } else if (c != '|') {
      marks.text.emplace_back(c, syllable);
    }
  }
  return marks;
}

// The part a text byte of syllable s belongs to.
Field PartOf(Writer writer, int s, int j) {
  switch (writer) {
    case Writer::kPlain:
      return kUnsungField;
    case Writer::kSung:
      return s <= j ? kSungField : kUnsungField;
    case Writer::kSinging: {
      int singing = j < 0 ? 0 : j;
      if (s < j) return kSungField;
      return s == singing ? kSingingField : kUnsungField;
    }
  }
  return kUnsungField;
}

struct Run {
  int colour = -1;
  Field field = kUnsungField;
  std::string text;
};

// The output as runs; fails on anything that is not back-to-back font runs
// followed by one CR LF.
std::vector<Run> ReadRuns(const std::string& output) {
  static constexpr std::string_view kOpen = "<font color=#";
  static constexpr std::string_view kClose = "</font>";
  static constexpr std::string_view kEnd = "</font>\r\n";
  if (output.size() < kEnd.size() || output.compare(output.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    FuzzFailure("the output does not end with </font> CR LF", output);
  }
  std::string_view rest(output.data(), output.size() - 2);
  std::vector<Run> runs;
  while (!rest.empty()) {
    if (rest.substr(0, kOpen.size()) != kOpen) FuzzFailure("a run does not open with its tag", output);
    rest.remove_prefix(kOpen.size());
    std::size_t end = rest.find('>');
    if (end == std::string_view::npos) FuzzFailure("an opening tag is not closed", output);
    std::string_view value = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    Run run;
    for (int i = 0; i < kColourCount && run.colour < 0; ++i) {
      for (int f = 0; f < 3; ++f) {
        if (value == kColours[i].values[f]) {
          run.colour = i;
          run.field = static_cast<Field>(f);
        }
      }
    }
    if (run.colour < 0) FuzzFailure("a run has a colour value that is not in the table", output);
    std::size_t close = rest.find('<');
    if (close == std::string_view::npos || rest.substr(close, kClose.size()) != kClose) {
      FuzzFailure("a run does not end with </font>", output);
    }
    run.text = std::string(rest.substr(0, close));
    rest.remove_prefix(close + kClose.size());
    runs.push_back(run);
  }
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static Table table;
  Writer writer = static_cast<Writer>(data[0] % 3);
  int start = (data[0] / 3) % kColourCount;
  std::string_view marker =
      (data[0] / 12) % 2 == 0 ? kColourMarkerSingleByte : kColourMarkerUtf8;
  std::int16_t j = static_cast<std::int16_t>(data[1] | data[2] << 8);
  std::string text(reinterpret_cast<const char*>(data) + 3, size - 3 > 255 ? 255 : size - 3);
  for (char& c : text) {
    if (c == '<') c = '{';
  }
  const std::string_view line = text;
  Marks marks = ReadMarks(text, marker);

  RunRow row;
  ColourEntry currentColour = table.entries[start];
  UnknownColour unknown;
  switch (writer) {
    case Writer::kPlain:
      unknown = WritePlainLine(row, line, marker, table.head, currentColour);
      break;
    case Writer::kSung:
      unknown = WriteSungLine(row, line, marker, j, table.head, currentColour);
      break;
    case Writer::kSinging:
      unknown = WriteSingingLine(row, line, marker, j, table.head, currentColour);
      break;
  }
  for (const Switch& s : marks.switches) {
    if (ColourIndex(s.name) >= 0) continue;
    if (!unknown || *unknown != s.name) {
      FuzzFailure("the unknown colour told for " + Escaped(s.name), text);
    }
    return 0;
  }
  if (unknown) {
    FuzzFailure("a writer tells of an unknown colour " + Escaped(std::string(*unknown)) +
                    " although every colour is known",
                text);
  }

  // The runs in the SAMI file's font run form, as the SAMI writer lays
  // them out.
  std::string written;
  for (std::size_t r = 0; r < row.runs.size(); ++r) {
    written += r == 0 ? "<font color=#" : "</font><font color=#";
    written += row.runs[r].colour.str() + ">" + std::string(row.RunText(r));
  }
  written += "</font>\r\n";
  std::vector<Run> runs = ReadRuns(written);

  // Colours, run by run.
  const Field first = writer == Writer::kPlain ? kUnsungField : kSungField;
  if (runs.empty() || runs[0].colour != start || runs[0].field != first) {
    FuzzFailure("the first run is not in the starting colour's first field", written);
  }
  std::size_t nextSwitch = 0;
  int partCount = 1;
  for (std::size_t r = 1; r < runs.size(); ++r) {
    if (runs[r].field != runs[r - 1].field) {
      if (runs[r].field < runs[r - 1].field || runs[r].colour != runs[r - 1].colour) {
        FuzzFailure("a part boundary changes the entry or goes back", written);
      }
      ++partCount;
    } else {
      if (nextSwitch >= marks.switches.size() ||
          runs[r].colour != ColourIndex(marks.switches[nextSwitch].name)) {
        FuzzFailure("a run boundary that is neither a part nor the next switch", written);
      }
      ++nextSwitch;
    }
  }
  int expectedParts = writer == Writer::kPlain ? 1 : writer == Writer::kSung ? 2 : 3;
  if (partCount != expectedParts) FuzzFailure("the number of parts", written);
  if (nextSwitch != marks.switches.size()) FuzzFailure("a colour switch without its run boundary", written);

  // Text, part by part.
  std::string expectedText[3];
  for (const auto& [c, syllable] : marks.text) expectedText[PartOf(writer, syllable, j)] += c;
  std::string actualText[3];
  for (const Run& run : runs) actualText[run.field] += run.text;
  for (int f = 0; f < 3; ++f) {
    if (actualText[f] != expectedText[f]) {
      FuzzFailure("part " + std::to_string(f) + " holds \"" + Escaped(actualText[f]) +
                      "\", expected \"" + Escaped(expectedText[f]) + "\"; line",
                  text);
    }
  }

  // currentColour afterwards.
  int after = start;
  for (const Switch& s : marks.switches) {
    if (s.persistent) after = ColourIndex(s.name);
  }
  if (!(currentColour.name == kColours[after].name) ||
      !(currentColour.unsung == kColours[after].values[kUnsungField])) {
    FuzzFailure("currentColour afterwards is not the last persistent switch's entry", text);
  }
  return 0;
}
