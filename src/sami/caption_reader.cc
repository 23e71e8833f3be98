#include "sami/caption_reader.h"

#include <cstddef>
#include <string_view>

namespace {

constexpr std::string_view kIntroLine = "<intro>";

bool ScanPosBeyondLine(const CaptionReader& reader) {
  return static_cast<std::size_t>(reader.scanPos) > reader.sourceLine.size();
}

}  // namespace

bool ReadSourceLine(CaptionReader& reader) {
  ReadLine(*reader.file, reader.sourceLine);
  CheckIo();
  reader.scanPos = 1;
  return reader.sourceLine == kIntroLine;
}

void CutCaptionLine(CaptionReader& reader, CaptionLine& line) {
  const std::string_view source = reader.sourceLine.view();
  std::size_t begin = static_cast<std::size_t>(reader.scanPos) - 1;
  std::size_t end = source.find(kLineSplitMark, begin);
  if (end == std::string_view::npos) end = source.size();
  std::string_view taken = source.substr(begin, end - begin);

  std::int16_t marks = 0;
  for (char c : taken) {
    if (c == kSyllableMark) ++marks;
  }
  line.text.Assign(taken);
  line.charCount = static_cast<std::int16_t>(taken.size());
  line.markCount = marks;
  reader.scanPos = static_cast<std::int16_t>(end + 1);
}

bool ReadNextCaptionLine(CaptionReader& reader, CaptionLine& line,
                         bool& introPassed) {
  introPassed = false;
  // The skip runs in every pass, also while sourceLine still holds caption
  // lines: it is what drops the leading blanks of the next physical line and
  // consumes the blank lines after the last caption line.
  bool dataEnded = SeekEndOfData(*reader.file);
  CheckIo();
  if (dataEnded && ScanPosBeyondLine(reader)) return false;

  if (!ScanPosBeyondLine(reader)) {
    ++reader.scanPos;  // past the '|'
  } else if (ReadSourceLine(reader)) {
    introPassed = true;
    ReadSourceLine(reader);
  }
  CutCaptionLine(reader, line);
  return true;
}

CaptionTally TallyCaptionText(CaptionReader& reader) {
  CaptionTally tally;
  CaptionLine line;
  bool introPassed = false;
  ReadFirstCaptionLine(reader, line, [] {});
  do {
    ++tally.lineCount;
    tally.markCount += line.markCount;
    tally.lastLineMarks = line.markCount;
  } while (ReadNextCaptionLine(reader, line, introPassed));
  return tally;
}
