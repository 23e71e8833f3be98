#include "formats/ass_writer.h"

#include <cstdint>
#include <string>
#include <utility>

namespace {

// The layout is made for a 640x480 script and scaled to the play
// resolution's height (the margins at the sides to its width).
constexpr int kLayoutWidth = 640;
constexpr int kLayoutHeight = 480;
constexpr int kDefaultFontSize = 28;
constexpr int kLowerMargin = 24;
constexpr int kSideMargin = 10;

// "RRGGBB" in ASS's blue-green-red order, appended to out.
// rgb is "RRGGBB"; ASS writes it BBGGRR.
void AppendAssColour(std::string& out, std::string_view rgb) {
  if (rgb.size() != 6) return;
  const char bgr[6] = {rgb[4], rgb[5], rgb[2], rgb[3], rgb[0], rgb[1]};
  out.append(bgr, 6);
}

std::string AssColour(std::string_view rgb) {
  std::string out;
  AppendAssColour(out, rgb);
  return out;
}

std::string StyleColour(const std::string& rgb, std::string_view fallback,
                        std::string_view alpha) {
  return "&H" + std::string(alpha) + (rgb.empty() ? std::string(fallback) : AssColour(rgb));
}

// Centiseconds, rounded to the nearest.
std::int64_t Centiseconds(std::int32_t ms) { return (static_cast<std::int64_t>(ms) + 5) / 10; }

class AssRowVisitor : public RowVisitor {
 public:
  explicit AssRowVisitor(std::string& out) : out_(out) {}

  void BeginRun(std::string_view colour) override {
    if (colour.size() == 6) {
      // One append for the whole override.
      const char tag[13] = {'{', '\\', 'c', '&', 'H', colour[4], colour[5],
                            colour[2], colour[3], colour[0], colour[1], '&', '}'};
      out_.append(tag, sizeof tag);
    } else if (runs_ > 0) {
      out_ += "{\\c}";
    }
    ++runs_;
  }
  void Character(std::string_view utf8, bool leadingBlank) override {
    if (leadingBlank) {
      out_ += "\\h";
    } else if (utf8 == "{" || utf8 == "}") {
      out_ += "\\";
      out_ += utf8;
    } else if (utf8 == "\\") {
      out_ += "\\\xE2\x81\xA0";
    } else {
      out_ += utf8;
    }
  }
  void Text(std::string_view plain) override { out_ += plain; }
  void Style(TextStyle style, bool on) override {
    static constexpr char kLetters[kTextStyleCount] = {'i', 'b', 'u', 's'};
    out_ += "{\\";
    out_ += kLetters[static_cast<int>(style)];
    out_ += on ? "1}" : "0}";
  }

 private:
  std::string& out_;
  int runs_ = 0;
};

// A title or a font name on one line of the script: no line end, no comma
// for the style line.
std::string OneLine(std::string text, bool noComma) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || (noComma && c == ',')) c = ' ';
  }
  return text;
}

}  // namespace

void AssWriter::WriteHeader(const ColourTable&) {
  const auto high = [this](int pixels) {
    return static_cast<int>((static_cast<long long>(pixels) * playHeight_ + kLayoutHeight / 2) /
                            kLayoutHeight);
  };
  const int side = static_cast<int>(
      (static_cast<long long>(kSideMargin) * playWidth_ + kLayoutWidth / 2) / kLayoutWidth);
  const int size = high(style_.fontSizePixels > 0 ? style_.fontSizePixels : kDefaultFontSize);
  const int lowerMargin = high(kLowerMargin);
  // Both rows stand one line higher than a single lower row at the bottom
  // margin would need: room for a lower row that wraps once.
  const int lineStep = size * 5 / 4;
  const int upperMargin = lowerMargin + lineStep + high(4) + lineStep;
  const std::string font =
      style_.fontFamily.empty() ? std::string("Arial") : OneLine(style_.fontFamily, true);
  const bool box = !style_.background.empty();
  const std::string primary = StyleColour(style_.colour, "FFFFFF", "00");
  const std::string outline = StyleColour(style_.background, "000000", "00");
  const std::string back = StyleColour(style_.background, "000000", box ? "00" : "80");
  // Each row is pinned by the edge that faces the other row: the upper row's
  // bottom (alignment 2, bottom centre), the lower row's top (alignment 8,
  // top centre), so that a row that wraps grows away from the other and
  // neither ever moves or trades places with it.
  const int lowerTopMargin = playHeight_ - lowerMargin - size - lineStep;
  auto styleLine = [&](std::string_view name, int alignment, int margin) {
    return "Style: " + std::string(name) + "," + font + "," + std::to_string(size) + "," +
           primary + "," + primary + "," + outline + "," + back + "," +
           (style_.bold ? "-1" : "0") + ",0,0,0,100,100,0,0," + (box ? "3" : "1") +
           "," + std::to_string(high(2)) + ",0," + std::to_string(alignment) + "," + std::to_string(side) + "," +
           std::to_string(side) + "," + std::to_string(margin) + ",1\r\n";
  };
  std::string header = "[Script Info]\r\nTitle: " + OneLine(style_.title, false) +
                       "\r\nScriptType: v4.00+\r\nWrapStyle: 0\r\n"
                       "ScaledBorderAndShadow: yes\r\nPlayResX: " +
                       std::to_string(playWidth_) + "\r\nPlayResY: " +
                       std::to_string(playHeight_) +
                       "\r\n\r\n[V4+ Styles]\r\n"
                       "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                       "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, "
                       "ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                       "Alignment, MarginL, MarginR, MarginV, Encoding\r\n" +
                       styleLine("Upper", 2, upperMargin) + styleLine("Lower", 8, lowerTopMargin) +
                       "\r\n[Events]\r\n"
                       "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                       "Effect, Text\r\n";
  Write(header);
}

bool AssWriter::RenderRow(const RecordedRow& row, std::string& out) {
  out.clear();
  AssRowVisitor visitor(out);
  return row.Replay(visitor);
}

void AssWriter::WriteScreen(const ShownScreen& screen) {
  const std::int64_t start = Centiseconds(screen.start);
  const std::int64_t end = Centiseconds(screen.end);
  if (end <= start) return;
  times_.clear();
  cueTimes_.Append(times_, start, ",", end);
  events_.clear();
  for (auto [row, style] : {std::pair{screen.upper, ",Upper,,0,0,0,,"},
                            std::pair{screen.lower, ",Lower,,0,0,0,,"}}) {
    if (row == nullptr) continue;
    events_ += "Dialogue: 0,";
    events_ += times_;
    events_ += style;
    events_ += *row;
    events_ += "\r\n";
  }
  Write(events_);
}
