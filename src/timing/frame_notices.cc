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
  // A frame list with no size when it was opened (a pipe) cannot be read
  // twice: opening it again would wait for a writer. Its pairs are named
  // without their lines. (A regular file of size 0 holds no pair.)
  if (wanted.empty() || frameFile.native.size == 0) return lines;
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

// The same for a label of a label track read as the frame list (its line
// is always known).
void ShowBackwardsLabel(const BackwardsPairNotice& pair, std::string_view track) {
  WriteLineChecked(ConsoleOut,
                   {" ** Attention : le label de la ligne ", Piece::Count(pair.line),
                    " de \"", track, "\" recule",
                    pair.kind == BackwardsPair::kFinishBeforeStart
                        ? " : sa fin vient avant son debut"
                        : " : son debut vient avant la fin du label d'avant"});
}

void ShowLeftOverPairs(std::int64_t count, std::int64_t line, std::string_view track) {
  const bool one = count == 1;
  if (track.empty()) {
    WriteChecked(ConsoleOut,
                 {" ** Attention : ", Piece::Count(count),
                  one ? " paire de frame en trop" : " paires de frame en trop",
                  " dans le fichier \".frm\""});
  } else {
    WriteChecked(ConsoleOut, {" ** Attention : ", Piece::Count(count),
                              one ? " label en trop" : " labels en trop", " dans \"",
                              track, "\""});
  }
  if (line != 0) {
    WriteChecked(ConsoleOut, {one ? ", a la ligne " : ", a partir de la ligne ",
                              Piece::Count(line)});
  }
  WriteLineChecked(ConsoleOut, {one ? " : il manque peut-etre un & au fichier \".txt\""
                                    : " : il manque peut-etre des & au fichier \".txt\""});
}

}  // namespace

namespace {

// The backwards pairs and the pairs left over, with the indexes (from 0) of
// the pairs to name in wanted: the backwards ones shown, then the first
// left over. Their lines stay 0.
FrameListNotices FindPairNotices(const CaptionText& caption, FrameTable frameTable,
                                 std::vector<std::int64_t>& wanted) {
  FrameListNotices notices;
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
  return notices;
}

void NamePairLines(FrameListNotices& notices, const std::vector<std::int64_t>& lines) {
  for (std::size_t i = 0; i < notices.backwards.size(); ++i) {
    notices.backwards[i].line = lines[i];
  }
  if (notices.leftOverCount > 0) notices.leftOverLine = lines.back();
}

}  // namespace

FrameListNotices FindFrameListNotices(const TextFile& frameFile,
                                      const CaptionText& caption,
                                      FrameTable frameTable, Real48 rate) {
  std::vector<std::int64_t> wanted;
  FrameListNotices notices = FindPairNotices(caption, frameTable, wanted);
  notices.rateOutOfRange = RateOutOfRange(rate);
  NamePairLines(notices, FindPairLines(frameFile, wanted));
  return notices;
}

FrameListNotices FindLabelTrackNotices(const LabelTrack& track, std::string_view trackPath,
                                       const CaptionText& caption, FrameTable frameTable) {
  std::vector<std::int64_t> wanted;
  FrameListNotices notices = FindPairNotices(caption, frameTable, wanted);
  notices.labelTrack = trackPath;
  std::vector<std::int64_t> lines;
  for (std::int64_t index : wanted) {
    lines.push_back(track.labels[static_cast<std::size_t>(index)].line);
  }
  NamePairLines(notices, lines);
  return notices;
}

void ShowFrameListNotices(const FrameListNotices& notices) {
  if (notices.rateOutOfRange) {
    WriteConsoleLine(
        " ** Attention : le nombre de frame par seconde n'est pas entre 1 et 300 :"
        " est-ce bien celui de la video ?");
  }
  const bool labels = !notices.labelTrack.empty();
  for (const BackwardsPairNotice& pair : notices.backwards) {
    if (labels) {
      ShowBackwardsLabel(pair, notices.labelTrack);
    } else {
      ShowBackwardsPair(pair);
    }
  }
  const std::int64_t unnamed =
      notices.backwardsCount - static_cast<std::int64_t>(notices.backwards.size());
  if (unnamed > 0) {
    const bool one = unnamed == 1;
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : et ", Piece::Count(unnamed),
                      labels ? (one ? " autre label qui recule" : " autres labels qui reculent")
                             : (one ? " autre paire qui recule" : " autres paires qui reculent")});
  }
  if (notices.leftOverCount > 0) {
    ShowLeftOverPairs(notices.leftOverCount, notices.leftOverLine, notices.labelTrack);
  }
}
