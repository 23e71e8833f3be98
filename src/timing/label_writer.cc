/*
 * Writes the frame table as label lines, walking the entries and the caption's syllables in step,
 * with LabelTime giving the text of each time. The entries alone decide how many lines there are.
 */
#include "timing/label_writer.h"

#include "caption/syllable_text.h"
#include "textio/checked_write.h"
#include "textio/io_state.h"
#include "textio/program_stop.h"

std::string LabelTime(std::int32_t milliseconds) {
  // The table's times are at least 1; a negative one is written with its
  // sign all the same.
  std::int64_t value = milliseconds;
  std::string text = value < 0 ? "-" : "";
  // Negated in 64 bits, where even the lowest 32-bit value has a positive counterpart.
  if (value < 0) value = -value;
  text += std::to_string(value / 1000);
  const std::int64_t fraction = value % 1000;
  text += '.';
  // Written digit by digit to keep leading zeros: 12045 leaves 45, written as "045".
  text += static_cast<char>('0' + fraction / 100);
  text += static_cast<char>('0' + fraction / 10 % 10);
  text += static_cast<char>('0' + fraction % 10);
  text += "000";
  return text;
}

void WriteLabelTrack(TextFile& output, const CaptionText& caption,
                     FrameTable firstEntry) {
  SyllableReader syllables(caption);
  Syllable syllable;
  bool syllablesLeft = true;
  for (FrameTable node = firstEntry; !ListIsEmpty(node); node = node->next) {
    ActOnBreak();
    // After the first failure ReadSyllable is not called again.
    syllablesLeft = syllablesLeft && ReadSyllable(syllables, syllable);
    // Keeps an earlier syllable's text off the entries that have none.
    if (!syllablesLeft) syllable.text.clear();
    const std::string startText = LabelTime(node->item->start);
    const std::string finishText = LabelTime(node->item->finish);
    WriteLineChecked(output, {std::string_view(startText), "\t", std::string_view(finishText), "\t",
                              std::string_view(syllable.text)});
  }
}
