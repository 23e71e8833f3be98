/*
 * Takes the look of a subtitle from a template. ParseTemplateStyle finds the title, cuts out the
 * style sheet, lets PRule pick the first rule that names "p" and hands each of its declarations to
 * ReadDeclaration. Tags and names are searched in a lower-case copy while the values are cut from
 * the original bytes at the same offsets, so the two must stay equal in length. A part that is
 * absent leaves its fields at their defaults.
 */
#include "formats/template_style.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "textio/text_bytes.h"

#include "karaoke/caption_writers.h"
#include "formats/row_text.h"
#include "textio/block_reader.h"
#include "textio/io_state.h"
#include "textio/text_file.h"

namespace {

// Quotes go with the blanks: a CSS value or a font family may be quoted.
std::string_view TrimmedOfBlanksAndQuotes(std::string_view text) {
  const std::string_view blanks = " \t\r\n\"'";
  std::size_t begin = text.find_first_not_of(blanks);
  // A text of blanks alone has no first character to keep, and substr at npos would throw.
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Plain UTF-8 text of the template's bytes, through the row reader: tags
// left out, entities read, control characters as blanks.
std::string PlainText(std::string_view bytes, TextEncoding encoding) {
  class Collect : public RowVisitor {
   public:
    explicit Collect(std::string& out) : out_(out) {}
    void BeginRun(std::string_view) override {}
    void Character(std::string_view utf8, bool) override { out_ += utf8; }
    void Text(std::string_view plain) override { out_ += plain; }
    void Style(TextStyle, bool) override {}

   private:
    std::string& out_;
  };
  // The bytes become a row of a single run, since VisitRow walks rows; Collect drops run starts
  // and styles and keeps the text alone.
  RunRow row;
  row.text = std::string(bytes);
  row.runs.push_back(ColourRun{});
  std::string out;
  Collect collect(out);
  MarkupNotices ignored;
  VisitRow(row, encoding, collect, ignored);
  return std::string(TrimmedOfBlanksAndQuotes(out));
}

// "#RRGGBB" or "#RGB" as "RRGGBB"; empty for anything else.
std::string CssColour(std::string_view value) {
  value = TrimmedOfBlanksAndQuotes(value);
  if (value.empty() || value[0] != '#') return {};
  value.remove_prefix(1);
  for (char c : value) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  }
  if (value.size() == 6) return std::string(value);
  // Each digit is doubled and its case kept: "#fA0" becomes "ffAA00".
  if (value.size() == 3) {
    return std::string{value[0], value[0], value[1], value[1], value[2], value[2]};
  }
  return {};
}

// The declarations of the rule whose selector list holds "p", or empty.
std::string_view PRule(std::string_view lower, std::string_view bytes) {
  std::size_t open = 0;
  std::size_t ruleStart = 0;
  // The first matching rule wins; later ones are not merged into it. For "h1, P { ... }" the list
  // is split into "h1" and "p", and the second matches. A selector has to be "p" as a whole, so
  // "td p" does not match.
  while ((open = lower.find('{', ruleStart)) != std::string_view::npos) {
    std::size_t close = lower.find('}', open);
    if (close == std::string_view::npos) return {};
    std::string_view selectors = lower.substr(ruleStart, open - ruleStart);
    // What follows the last comment end or tag end is the selector list.
    std::size_t cut = selectors.find_last_of(">;");
    if (cut != std::string_view::npos) selectors.remove_prefix(cut + 1);
    std::size_t at = 0;
    while (at <= selectors.size()) {
      std::size_t comma = selectors.find(',', at);
      if (comma == std::string_view::npos) comma = selectors.size();
      if (TrimmedOfBlanksAndQuotes(selectors.substr(at, comma - at)) == "p") {
        // The block is cut from bytes, not lower, so that a font name keeps its capitals.
        return bytes.substr(open + 1, close - open - 1);
      }
      at = comma + 1;
    }
    ruleStart = close + 1;
  }
  return {};
}

// Stores one declaration in style; a later one for the same property replaces the earlier. The
// name must come in lower case, and names not listed here are ignored.
void ReadDeclaration(std::string_view name, std::string_view value,
                     TemplateStyle& style, TextEncoding encoding) {
  const std::string lowerValue = Lowered(TrimmedOfBlanksAndQuotes(value));
  if (name == "font-family") {
    std::string_view first = value.substr(0, value.find(','));
    style.fontFamily = PlainText(TrimmedOfBlanksAndQuotes(first), encoding);
  } else if (name == "font-size") {
    char* end = nullptr;
    double size = std::strtod(lowerValue.c_str(), &end);
    std::string_view unit = TrimmedOfBlanksAndQuotes(end);
    if (size > 0 && size < 1000) {
      // A point is 4/3 of a pixel: "12pt" gives 16, and "10pt" gives 13.33, rounded to 13. Other
      // units, such as "em" or "%", leave the size as it was.
      if (unit == "pt") size = size * 4 / 3;
      if (unit == "pt" || unit == "px" || unit.empty()) {
        style.fontSizePixels = static_cast<int>(size + 0.5);
      }
    }
  } else if (name == "font-weight") {
    // atoi gives 0 for words, so "normal" is not bold, while "700" is.
    style.bold = lowerValue == "bold" || lowerValue == "bolder" ||
                 std::atoi(lowerValue.c_str()) >= 600;
  } else if (name == "color") {
    style.colour = CssColour(value);
  } else if (name == "background-color" || name == "background") {
    style.background = CssColour(value);
  }
}


}  // namespace

