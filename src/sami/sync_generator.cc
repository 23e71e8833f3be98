#include "sami/sync_generator.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <string_view>

#include "caption/caption_text.h"
#include "colour/caption_writers.h"
#include "colour/colour_table.h"
#include "sami/document_frame.h"
#include "textio/checked_write.h"
#include "textio/program_stop.h"

namespace {

// Block times are signed 32-bit milliseconds. A time computed beyond that
// range (a negative leadIn, or one millisecond added, next to the largest
// time) would wrap into a negative or much earlier SYNC time: it stops the
// program with error 207 instead, as the frame table does for its times.
std::int32_t TimeInRange(std::int64_t time) {
  if (time > INT32_MAX || time < INT32_MIN) {
    ErrorStop(kErrorInvalidRealOperation);
  }
  return static_cast<std::int32_t>(time);
}

std::int32_t AddTime(std::int32_t a, std::int32_t b) {
  return TimeInRange(static_cast<std::int64_t>(a) + b);
}

std::int32_t SubtractTime(std::int32_t a, std::int32_t b) {
  return TimeInRange(static_cast<std::int64_t>(a) - b);
}

// How a row shows a caption line: whole in the unsung colour, or with
// syllable j singing, or sung up to and including syllable j.
enum class Rendering { kPlain, kSinging, kSung };

struct Row {
  const CaptionLine* line;
  Rendering rendering;
  std::int16_t j;
};

// The generator's state for one run. The frame table positions are nodes
// of the table; the table itself is never changed.
struct SyncGenerator {
  SyncGenerator(TextFile& out, const BoundedString<255>& name,
                std::string_view marker)
      : output(out), baseName(name), colourMarker(marker) {}

