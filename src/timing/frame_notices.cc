#include "timing/frame_notices.h"

#include <algorithm>
#include <cstddef>

#include "textio/checked_write.h"
#include "textio/limits.h"
#include "textio/program_stop.h"

namespace {

// The pairs that the caption lines take: one per syllable mark, and one
// more when the last line holds none (it then gives the line before it its
// next line's time, or the only line its time).
std::int64_t PairsTaken(const CaptionText& caption) {
  const CaptionTally tally = TallyCaptionText(caption);
  return tally.markCount + (tally.lastLineMarks == 0 ? 1 : 0);
}

// Reads the frame list again from its start, the way the frame table phase
// reads its pairs, and gives the line of the first number of each pair
// whose index (from 0) is in wanted, in wanted's order; 0 for those it
// cannot reach. The read is unchecked and its failure dropped.
std::vector<std::int64_t> FindPairLines(const TextFile& frameFile,
                                        const std::vector<std::int64_t>& wanted) {
  std::vector<std::int64_t> lines(wanted.size(), 0);
  if (wanted.empty()) return lines;
  std::vector<std::size_t> order(wanted.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&wanted](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  TextFile list;
  AssignPath(list, frameFile.path.view());
  OpenRead(list);
  std::size_t next = 0;
  for (std::int64_t index = 0; next < order.size(); ++index) {
    ActOnBreak();
    if (SeekEndOfData(list)) break;
    while (next < order.size() && wanted[order[next]] == index) {
      lines[order[next++]] = CurrentLineOf(list);
    }
    ReadInt32(list);
    ReadInt32(list);
    SkipLine(list);
  }
  TakeIoError();
  return lines;
}

bool RateOutOfRange(Real48 rate) {
  return Real48Less(rate, Real48FromInt32(1)) ||
         Real48Less(Real48FromInt32(300), rate);
}

void ShowBackwardsPair(const BackwardsPairNotice& pair) {
  const std::string_view why =
      pair.kind == BackwardsPair::kFinishBeforeStart
          ? " : sa derniere frame vient avant sa premiere"
          : " : sa premiere frame vient avant la derniere de la paire d'avant";
  if (pair.line == 0) {
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : une paire du fichier \".frm\" recule", why});
    return;
  }
  WriteLineChecked(ConsoleOut, {" ** Attention : la paire de la ligne ",
                                Piece::Count(pair.line),
                                " du fichier \".frm\" recule", why});
}

void ShowLeftOverPairs(std::int64_t count, std::int64_t line) {
  const bool one = count == 1;
  WriteChecked(ConsoleOut,
               {" ** Attention : ", Piece::Count(count),
                one ? " paire de frame en trop" : " paires de frame en trop",
                " dans le fichier \".frm\""});
  if (line != 0) {
    WriteChecked(ConsoleOut, {one ? ", a la ligne " : ", a partir de la ligne ",
                              Piece::Count(line)});
  }
  WriteLineChecked(ConsoleOut, {one ? " : il manque peut-etre un & au fichier \".txt\""
                                    : " : il manque peut-etre des & au fichier \".txt\""});
}

}  // namespace

FrameListNotices FindFrameListNotices(const TextFile& frameFile,
                                      const CaptionText& caption,
                                      FrameTable frameTable, Real48 rate) {
  FrameListNotices notices;
  notices.rateOutOfRange = RateOutOfRange(rate);

  std::vector<std::int64_t> wanted;
  std::int64_t count = 0;
  const FrameEntry* previous = nullptr;
  for (FrameTable node = frameTable; !ListIsEmpty(node); node = node->next) {
    ActOnBreak();
    const FrameEntry& entry = *node->item;
    const bool finishFirst = entry.finish < entry.start;
    if (finishFirst || (previous != nullptr && entry.start < previous->finish)) {
      if (notices.backwardsCount++ < kShownNoticesOfAKind) {
        wanted.push_back(count);
        notices.backwards.push_back(
            {0, finishFirst ? BackwardsPair::kFinishBeforeStart
                            : BackwardsPair::kStartBeforePrevious});
      }
    }
    previous = &entry;
    ++count;
  }

  const std::int64_t taken = PairsTaken(caption);
  if (count > taken) {
    notices.leftOverCount = count - taken;
    wanted.push_back(taken);
  }

  const std::vector<std::int64_t> lines = FindPairLines(frameFile, wanted);
  for (std::size_t i = 0; i < notices.backwards.size(); ++i) {
    notices.backwards[i].line = lines[i];
  }
  if (notices.leftOverCount > 0) notices.leftOverLine = lines.back();
  return notices;
}

void ShowFrameListNotices(const FrameListNotices& notices) {
  if (notices.rateOutOfRange) {
    WriteConsoleLine(
        " ** Attention : le nombre de frame par seconde n'est pas entre 1 et 300 :"
        " est-ce bien celui de la video ?");
  }
  for (const BackwardsPairNotice& pair : notices.backwards) ShowBackwardsPair(pair);
  const std::int64_t unnamed =
      notices.backwardsCount - static_cast<std::int64_t>(notices.backwards.size());
  if (unnamed > 0) {
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : et ", Piece::Count(unnamed),
                      unnamed == 1 ? " autre paire qui recule"
                                   : " autres paires qui reculent"});
  }
  if (notices.leftOverCount > 0) {
    ShowLeftOverPairs(notices.leftOverCount, notices.leftOverLine);
  }
}
