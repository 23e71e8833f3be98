#ifndef VORNA_KARAOKE_CAPTION_LINE_H_
#define VORNA_KARAOKE_CAPTION_LINE_H_

#include <cstdint>
#include <string_view>

// The marks of a caption line: '&' opens a syllable, '|' ends one caption
// line and begins the next on the same physical line.
constexpr char kSyllableMark = '&';
constexpr char kLineSplitMark = '|';

// One caption line: '&', colour markers and colour names included, '|'
// excluded. text is a view into the caption text's bytes, which outlive
// the line; charCount is its length, markCount its number of '&'.
struct CaptionLine {
  std::string_view text;
  std::int16_t charCount = 0;
  std::int16_t markCount = 0;
  // An intro line stands right before the physical line that this caption
  // line begins.
  bool introBefore = false;
};

#endif  // VORNA_KARAOKE_CAPTION_LINE_H_
