/*
 * Turns a song as it was read into the form the page takes. MakeStudioSong walks the caption lines
 * once and fills two things side by side: the image, which keeps each line's raw bytes, and the
 * page's own list of lines and syllables. When the walk is over the image is written to bytes and
 * stored in the result. During the walk EndsWord tells whether a syllable closes a word, while
 * CaptionRate stands apart and gets a frame rate from the caption text's first token.
 */
#include "studio/studio_song.h"

#include <cstdlib>
#include <string>

#include "caption/syllable_text.h"
#include "studio/song_image.h"
#include "textio/text_bytes.h"
#include "timing/rate_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without what closes it: a colour switch (its closing marker and
// back to its opening one) or a mark-up tag ('>' back to '<').
bool DropClosingPart(std::string_view& text, std::string_view marker) {
  // The search for the opening marker leaves out the closing one, which it would otherwise find
  // first. With the marker ~, "la ~red~" becomes "la ".
  if (text.ends_with(marker) && text.size() > marker.size()) {
    const std::size_t opening = text.substr(0, text.size() - marker.size()).rfind(marker);
    if (opening != std::string_view::npos) {
      text = text.substr(0, opening);
      return true;
    }
  }
  if (text.ends_with('>')) {
    const std::size_t opening = text.rfind('<');
    if (opening != std::string_view::npos) {
      text = text.substr(0, opening);
      return true;
    }
  }
  return false;
}

}  // namespace

double CaptionRate(CaptionText& caption) {
  const BoundedString<kRateTokenBytes> token = ReadFirstCaptionToken(caption);
  Real48 value;
  if (!IsFrameRate(token.view(), value)) return 0;
  std::string text(token.view());
  // In the C locale strtod stops at a comma, so "23,976" would give 23 without this step.
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return std::strtod(text.c_str(), nullptr);
}

bool EndsWord(std::string_view syllable, std::string_view marker) {
  // Closing parts can follow one another, so they are taken off until none is left: "la </i></b>"
  // becomes "la </i>", then "la ", which ends with a blank.
  while (DropClosingPart(syllable, marker)) {
  }
  return !syllable.empty() && IsBlank(syllable.back());
}

StudioSong MakeStudioSong(const StudioSource& source) {
  const CaptionText& caption = *source.caption;
  StudioSong song;
  // A single invalid sequence makes the whole name count as Windows-1252; the two encodings are
  // not mixed within it.
  if (FirstInvalidUtf8(source.name) == std::string_view::npos) {
    song.name = source.name;
  } else {
    AppendWindows1252AsUtf8(source.name, song.name);
  }
  song.rate = source.rate;
  song.leadIn = source.leadIn;
  song.pauseThreshold = source.pauseThreshold;
  song.entries = source.entries;

  SongImage image;
  image.leadIn = source.leadIn;
  image.pauseThreshold = source.pauseThreshold;
  image.clearAfter = source.clearAfter;
  image.utf8 = caption.colourMarker == kColourMarkerUtf8;
  image.intro = source.intro;
  // Appending from the head of the list keeps its order, which decides between entries of the same
  // name.
  for (const ColourEntry* entry = source.colours; entry != nullptr; entry = entry->next) {
    image.colours.push_back({entry->name.str(), entry->unsung.str(), entry->singing.str(),
                             entry->sung.str()});
  }

  CaptionReader reader(caption);
  CaptionLine line;
  std::int64_t lastLineMarks = 0;
  while (ReadCaptionLine(reader, line)) {
    image.lines.push_back({std::string(line.text), line.charCount, line.markCount,
                           line.introBefore});
    StudioLine studioLine;
    // Taken before this line's syllables are added. A line without syllables gets the index at
    // which the next line's begin, with a count of 0.
    studioLine.firstSyllable = static_cast<std::int64_t>(song.syllables.size());
    std::vector<std::string> texts = SyllableTexts(line.text, caption.colourMarker);
    // Where each '&' opens its syllable, for the word ends; an '&' inside a
    // colour switch is counted too, as SyllableTexts counts it (last).
    std::vector<std::size_t> marks;
    for (std::size_t at = line.text.find(kSyllableMark); at != std::string_view::npos;
         at = line.text.find(kSyllableMark, at + 1)) {
      marks.push_back(at);
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
      StudioSyllable syllable;
      syllable.text = std::move(texts[k]);
      // The line itself is added after its syllables, so the current size is already its index.
      syllable.line = static_cast<std::int64_t>(song.lines.size());
      // The last mark has no next one to end its piece, so its syllable keeps spaceAfter false. In
      // "&la &le" the marks are at 0 and 4, and the first piece is the 3 bytes "la ", which end a
      // word.
      if (k + 1 < marks.size()) {
        syllable.spaceAfter = EndsWord(
            line.text.substr(marks[k] + 1, marks[k + 1] - marks[k] - 1), caption.colourMarker);
      }
      song.syllables.push_back(std::move(syllable));
    }
    studioLine.syllableCount = static_cast<std::int64_t>(texts.size());
    lastLineMarks = studioLine.syllableCount;
    song.lines.push_back(studioLine);
  }
  // One entry per syllable, one more when the last line has none (it gives
  // the line before it its next line's time), and one at least.
  song.neededEntries = static_cast<std::int64_t>(song.syllables.size());
  // Lines with 4, 3 and 0 syllables need 7 + 1 = 8 entries. A lone line without syllables is not
  // counted here and gets its one entry from the next step.
  if (song.lines.size() > 1 && lastLineMarks == 0) ++song.neededEntries;
  if (song.neededEntries == 0) song.neededEntries = 1;
  song.image = WriteSongImage(image);
  return song;
}