  TextFile& output;
  const BoundedString<255>& baseName;
  // The caption text's colour marker, as its encoding decided.
  std::string_view colourMarker;
  ColourTable table = nullptr;
  ColourEntry currentColour;
  // Widened once; every time computation is signed 32-bit.
  std::int32_t leadIn = 0;
  std::int32_t pauseThreshold = 0;
  CaptionLine currentLine;
  CaptionLine nextLine;
  bool topRowCurrent = true;
  bool introPending = false;
  FrameTable entryCursor = nullptr;
  FrameTable lastEntry = nullptr;
  std::int32_t nextLineTime = 0;
};

void WriteHead(SyncGenerator& g, std::int32_t time) {
  WriteChecked(g.output,
               {"<SYNC Start=", Piece::Number(time), "MS><P Class=KRCC>"});
}

// The empty row, with the line end that follows it.
void WritePlaceholder(SyncGenerator& g) {
  WriteLineChecked(g.output, {"\\n "});
}

void WriteBreak(SyncGenerator& g) { WriteChecked(g.output, {"<br>"}); }

void EndOutputLine(SyncGenerator& g) { WriteLineChecked(g.output, {}); }

// A caption line in font runs; the writer ends the output line itself.
void WriteRow(SyncGenerator& g, const Row& row) {
  switch (row.rendering) {
    case Rendering::kPlain:
      WritePlainLine(g.output, row.line->text, g.colourMarker, g.table,
                     g.currentColour);
      break;
    case Rendering::kSinging:
      WriteSingingLine(g.output, row.line->text, g.colourMarker, row.j,
                       g.table, g.currentColour);
      break;
    case Rendering::kSung:
      WriteSungLine(g.output, row.line->text, g.colourMarker, row.j, g.table,
                    g.currentColour);
      break;
  }
}

// A line alone in the upper row: the head, the line, "<br>" and the empty
// row, then an empty line.
void WriteUpperRowBlock(SyncGenerator& g, std::int32_t time, const Row& row) {
  WriteHead(g, time);
  WriteRow(g, row);
  WriteBreak(g);
  WritePlaceholder(g);
  EndOutputLine(g);
}

// The display cleared: the head and the empty row, then an empty line.
void WriteClearBlock(SyncGenerator& g, std::int32_t time) {
  WriteHead(g, time);
  WritePlaceholder(g);
  EndOutputLine(g);
}

// A singing, pause, end or spare-entry block of currentLine in its row;
// the other row previews nextLine or stays empty. Only the upper-row shape
// of a line that is not the last, without preview, has no empty line after
// it.
void WriteSyllableBlock(SyncGenerator& g, std::int32_t time, const Row& row,
                        bool previewed, bool lastLine) {
  const Row preview{&g.nextLine, Rendering::kPlain, 0};
  if (g.topRowCurrent && lastLine) {
    WriteUpperRowBlock(g, time, row);
    return;
  }
  WriteHead(g, time);
  if (g.topRowCurrent) {
    WriteRow(g, row);
    WriteBreak(g);
    if (previewed) {
      WriteRow(g, preview);
      EndOutputLine(g);
    } else {
      WritePlaceholder(g);
    }
    return;
  }
  if (previewed) {
    WriteRow(g, preview);
  } else {
    WritePlaceholder(g);
  }
  WriteBreak(g);
  WriteRow(g, row);
  EndOutputLine(g);
}

// A silence of more than pauseThreshold after the syllable of entry.
bool FollowedByPause(const SyncGenerator& g, FrameTable entry) {
  return entry->next != nullptr &&
         static_cast<std::int64_t>(entry->next->item->start) -
                 entry->item->finish >
             g.pauseThreshold;
}

void StartProgressLine(std::int16_t markCount) {
  WriteChecked(ConsoleOut, {"& = ", Piece::Number(markCount, 4), " : "});
}

void ShowSyllableDone() { WriteChecked(ConsoleOut, {"+"}); }

std::int64_t CountEntries(FrameTable entry) {
  std::int64_t count = 0;
  for (; entry != nullptr; entry = entry->next) {
    ActOnBreak();
    ++count;
  }
  return count;
}

void StopOnFrameTableLimits(std::int64_t markCount, std::int64_t entryCount,
                            std::string_view reason) {
  WriteConsoleLine(" ** Erreur : pas assez d'entrees dans le fichier \".frm\"");
  WriteLineChecked(ConsoleOut,
                   {"    marques de syllabe : ",
                    Piece::Number(static_cast<std::int32_t>(markCount)),
                    ", entrees : ",
                    Piece::Number(static_cast<std::int32_t>(entryCount))});
  WriteConsoleLine(reason);
  SkipLine(ConsoleIn);
  CheckIo();
  HandledStop();
}

// The frame table's limits: one entry per syllable mark, at least one entry
// after the entries of every caption line but the last (it gives the next
// line's appearance time), and at least one entry. The tally counts the
// caption lines with the same reader as the generation walks them. A table
// that breaks the limits is the handled stop: no block is written and no
// entry beyond the table is ever read.
void CheckFrameTableLimits(const CaptionTally& tally, FrameTable firstEntry) {
  const std::int64_t entryCount = CountEntries(firstEntry);
  if (tally.markCount > entryCount) {
    StopOnFrameTableLimits(tally.markCount, entryCount,
                           "    il faut une entree par marque de syllabe");
  }
  if (entryCount == 0) {
    StopOnFrameTableLimits(tally.markCount, entryCount,
                           "    il faut au moins une entree");
  }
  // Here markCount <= entryCount; only a last line without syllable marks
  // can leave the line before it without its look-ahead entry.
  if (tally.lineCount > 1 &&
      tally.markCount - tally.lastLineMarks + 1 > entryCount) {
    StopOnFrameTableLimits(
        tally.markCount, entryCount,
        "    la derniere ligne n'a pas de syllabe : il faut une entree de plus");
  }
}

void LoadColours(SyncGenerator& g) {
  WriteConsoleLine("--- chargement des couleur (color.ini) ---");
  std::int16_t leadIn = 0;
  std::int16_t pauseThreshold = 0;
  LoadColourTable(g.table, leadIn, pauseThreshold);
  g.leadIn = leadIn;
  g.pauseThreshold = pauseThreshold;
  FindColour(g.table, BoundedString<255>("c1"), g.currentColour);
  WriteConsoleLine("");
  WriteConsoleLine("  ** chargement des couleur termine");
  WriteConsoleLine("--- generation du fichier \"smi\" ---");
  WriteConsoleLine("");
}

// A block that shows or clears a line comes before the next syllable's
// singing block, or at its time: SYNC times never go back. With a leadIn of
// 0 or less a line's appearance falls after its first syllable starts; its
// opening or show block is then left out and the singing block shows it.
// The clear block after a line without syllables is measured from the next
// syllable's own finish, so it is left out as well.
bool ComesInTime(std::int32_t time, FrameTable nextSyllable) {
  return time <= nextSyllable->item->start;
}

void WriteOpeningBlock(SyncGenerator& g) {
  assert(g.entryCursor != nullptr);
  std::int32_t time = SubtractTime(g.entryCursor->item->start, g.leadIn);
  if (time < 0) time = 0;
  if (!ComesInTime(time, g.entryCursor)) return;
  WriteUpperRowBlock(g, time, Row{&g.currentLine, Rendering::kPlain, 0});
}

// The blocks of currentLine, which has a following line in nextLine, and
// the line change after it.
void WriteCaptionLine(SyncGenerator& g) {
  const CaptionLine& line = g.currentLine;
  FrameTable ahead = g.entryCursor;
  // The frame table check guarantees every entry stepped on here.
  for (std::int16_t k = 0; k < line.markCount; ++k) {
    assert(ahead != nullptr);
    ahead = ahead->next;
  }
  assert(ahead != nullptr);
  g.nextLineTime = SubtractTime(ahead->item->start, g.leadIn);

  StartProgressLine(line.markCount);
  g.lastEntry = g.entryCursor;
  for (std::int16_t j = 1; j <= line.markCount; ++j) {
    const FrameTable entry = g.entryCursor;
    const bool previewed = g.nextLineTime <= entry->item->finish;
    WriteSyllableBlock(g, entry->item->start,
                       Row{&line, Rendering::kSinging, j}, previewed, false);
    if (FollowedByPause(g, entry)) {
      WriteSyllableBlock(g, entry->item->finish,
                         Row{&line, Rendering::kSung, j}, previewed, false);
    }
    g.lastEntry = entry;
    g.entryCursor = entry->next;
    ShowSyllableDone();
  }

  const std::int32_t lastFinish = g.lastEntry->item->finish;
  if (g.nextLineTime > lastFinish) {
    const std::int32_t clearTime = AddTime(lastFinish, 1);
    if (ComesInTime(clearTime, ahead)) WriteClearBlock(g, clearTime);
    g.topRowCurrent = true;
    if (g.introPending) {
      InsertIntro(g.output, g.baseName);
      g.introPending = false;
    }
    const std::int32_t showTime = AddTime(g.nextLineTime, 1);
    if (ComesInTime(showTime, ahead)) {
      WriteUpperRowBlock(g, showTime, Row{&g.nextLine, Rendering::kPlain, 0});
    }
  } else {
    g.topRowCurrent = !g.topRowCurrent;
  }
  WriteLineChecked(ConsoleOut, {});
}

// The blocks of the last caption line, which has no line to preview.
void WriteLastCaptionLine(SyncGenerator& g) {
  const CaptionLine& line = g.currentLine;
  StartProgressLine(line.markCount);
  for (std::int16_t j = 1; j <= line.markCount; ++j) {
    const FrameTable entry = g.entryCursor;
    assert(entry != nullptr);
    WriteSyllableBlock(g, entry->item->start,
                       Row{&line, Rendering::kSinging, j}, false, true);
    if (FollowedByPause(g, entry)) {
      WriteSyllableBlock(g, entry->item->finish,
                         Row{&line, Rendering::kSung, j}, false, true);
    }
    if (entry->next == nullptr) {
      WriteSyllableBlock(g, entry->item->finish,
                         Row{&line, Rendering::kSung, j}, false, true);
    }
    g.entryCursor = entry->next;
    ShowSyllableDone();
  }
  // Exactly one entry left over shows the line sung once more at its end;
  // none, or two and more, show nothing.
  if (g.entryCursor != nullptr && g.entryCursor->next == nullptr) {
    WriteSyllableBlock(g, g.entryCursor->item->finish,
                       Row{&line, Rendering::kSung, line.markCount}, false,
                       true);
  }
}

}  // namespace