TemplateStyle ParseTemplateStyle(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const TextEncoding encoding = FirstInvalidUtf8(bytes) == std::string_view::npos ? TextEncoding::kUtf8 : TextEncoding::kWindows1252;
  std::string lower = Lowered(bytes);
  // Comment marks around the style sheet are blanks to its rules.
  for (std::string_view mark : {"<!--", "-->"}) {
    for (std::size_t at = lower.find(mark); at != std::string::npos; at = lower.find(mark, at)) {
      // Overwriting with as many blanks, instead of erasing, keeps the offsets of lower valid for
      // bytes.
      lower.replace(at, mark.size(), mark.size(), ' ');
    }
  }
  TemplateStyle style;
  std::size_t title = lower.find("<title>");
  if (title != std::string::npos) {
    std::size_t end = lower.find("</title>", title);
    if (end != std::string::npos) {
      style.title = PlainText(bytes.substr(title + 7, end - title - 7), encoding);
    }
  }
  std::size_t styleOpen = lower.find("<style");
  std::size_t styleClose = lower.find("</style>", styleOpen);
  // When "<style" is absent, the search for its end starts at npos and finds nothing either, so
  // the title alone is returned.
  if (styleOpen == std::string::npos || styleClose == std::string::npos) return style;
  std::string_view rule =
      PRule(std::string_view(lower).substr(styleOpen, styleClose - styleOpen),
            bytes.substr(styleOpen, styleClose - styleOpen));
  std::size_t at = 0;
  while (at < rule.size()) {
    std::size_t semicolon = rule.find(';', at);
    if (semicolon == std::string_view::npos) semicolon = rule.size();
    std::string_view declaration = rule.substr(at, semicolon - at);
    std::size_t colon = declaration.find(':');
    if (colon != std::string_view::npos) {
      ReadDeclaration(Lowered(TrimmedOfBlanksAndQuotes(declaration.substr(0, colon))),
                      declaration.substr(colon + 1), style, encoding);
    }
    // For the last declaration, which may lack a semicolon, this steps past the end of the rule
    // and ends the loop.
    at = semicolon + 1;
  }
  return style;
}

// The file is read whole and closed before parsing, with CheckIo after each of the three steps.
TemplateStyle ReadTemplateStyle(std::string_view path) {
  TextFile file;
  AssignPath(file, path);
  OpenRead(file);
  CheckIo();
  std::string bytes;
  ReadAllData(file, bytes);
  CheckIo();
  CloseFile(file);
  CheckIo();
  return ParseTemplateStyle(bytes);
}
