/*
 * Notes oddities in frame pairs as they are read and prints them later. StartPairWatch works out
 * how many pairs the captions need, WatchPair takes each pair in file order, and NameWatchedPair
 * adds a line number when WatchPair returns true. FinishPairWatch then moves the notices out of
 * the watch, so it comes once, after the last pair, and ShowFrameListNotices prints them.
 */
#include "timing/frame_notices.h"

#include <utility>

#include "textio/checked_write.h"
#include "textio/limits.h"

namespace {

// The pairs that the caption lines take: one per syllable mark, and one
// more when the last line holds none (it then gives the line before it its
// next line's time, or the only line its time).
std::int64_t PairsTaken(CaptionText& caption) {
  const CaptionTally& tally = TallyCaptionText(caption);
  // Five marks with none on the last line take six pairs; with a mark there, five.
  return tally.markCount + (tally.lastLineMarks == 0 ? 1 : 0);
}

// Both comparisons are strict, so rates of exactly 1 and 300 pass.
bool RateOutOfRange(Real48 rate) {
  return Real48Less(rate, Real48FromInt32(1)) ||
         Real48Less(Real48FromInt32(300), rate);
}

void ShowBackwardsPair(const BackwardsPairNotice& pair) {
  const std::string_view why =
      pair.kind == BackwardsPair::kFinishBeforeStart
          ? " : sa derniere frame vient avant sa premiere"
          : " : sa premiere frame vient avant la derniere de la paire d'avant";
  // A pair whose line was never filled in still gets its notice, without a number.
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

// Builds one console line in up to three writes; only the last ends it. An empty track means the
// frame list, and a line of 0 leaves out the place.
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

FramePairWatch StartPairWatch(CaptionText& caption) {
  FramePairWatch watch;
  watch.taken = PairsTaken(caption);
  return watch;
}

bool WatchPair(FramePairWatch& watch, std::int32_t start, std::int32_t finish) {
  FrameListNotices& notices = watch.notices;
  // This kind wins when both apply: after 10-20, the pair 15-12 is reported for its finish, though
  // 15 also lies before 20.
  const bool finishFirst = finish < start;
  watch.lastIsBackwards = false;
  // The first pair has no finish before it to compare with. A start equal to the previous finish
  // is not backwards.
  if (finishFirst || (watch.count > 0 && start < watch.previousFinish)) {
    watch.lastIsBackwards = notices.backwards.Add(
        {0, finishFirst ? BackwardsPair::kFinishBeforeStart
                        : BackwardsPair::kStartBeforePrevious});
  }
  // count is still the number of pairs before this one, so this holds once, for the first
  // left-over pair: with 3 taken, the fourth.
  watch.lastIsLeftOver = watch.count == watch.taken;
  watch.previousFinish = finish;
  ++watch.count;
  return watch.lastIsBackwards || watch.lastIsLeftOver;
}

void NameWatchedPair(FramePairWatch& watch, std::int64_t line) {
  // Fills the entry that WatchPair has just added at the back, so it must be called before the
  // next pair is watched.
  if (watch.lastIsBackwards) watch.notices.backwards.shown.back().line = line;
  if (watch.lastIsLeftOver) watch.notices.leftOverLine = line;
}

FrameListNotices FinishPairWatch(FramePairWatch& watch, std::optional<Real48> rate,
                                 std::string_view labelTrack) {
  FrameListNotices notices = std::move(watch.notices);
  // Too few pairs leave the count at 0 and give no notice here.
  if (watch.count > watch.taken) notices.leftOverCount = watch.count - watch.taken;
  notices.rateOutOfRange = rate && RateOutOfRange(*rate);
  // Only a view is kept, so the path must outlive the notices.
  notices.labelTrack = labelTrack;
  return notices;
}

void ShowFrameListNotices(const FrameListNotices& notices) {
  if (notices.rateOutOfRange) {
    WriteConsoleLine(
        " ** Attention : le nombre de frame par seconde n'est pas entre 1 et 300 :"
        " est-ce bien celui de la video ?");
  }
  const bool labels = !notices.labelTrack.empty();
  for (const BackwardsPairNotice& pair : notices.backwards.shown) {
    if (labels) {
      ShowBackwardsLabel(pair, notices.labelTrack);
    } else {
      ShowBackwardsPair(pair);
    }
  }
  // Backwards pairs beyond those the list keeps are told as one total.
  const std::int64_t unnamed = notices.backwards.Unshown();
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
