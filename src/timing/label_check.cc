#include "timing/label_check.h"

#include <cstddef>

#include "caption/syllable_text.h"
#include "textio/checked_write.h"
#include "textio/io_state.h"
#include "textio/limits.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"

namespace {

// A label track whose texts drift from the syllables names its first few
// mismatches only: one forgotten or extra '&' shifts every label after it,
// and the first ones show where; the rest are counted.
constexpr std::size_t kNoticeLimit = 5;

// A label's text in the form the syllable texts take: UTF-8, control bytes
// as blanks, no blanks at its ends.
std::string ComparableLabelText(std::string_view text) {
  std::string utf8;
  if (FirstInvalidUtf8(text) == std::string_view::npos) {
    utf8 = text;
  } else {
    AppendWindows1252AsUtf8(text, utf8);
  }
  for (char& c : utf8) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  const std::size_t begin = utf8.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return utf8.substr(begin, utf8.find_last_not_of(' ') + 1 - begin);
}

}  // namespace

std::vector<LabelMismatch> FindLabelMismatches(const LabelTrack& track,
                                               const CaptionText& caption,
                                               std::size_t limit,
                                               std::int64_t& total) {
  std::vector<LabelMismatch> mismatches;
  total = 0;
  SyllableReader syllables(caption);
  Syllable syllable;
  for (const Label& label : track.labels) {
    ActOnBreak();
    if (!ReadSyllable(syllables, syllable)) break;
    std::string text = ComparableLabelText(label.text);
    if (text.empty() || text == syllable.text) continue;
    ++total;
    if (mismatches.size() < limit) {
      mismatches.push_back(
          {label.line, std::move(text), syllable.line, std::move(syllable.text)});
    }
  }
  return mismatches;
}

void ShowLabelTextNotices(const LabelTrack& track, const CaptionText& caption,
                          std::string_view labelPath) {
  std::int64_t total = 0;
  const std::vector<LabelMismatch> mismatches =
      FindLabelMismatches(track, caption, kNoticeLimit, total);
  for (const LabelMismatch& m : mismatches) {
    const std::string labelShown = ShownText(m.labelText);
    const std::string syllableShown = ShownText(m.syllableText);
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : la ligne ", Piece::Count(m.labelLine), " de \"",
                      labelPath, "\" a le texte \"", std::string_view(labelShown), "\""});
    WriteLineChecked(ConsoleOut,
                     {"    mais la syllabe qu'il minute (ligne ", Piece::Count(m.captionLine),
                      " du fichier \".txt\") est \"", std::string_view(syllableShown),
                      "\""});
  }
  if (total > 0) {
    WriteLineChecked(ConsoleOut,
                     {" ** ", Piece::Count(total),
                      " texte(s) de label different de leur syllabe : un \"&\" oublie"
                      " ou en trop decale toutes les syllabes qui suivent"});
  }
}

std::string ShownText(std::string_view text) {
  std::size_t end = text.size() <= kMaxShownTokenBytes ? text.size() : kMaxShownTokenBytes;
  // Never half a character: back to the start of the one that is cut.
  if (end < text.size()) {
    while (end > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[end]))) --end;
  }
  std::string shown;
  AppendEscapingControls(shown, text.substr(0, end));
  if (end < text.size()) shown += "...";
  return shown;
}
