#ifndef VORNA_FORMATS_INTRO_SCREENS_H_
#define VORNA_FORMATS_INTRO_SCREENS_H_

#include <string_view>
#include <vector>

#include "karaoke/caption_writers.h"
#include "formats/row_text.h"

// One block of the intro file: its time and up to two rows of mark-up text
// (an absent row is empty), each one run without a colour of its own.
struct IntroScreen {
  std::int32_t time = 0;
  bool hasUpper = false;
  bool hasLower = false;
  RunRow upper;
  RunRow lower;
};

struct IntroScreens {
  std::vector<IntroScreen> screens;
  TextEncoding encoding = TextEncoding::kUtf8;
  // Something that is no such block: text outside the blocks, a block
  // without a time, a third row. It reaches the SAMI file only.
  bool otherContent = false;
};

// Reads the blocks of an intro file's bytes: "<SYNC Start=" time ">" (any
// case, the time in milliseconds), its paragraph tags left out, its rows
// split at <br>; up to the next SYNC, the end of the body or the end. The
// bytes are UTF-8 when they are UTF-8 throughout, else Windows-1252.
IntroScreens ParseIntroScreens(std::string_view bytes);

#endif  // VORNA_FORMATS_INTRO_SCREENS_H_
