#ifndef VORNA_KARAOKE_SCREEN_H_
#define VORNA_KARAOKE_SCREEN_H_

#include <cstddef>
#include <cstdint>

#include "karaoke/caption_writers.h"
#include "karaoke/colour_table.h"
#include "karaoke/song.h"

// What the display shows from a time on, until the next screen: two rows,
// each empty or a caption line in colour runs.
//
// The kind tells where the screen comes from:
//  - kOpening: the first caption line shown whole, upper row;
//  - kSinging: a singing, pause, end or spare-entry screen of the line being
//    sung (in the upper or the lower row);
//  - kClear: both rows empty (a gap between two lines, or the end of the
//    song after a chosen delay);
//  - kShow: the line after a gap, whole, upper row.
enum class ScreenKind { kOpening, kSinging, kClear, kShow };

struct Screen {
  std::int32_t time = 0;  // milliseconds
  ScreenKind kind = ScreenKind::kOpening;
  // Null for an empty row. The rows belong to the producer and are valid
  // only during the call that hands the screen over.
  const RunRow* upper = nullptr;
  const RunRow* lower = nullptr;
  // The caption line each row shows, an index in the song's lines
  // (kNoLine for an empty row), and the colour entry in effect where its
  // rendering began (null for an empty row; valid as the rows are).
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  std::size_t upperLine = kNoLine;
  std::size_t lowerLine = kNoLine;
  const ColourEntry* upperColour = nullptr;
  const ColourEntry* lowerColour = nullptr;
};

// Where the generator hands what it makes, in order. Nothing is kept: each
// screen is gone when ShowScreen returns.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // Once, before anything else: the song and the colour table, which live
  // to the end.
  virtual void Start(const KaraokeSong& song, const ColourTable& table) = 0;
  virtual void ShowScreen(const Screen& screen) = 0;
  // An intro line met: here the intro file's block is due.
  virtual void ReachIntroPoint() = 0;
};

#endif  // VORNA_KARAOKE_SCREEN_H_
