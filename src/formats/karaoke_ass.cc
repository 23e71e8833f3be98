#include "formats/karaoke_ass.h"

#include <algorithm>
#include <string_view>

namespace {

// The layout's own size; another play resolution scales it.
constexpr int kPlayResX = 640;
constexpr int kPlayResY = 480;
constexpr int kDefaultFontSize = 28;
constexpr int kLowerMargin = 24;
constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";

// Milliseconds to centiseconds, rounded to the nearest, halves up.
std::int64_t Centiseconds(std::int32_t ms) { return (static_cast<std::int64_t>(ms) + 5) / 10; }

// "&HBBGGRR&" for "RRGGBB"; empty for any other value.
std::string AssColour(std::string_view rgb) {
  if (rgb.size() != 6) return {};
  return std::string{'&', 'H', rgb[4], rgb[5], rgb[2], rgb[3], rgb[0], rgb[1], '&'};
}

std::string StyleColour(const std::string& rgb, std::string_view fallback,
                        std::string_view alpha) {
  const std::string colour = AssColour(rgb);
  return "&H" + std::string(alpha) +
         (colour.empty() ? std::string(fallback) : colour.substr(2, 6));
}

// A title or a font name on one line of the script: no line end, no comma
// for the style line.
std::string OneLine(std::string text, bool noComma) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || (noComma && c == ',')) c = ' ';
  }
  return text;
}

// A colour tag (\1c, \2c) with its value, or without one (the style's).
void AppendColourTag(std::string& out, std::string_view tag, std::string_view rgb) {
  out += tag;
  out += AssColour(rgb);
}

class EventText {
 public:
  explicit EventText(std::string& out) : out_(out) {}

  void Duration(std::string_view tag, std::int64_t centiseconds) {
    out_ += "{\\";
    out_ += tag;
    out_ += std::to_string(centiseconds);
  }

  // A piece; its overrides go in the block that is open (a \k tag's) or in
  // a block of their own. sungAt, when not negative, is when the primary
  // colour turns to the sung one (ms from the event's start).
  void Piece(const KaraokePiece& piece, std::string_view primary, std::int64_t sungAt,
             bool blockOpen) {
    if (!blockOpen) out_ += '{';
    AppendColourTag(out_, "\\1c", primary);
    AppendColourTag(out_, "\\2c", piece.unsung);
    if (sungAt >= 0 && piece.sung != primary) {
      out_ += "\\t(" + std::to_string(sungAt) + "," + std::to_string(sungAt) + ",";
      AppendColourTag(out_, "\\1c", piece.sung);
      out_ += ')';
    }
    for (auto [style, on] : piece.styles) {
      static constexpr char kLetters[kTextStyleCount] = {'i', 'b', 'u', 's'};
      out_ += '\\';
      out_ += kLetters[static_cast<int>(style)];
      out_ += on ? '1' : '0';
    }
    out_ += '}';
    for (char c : piece.text) Character(c);
  }

  void Character(char c) {
    if (c == ' ' && !shown_) {
      out_ += "\\h";
      return;
    }
    shown_ = true;
    if (c == '{' || c == '}') {
      out_ += '\\';
      out_ += c;
    } else if (c == '\\') {
      out_ += '\\';
      out_ += kWordJoiner;
    } else {
      out_ += c;
    }
  }

  void WordJoiner() { out_ += kWordJoiner; }

 private:
  std::string& out_;
  bool shown_ = false;
};

bool HasText(const KaraokeSyllable& syllable) {
  return std::any_of(syllable.pieces.begin(), syllable.pieces.end(),
                     [](const KaraokePiece& piece) { return !piece.text.empty(); });
}

}  // namespace

