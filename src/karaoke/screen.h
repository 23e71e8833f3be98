#ifndef VORNA_KARAOKE_SCREEN_H_
#define VORNA_KARAOKE_SCREEN_H_

#include <cstdint>

#include "karaoke/caption_writers.h"
#include "karaoke/colour_table.h"

// What the display shows from a time on, until the next screen: two rows,
// each empty or a caption line in colour runs.
//
// The kind tells where the screen comes from; the SAMI file lays its
// blocks out by it:
//  - kOpening: the first caption line shown whole, upper row;
//  - kSyllable: a singing or pause screen of a line that has a next line;
//  - kLastLine: a singing, pause, end or spare-entry screen of the last line;
//  - kClear: both rows empty (a gap between two lines, or the end of the
//    song after a chosen delay);
//  - kShow: the line after a gap, whole, upper row.
enum class ScreenKind { kOpening, kSyllable, kLastLine, kClear, kShow };

struct Screen {
  std::int32_t time = 0;  // milliseconds
  ScreenKind kind = ScreenKind::kOpening;
  // Null for an empty row. The rows belong to the producer and are valid
  // only during the call that hands the screen over.
  const RunRow* upper = nullptr;
  const RunRow* lower = nullptr;
};

// Where the generator hands what it makes, in order. Nothing is kept: each
// screen is gone when ShowScreen returns.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // Once, before anything else: the colour table, which lives to the end.
  virtual void Start(const ColourTable& table) = 0;
  virtual void ShowScreen(const Screen& screen) = 0;
  // An intro line met: here the intro file's block is due.
  virtual void ReachIntroPoint() = 0;
};

#endif  // VORNA_KARAOKE_SCREEN_H_
