/*
 * Turns the screens GenerateScreens hands over into stays of whole lines. Each screen is compared,
 * row by row, with the stay open in that row, and a change closes one and opens another. Intro
 * points wait for the next screen to get their time. If generation stops early, the stays gathered
 * so far are returned with the outcome.
 */
#include "karaoke/song_layout.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

class NoProgress : public KaraokeProgress {
 public:
  void StartLine(std::int16_t) override {}
  void SyllableDone() override {}
  void EndLine() override {}
};

// Follows each row's line from screen to screen: a change of line (or of
// an empty row) ends one stay and begins the next.
class LayoutSink : public ScreenSink {
 public:
  LayoutSink(const KaraokeSong& song, const ColourTable& table, SongLayout& layout)
      : song_(song), table_(table), layout_(layout) {
    std::size_t first = 0;
    for (const CaptionLine& line : song.lines) {
      // The first time of a line is the sum of the mark counts before it: counts of 3, 2 and 4
      // give 0, 3 and 5.
      firstTimes_.push_back(first);
      first += static_cast<std::size_t>(line.markCount);
    }
  }

  void Start(const KaraokeSong&, const ColourTable&) override {}

  void ShowScreen(const Screen& screen) override {
    // The upper row goes first, so of two stays opened by one screen the upper is listed first.
    FollowRow(0, screen.time, screen.upperLine, screen.upperColour);
    FollowRow(1, screen.time, screen.lowerLine, screen.lowerColour);
    for (std::size_t point = pointsDue_; point < layout_.introPoints.size(); ++point) {
      layout_.introPoints[point] = screen.time;
    }
    pointsDue_ = layout_.introPoints.size();
  }

  void ReachIntroPoint() override { layout_.introPoints.emplace_back(); }

 private:
  void FollowRow(int row, std::int32_t time, std::size_t line, const ColourEntry* colour) {
    std::optional<std::size_t>& open = open_[row];
    // Only the line index is compared, so a stay keeps the pieces cut with the colour of its first
    // screen.
    if (open && layout_.lines[*open].line == line) return;
    if (open) layout_.lines[*open].leaves = time;
    open.reset();
    if (line == Screen::kNoLine) return;
    ShownLine shown;
    shown.line = line;
    shown.row = row;
    shown.appears = time;
    const CaptionLine& caption = song_.lines[line];
    // The generator rendered the line from the same colour before it
    // handed the screen over: every colour is known.
    const UnknownColour unknown =
        CutLinePieces(shown.pieces, caption.text, song_.colourMarker, table_, *colour);
    assert(!unknown);
    static_cast<void>(unknown);
    const std::size_t first = firstTimes_[line];
    // Clamped to the times there are: with 8 times, a line of 4 marks starting at 6 gets 2.
    if (first < song_.times.size()) {
      shown.times = song_.times.subspan(
          first, std::min<std::size_t>(static_cast<std::size_t>(caption.markCount),
                                       song_.times.size() - first));
    }
    open = layout_.lines.size();
    layout_.lines.push_back(std::move(shown));
  }

  const KaraokeSong& song_;
  const ColourTable& table_;
  SongLayout& layout_;
  std::vector<std::size_t> firstTimes_;
  // Indexes into layout_.lines, not pointers, because push_back may move the stays.
  std::optional<std::size_t> open_[2];
  // Intro points from this index on still have no time.
  std::size_t pointsDue_ = 0;
};

}  // namespace

SongLayout LayOutSong(const KaraokeSong& song, const ColourTable& table,
                      const KaraokeSettings& settings) {
  SongLayout layout;
  LayoutSink sink(song, table, layout);
  NoProgress progress;
  layout.outcome = GenerateScreens(song, table, settings, sink, progress);
  return layout;
}
