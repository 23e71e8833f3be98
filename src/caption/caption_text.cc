#include "caption/caption_text.h"

#include <cstdint>
#include <utility>

#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/io_state.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"

namespace {

constexpr std::string_view kIntroLine = "<intro>";

// Reads the whole text once, from its start. Checked: a read failure is the
// error report.
void LoadCaptionText(CaptionText& caption) {
  if (caption.loaded || caption.file.mode() != TextFileMode::kReading) return;
  StopUnlessText(caption.file);
  // Sized once for the whole file, so the text costs its own size in memory.
  caption.data.reserve(caption.file.native().size);
  ReadAllData(caption.file, caption.data);
  CheckIo();
  caption.loaded = true;
  caption.firstInvalidUtf8 = FirstInvalidUtf8(caption.data);
  caption.colourMarker = caption.firstInvalidUtf8 == std::string_view::npos
                             ? kColourMarkerUtf8
                             : kColourMarkerSingleByte;
}

// Takes the physical line at reader.next, cut to 250 characters, and moves
// past its line end. Returns true when it is an intro line.
bool TakeSourceLine(CaptionReader& reader) {
  std::size_t length = LineLength(reader.data, reader.next);
  reader.sourceBegin = reader.next;
  reader.sourceLength = length;
  // 250 characters are 250 bytes or more: a shorter line is never cut.
  if (length > kSourceLineCapacity) {
    length = reader.utf8 ? Utf8PrefixBytes(reader.data.substr(reader.next, length),
                                           kSourceLineCapacity)
                         : kSourceLineCapacity;
  }
  reader.sourceCut = length < reader.sourceLength;
  reader.sourceLine = reader.data.substr(reader.next, length);
  reader.next = AfterLineEnd(reader.data, reader.next + length);
  reader.scanPos = 0;
  return reader.sourceLine == kIntroLine;
}

// The cutting rule: the bytes from scanPos up to the next '|' (which stays
// at scanPos) or the end of the physical line, with their '&' marks.
void CutCaptionLine(CaptionReader& reader, CaptionLine& line) {
  std::size_t end = reader.sourceLine.find(kLineSplitMark, reader.scanPos);
  if (end == std::string_view::npos) end = reader.sourceLine.size();
  line.text = reader.sourceLine.substr(reader.scanPos, end - reader.scanPos);
  std::int16_t marks = 0;
  for (char c : line.text) {
    if (c == kSyllableMark) ++marks;
  }
  line.charCount = static_cast<std::int16_t>(line.text.size());
  line.markCount = marks;
  reader.scanPos = end;
}

}  // namespace

unsigned OpenCaptionText(CaptionText& caption, std::string_view path) {
  AssignPath(caption.file, path);
  OpenRead(caption.file);
  return TakeIoError();
}

BoundedString<kRateTokenBytes> ReadFirstCaptionToken(CaptionText& caption) {
  BoundedString<kRateTokenBytes> token;
  if (!caption.loaded) {
    // A caption text that the dialogue could not open is tried once more;
    // its failure counts as "no token".
    if (caption.file.mode() != TextFileMode::kReading) {
      OpenRead(caption.file);
      TakeIoError();
    }
    LoadCaptionText(caption);
  }
  std::string_view data = caption.data;
  std::size_t begin = AfterBlanks(data, 0);
  std::size_t end = begin;
  while (end < data.size() && end - begin < kRateTokenBytes &&
         static_cast<unsigned char>(data[end]) > 0x20) {
    ++end;
  }
  token.Assign(data.substr(begin, end - begin));
  caption.afterFirstTokenLine = AfterLineEnd(data, end);
  return token;
}

void BeginCaptionLinesAfterFirstToken(CaptionText& caption) {
  caption.linesBegin = caption.afterFirstTokenLine;
  caption.tally.reset();
}

void BeginCaptionLinesAtStart(CaptionText& caption) {
  if (!caption.loaded) {
    OpenRead(caption.file);
    CheckIo();
    LoadCaptionText(caption);
  }
  caption.linesBegin = 0;
  caption.tally.reset();
}

std::int64_t CaptionLineNumber(const CaptionText& caption, std::string_view text) {
  const auto begin = reinterpret_cast<std::uintptr_t>(caption.data.data());
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  if (at < begin || at > begin + caption.data.size()) return 0;
  LineCounter lines(caption.data);
  return lines.LineOf(at - begin);
}

void CloseCaptionText(CaptionText& caption) {
  CloseFile(caption.file);
  CheckIo();
}

bool ReadCaptionLine(CaptionReader& reader, CaptionLine& line) {
  line.introBefore = false;
  if (!reader.started) {
    reader.started = true;
    if (TakeSourceLine(reader)) {
      line.introBefore = true;
      TakeSourceLine(reader);
    }
    CutCaptionLine(reader, line);
    return true;
  }
  // The blanks are skipped in every pass, also while sourceLine still holds
  // caption lines: that drops the leading blanks of the next physical line
  // and consumes the blank lines after the last caption line.
  reader.next = AfterBlanks(reader.data, reader.next);
  bool dataEnded = reader.next >= reader.data.size();
  bool lineUsedUp = reader.scanPos >= reader.sourceLine.size();
  if (dataEnded && lineUsedUp) return false;
  if (!lineUsedUp) {
    ++reader.scanPos;  // past the '|'
  } else if (TakeSourceLine(reader)) {
    line.introBefore = true;
    TakeSourceLine(reader);
  }
  CutCaptionLine(reader, line);
  return true;
}

const CaptionTally& TallyCaptionText(CaptionText& caption) {
  if (caption.tally) return *caption.tally;
  // Kept only once whole (a break may end the walk).
  CaptionTally tally;
  CaptionReader reader(caption);
  CaptionLine line;
  std::size_t lastBegin = std::string_view::npos;
  while (ReadCaptionLine(reader, line)) {
    ActOnBreak();
    ++tally.lineCount;
    tally.markCount += line.markCount;
    tally.lastLineMarks = line.markCount;
    // Once per physical line, at its first caption line.
    if (reader.sourceBegin != lastBegin) {
      lastBegin = reader.sourceBegin;
      if (reader.sourceCut) {
        std::string_view whole =
            reader.data.substr(reader.sourceBegin, reader.sourceLength);
        tally.cutLines.push_back(
            {reader.sourceBegin,
             static_cast<std::int64_t>(reader.utf8 ? CountUtf8Chars(whole)
                                                   : whole.size())});
      }
    }
  }
  return caption.tally.emplace(std::move(tally));
}

void ShowCaptionTextNotices(const CaptionText& caption,
                            const CaptionTally& tally) {
  if (caption.colourMarker == kColourMarkerSingleByte &&
      caption.data.find(kColourMarkerUtf8) != std::string_view::npos) {
    LineCounter lines(caption.data);
    WriteLineChecked(
        ConsoleOut,
        {" ** Attention : la ligne ",
         Piece::Count(lines.LineOf(caption.firstInvalidUtf8)),
         " du fichier \".txt\" n'est pas en UTF-8 :"
         " seul l'octet A7 marque les couleurs"});
  }
  static_assert(kSourceLineCapacity == 250, "the notice names the cut length");
  const std::string_view unit = caption.colourMarker == kColourMarkerUtf8
                                    ? " caracteres : coupee a 250"
                                    : " octets : coupee a 250";
  LineCounter lines(caption.data);
  for (const CutSourceLine& cut : tally.cutLines) {
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : la ligne ", Piece::Count(lines.LineOf(cut.begin)),
                      " du fichier \".txt\" a ", Piece::Count(cut.length), unit});
  }
}