void GenerateSync(CaptionText& caption, TextFile& output,
                  FrameTable firstEntry, const BoundedString<255>& baseName) {
  SyncGenerator g(output, baseName, caption.colourMarker);
  LoadColours(g);
  // The notices come first: a cut line may explain a frame table that does
  // not fit.
  const CaptionTally tally = TallyCaptionText(caption);
  ShowCaptionTextNotices(caption, tally);
  CheckFrameTableLimits(tally, firstEntry);
  OpenAppend(output);
  CheckIo();
  g.entryCursor = firstEntry;

  // The first caption line's intro is served at once, before the opening
  // block; any later one waits for the next gap.
  CaptionReader reader(caption);
  ReadCaptionLine(reader, g.currentLine);
  if (g.currentLine.introBefore) InsertIntro(output, baseName);
  WriteOpeningBlock(g);
  while (ReadCaptionLine(reader, g.nextLine)) {
    if (g.nextLine.introBefore) g.introPending = true;
    WriteCaptionLine(g);
    g.currentLine = g.nextLine;
  }
  WriteLastCaptionLine(g);
  CloseDocument(output);
  // The output's last bytes reach the file system before the console says
  // the file is made: a full disk met there is the error report, never a
  // success.
  FlushFile(output);
  CheckIo();

  WriteLineChecked(ConsoleOut, {});
  WriteConsoleLine("  ** Fichier \"smi\" genere");
  SkipLine(ConsoleIn);
  CheckIo();
}
