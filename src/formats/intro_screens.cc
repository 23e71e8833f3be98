/*
 * Turns an intro file's bytes into timed screens of up to two rows. ParseIntroScreens looks for
 * tags in a lower-cased copy and cuts the text from the original at the same offsets, so the two
 * must stay equal in length. Each sync block passes through StartTime, WithoutParagraphTags, the
 * split at br tags and then SetRow. Input without a sync tag gives no screens.
 */
#include "formats/intro_screens.h"

#include <cstddef>
#include <string>

#include "textio/text_bytes.h"

namespace {

// Takes in the space and the control bytes below it; the cast keeps bytes from 0x80 up from
// comparing as negative where char is signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool AllBlank(std::string_view text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// The time of a SYNC tag's inside ("sync start=1500"), or false.
bool StartTime(std::string_view lowerTag, std::int32_t& time) {
  std::size_t at = lowerTag.find("start");
  if (at == std::string_view::npos) return false;
  at = lowerTag.find_first_not_of(" \t\r\n", at + 5);
  if (at == std::string_view::npos || lowerTag[at] != '=') return false;
  at = lowerTag.find_first_not_of(" \t\r\n\"'", at + 1);
  if (at == std::string_view::npos || lowerTag[at] < '0' || lowerTag[at] > '9') return false;
  std::int64_t value = 0;
  for (; at < lowerTag.size() && lowerTag[at] >= '0' && lowerTag[at] <= '9'; ++at) {
    value = value * 10 + (lowerTag[at] - '0');
    // Tested after each digit, so value can't overflow its 64 bits: 2147483647 is accepted,
    // 2147483648 is refused.
    if (value > INT32_MAX) return false;
  }
  time = static_cast<std::int32_t>(value);
  return true;
}

// The block's text without its <p ...> and </p> tags, with what lies
// between them.
std::string WithoutParagraphTags(std::string_view text, std::string_view lower) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '<' && (lower.compare(at, 2, "<p") == 0 || lower.compare(at, 3, "</p") == 0)) {
      std::size_t nameEnd = at + (lower[at + 1] == '/' ? 3 : 2);
      // A blank, a > or the end must follow the name, so a pre tag isn't taken for a p tag and
      // stays in the text.
      if (nameEnd >= lower.size() || lower[nameEnd] == '>' || IsBlank(lower[nameEnd])) {
        std::size_t close = text.find('>', at);
        // A paragraph tag that is never closed drops the rest of the block.
        if (close == std::string_view::npos) break;
        at = close + 1;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

// A blank row or a lone no-break space entity leaves has false and the row empty.
void SetRow(RunRow& row, bool& has, std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text == "&nbsp;") return;
  has = true;
  row.text = std::string(text);
  row.runs.push_back(ColourRun{});
}


}  // namespace

IntroScreens ParseIntroScreens(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  IntroScreens intro;
  intro.encoding = FirstInvalidUtf8(bytes) == std::string_view::npos ? TextEncoding::kUtf8 : TextEncoding::kWindows1252;
  const std::string lower = Lowered(bytes);
  std::size_t at = lower.find("<sync");
  std::size_t bodyEnd = lower.find("</body");
  if (bodyEnd == std::string::npos) bodyEnd = lower.size();
  if (!AllBlank(bytes.substr(0, std::min(at, bodyEnd)))) intro.otherContent = true;
  while (at < bodyEnd) {
    std::size_t tagEnd = lower.find('>', at);
    if (tagEnd == std::string::npos) {
      intro.otherContent = true;
      break;
    }
    std::size_t next = lower.find("<sync", tagEnd);
    // This also covers npos, which is larger than any offset, so the last block ends at bodyEnd.
    if (next > bodyEnd) next = bodyEnd;
    std::int32_t time = 0;
    if (!StartTime(std::string_view(lower).substr(at + 5, tagEnd - at - 5), time)) {
      // A block without a usable time gives no screen; parsing resumes at the next sync tag.
      intro.otherContent = true;
      at = next;
      continue;
    }
    const std::string content =
        WithoutParagraphTags(bytes.substr(tagEnd + 1, next - tagEnd - 1),
                             std::string_view(lower).substr(tagEnd + 1, next - tagEnd - 1));
    const std::string contentLower = Lowered(content);
    // Rows split at <br>, <br/> or <br />.
    std::vector<std::string_view> rows;
    std::size_t from = 0;
    for (std::size_t br = contentLower.find("<br"); br != std::string::npos;
         br = contentLower.find("<br", br + 3)) {
      std::size_t close = contentLower.find('>', br);
      if (close == std::string::npos) break;
      // Only a bare br tag, or one with just a slash, splits; with attributes it stays in the
      // row's text.
      if (!AllBlank(std::string_view(contentLower).substr(br + 3, close - br - 3)) &&
          TrimBlanks(std::string_view(contentLower).substr(br + 3, close - br - 3)) != "/") {
        continue;
      }
      rows.push_back(std::string_view(content).substr(from, br - from));
      from = close + 1;
    }
    rows.push_back(std::string_view(content).substr(from));
    IntroScreen screen;
    screen.time = time;
    if (rows.size() > 2) intro.otherContent = true;
    SetRow(screen.upper, screen.hasUpper, rows[0]);
    if (rows.size() > 1) SetRow(screen.lower, screen.hasLower, rows[1]);
    intro.screens.push_back(std::move(screen));
    at = next;
  }
  if (bodyEnd < lower.size()) {
    std::size_t close = lower.find('>', bodyEnd);
    std::string_view rest = close == std::string::npos ? std::string_view()
                                                       : std::string_view(lower).substr(close + 1);
    std::size_t sami = rest.find("</sami>");
    if (sami != std::string_view::npos) rest.remove_prefix(sami + 7);
    // Without a > after the body's end tag, rest is empty and would pass as blank, so close is
    // tested too.
    if (!AllBlank(rest) || close == std::string::npos) intro.otherContent = true;
  }
  return intro;
}