std::string KaraokeAssHeader(const TemplateStyle& style, int playWidth, int playHeight) {
  // Pixels of the 640x480 layout at the play resolution, rounded.
  auto high = [&](int pixels) {
    return static_cast<int>((static_cast<long long>(pixels) * playHeight + kPlayResY / 2) /
                            kPlayResY);
  };
  const int side = static_cast<int>((10LL * playWidth + kPlayResX / 2) / kPlayResX);
  const int size = high(style.fontSizePixels > 0 ? style.fontSizePixels : kDefaultFontSize);
  const int lineHeight = size * 5 / 4;
  const int lowerMargin = high(kLowerMargin);
  const std::string font =
      style.fontFamily.empty() ? std::string("Arial") : OneLine(style.fontFamily, true);
  const bool box = !style.background.empty();
  const std::string primary = StyleColour(style.colour, "FFFFFF", "00");
  const std::string outline = StyleColour(style.background, "000000", "00");
  const std::string back = StyleColour(style.background, "000000", box ? "00" : "80");
  // The upper row's bottom and the lower row's top, 4 pixels apart.
  auto styleLine = [&](std::string_view name, int alignment, int margin) {
    return "Style: " + std::string(name) + "," + font + "," + std::to_string(size) + "," +
           primary + "," + primary + "," + outline + "," + back + "," +
           (style.bold ? "-1" : "0") + ",0,0,0,100,100,0,0," + (box ? "3" : "1") + "," +
           std::to_string(high(2)) + ",0," + std::to_string(alignment) + "," +
           std::to_string(side) + "," + std::to_string(side) + "," + std::to_string(margin) +
           ",1\r\n";
  };
  // The UTF-8 mark: without it Aegisub asks which character set the file
  // is in.
  return "\xEF\xBB\xBF[Script Info]\r\nTitle: " + OneLine(style.title, false) +
         "\r\nScriptType: v4.00+\r\nWrapStyle: 0\r\nScaledBorderAndShadow: yes\r\nPlayResX: " +
         std::to_string(playWidth) + "\r\nPlayResY: " + std::to_string(playHeight) +
         "\r\n\r\n[V4+ Styles]\r\n"
         "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
         "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, "
         "ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
         "Alignment, MarginL, MarginR, MarginV, Encoding\r\n" +
         styleLine("Upper", 2, lowerMargin + lineHeight + high(4)) +
         styleLine("Lower", 8, playHeight - lowerMargin - lineHeight) +
         "\r\n[Events]\r\n"
         "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
         "Effect, Text\r\n";
}

void AppendKaraokeEvent(const KaraokeRowLine& line, std::string& out) {
  const bool karaoke = !line.syllables.empty();
  const std::int64_t start =
      Centiseconds(karaoke ? std::min(line.appear, line.syllables.front().start) : line.appear);
  const std::int64_t end = std::max(Centiseconds(line.clear), start);
  if (!karaoke && end == start) return;
  out += "Dialogue: ";
  out += std::to_string(line.layer);
  out += ',';
  AppendClockTime(out, start, 1, '.', 2);
  out += ',';
  AppendClockTime(out, end, 1, '.', 2);
  out += line.lowerRow ? ",Lower,,0,0,0,," : ",Upper,,0,0,0,,";

  EventText text(out);
  // Milliseconds from the event's start to a time, in whole centiseconds.
  const auto offset = [start](std::int32_t ms) { return (Centiseconds(ms) - start) * 10; };
  const std::int64_t firstStart = karaoke ? offset(line.syllables.front().start) : -1;
  for (const KaraokePiece& piece : line.lead) text.Piece(piece, piece.unsung, firstStart, false);
  std::int64_t at = start;  // centiseconds
  for (const KaraokeSyllable& syllable : line.syllables) {
    const std::int64_t syllableStart = Centiseconds(syllable.start);
    const std::int64_t syllableEnd = std::max(Centiseconds(syllable.end), syllableStart);
    if (syllableStart > at) {
      text.Duration("k", syllableStart - at);
      out += '}';
    }
    text.Duration("kf", syllableEnd - syllableStart);
    at = syllableEnd;
    bool blockOpen = true;
    for (const KaraokePiece& piece : syllable.pieces) {
      text.Piece(piece, piece.singing, (syllableEnd - start) * 10, blockOpen);
      blockOpen = false;
    }
    if (blockOpen) out += '}';
    if (!HasText(syllable)) text.WordJoiner();
  }
  out += "\r\n";
}
