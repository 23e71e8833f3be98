/*
 * Reads a coloured row's mark-up and bytes and hands them to a visitor as runs, characters, plain
 * chunks and style changes. VisitRow feeds the row's runs in order to one RowWalk, whose open
 * styles and leading-blank state carry over from run to run. RecordedRow sends a visitor of its
 * own through the same walk and stores the calls, which Replay then repeats for a format. The rest
 * is text help for the formats: lower-casing, a check of colour values, and clock times, where
 * CueTimes keeps the last end's text between cues.
 */
#include "formats/row_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/text_bytes.h"

namespace {

// U+FFFD in UTF-8, given for a byte that makes no character in the row's encoding.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes a format may pass on in a Text chunk.
struct PlainBytes {
  bool at[256];
};
// Built at compile time, so the walk tests a byte with one look-up. The blank counts as plain
// here, and Run holds back the leading ones. Bytes from 0x7F up stay false because they must be
// decoded or replaced.
constexpr PlainBytes MakePlainBytes() {
  PlainBytes plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain.at[c] = true;
  for (char c : std::string_view("<>&{}\\")) plain.at[static_cast<unsigned char>(c)] = false;
  return plain;
}
constexpr PlainBytes kPlainBytes = MakePlainBytes();

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct Entity {
  std::string_view name;  // with its '&' and ';'
  std::string_view utf8;
};
// Names match only in this case and with their ';', otherwise the '&' stays text. A decoded
// character is not read again, so &amp;lt; shows as &lt;.
constexpr Entity kEntities[] = {{"&amp;", "&"},  {"&lt;", "<"},
                                {"&gt;", ">"},   {"&quot;", "\""},
                                {"&nbsp;", "\xC2\xA0"}};

// The style of a tag's name and what follows it ("i", "/b", " "...), when
// it is one of the four.
bool StyleOfTag(std::string_view inside, TextStyle& style, bool& on) {
  on = true;
  if (!inside.empty() && inside[0] == '/') {
    on = false;
    inside.remove_prefix(1);
  }
  while (!inside.empty() && inside.back() == ' ') inside.remove_suffix(1);
  // Only a bare letter is a style: "/B " is cut down to "B" and matches, while "br", "b class=x"
  // and a lone "/" do not, and Tag handles them as other tags.
  if (inside.size() != 1) return false;
  switch (Lower(inside[0])) {
    case 'i': style = TextStyle::kItalic; return true;
    case 'b': style = TextStyle::kBold; return true;
    case 'u': style = TextStyle::kUnderline; return true;
    case 's': style = TextStyle::kStrikeOut; return true;
    default: return false;
  }
}

struct RowWalk {
  TextEncoding encoding;
  RowVisitor& visitor;
  MarkupNotices& notices;
  bool styles[kTextStyleCount] = {};
  TextStyle order[kTextStyleCount] = {};  // the styles on, in the order they began
  int orderCount = 0;
  // Holds for the whole row, not for one run: blanks that open a later run are still leading when
  // the runs before it showed nothing.
  bool shown = false;
  // The run whose colour waits for its first character or style: a run
  // without any is left out.
  bool runPending = false;
  std::string_view runColour = {};

  void BeginPendingRun() {
    if (runPending) {
      visitor.BeginRun(runColour);
      runPending = false;
    }
  }

  void Character(std::string_view utf8) {
    BeginPendingRun();
    const bool blank = utf8 == " ";
    visitor.Character(utf8, blank && !shown);
    if (!blank) shown = true;
  }

  // A tag at text[at] ('<' then a letter or '/', up to '>'): its length, or
  // 0 when the '<' is text.
  std::size_t Tag(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || !(IsAsciiLetter(text[at + 1]) || text[at + 1] == '/')) {
      return 0;
    }
    // The search covers this run's text alone, so a '<' whose '>' lies in a later run stays text.
    std::size_t close = text.find('>', at + 1);
    if (close == std::string_view::npos) return 0;
    std::string_view inside = text.substr(at + 1, close - at - 1);
    TextStyle style;
    bool on;
    if (StyleOfTag(inside, style, on)) {
      bool& state = styles[static_cast<int>(style)];
      // A repeated start or an end without its start reaches no visitor and begins no pending run,
      // yet its length is still returned so that it is left out of the text.
      if (state != on) {
        BeginPendingRun();
        state = on;
        if (on) {
          order[orderCount++] = style;
        } else {
          // Styles may end out of order: with b and then i on, ending b moves i to the front. The
          // search finds its style because a style is in order exactly while its state is on,
          // which also keeps orderCount within the array.
          int at = 0;
          while (order[at] != style) ++at;
          for (; at + 1 < orderCount; ++at) order[at] = order[at + 1];
          --orderCount;
        }
        visitor.Style(style, on);
      }
    } else if (notices.firstOtherTag.empty()) {
      notices.firstOtherTag = std::string(text.substr(at, close - at + 1));
    }
    return close - at + 1;
  }

  void Run(std::string_view text) {
    char utf8[3];
    std::size_t at = 0;
    while (at < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      // A blank starts a chunk only once something has shown; before that it goes through
      // Character, which marks it leading. Two blanks, "ab", a bold tag and "c" thus give two
      // leading characters, the chunk "ab", the style and the chunk "c".
      if (kPlainBytes.at[c] && (shown || c != ' ')) {
        std::size_t end = at + 1;
        while (end < text.size() && kPlainBytes.at[static_cast<unsigned char>(text[end])]) ++end;
        BeginPendingRun();
        visitor.Text(text.substr(at, end - at));
        shown = true;
        at = end;
        continue;
      }
      if (c == '<') {
        if (std::size_t length = Tag(text, at)) {
          at += length;
          continue;
        }
      } else if (c == '&') {
        bool entity = false;
        for (const Entity& e : kEntities) {
          if (text.compare(at, e.name.size(), e.name) == 0) {
            Character(e.utf8);
            at += e.name.size();
            entity = true;
            break;
          }
        }
        if (entity) continue;
      }
      if (c < 0x20 || c == 0x7F) {
        Character(" ");
        ++at;
      } else if (c < 0x80) {
        Character(text.substr(at, 1));
        ++at;
      } else if (encoding == TextEncoding::kWindows1252) {
        // These five bytes have no character in Windows-1252. The others need at most the three
        // bytes that utf8 holds, as 0x80, the euro sign, does.
        const bool undefined = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        Character(undefined ? kReplacement
                            : std::string_view(utf8, Windows1252ByteAsUtf8(c, utf8)));
        ++at;
      } else if (std::size_t length = Utf8CharLength(text, at)) {
        Character(text.substr(at, length));
        at += length;
      } else {
        // Only one byte is skipped, so reading resumes at the very next one and a broken sequence
        // can give several replacements.
        Character(kReplacement);
        ++at;
      }
    }
  }
};

}  // namespace

bool VisitRow(const RunRow& row, TextEncoding encoding, RowVisitor& visitor,
              MarkupNotices& notices) {
  RowWalk walk{encoding, visitor, notices};
  for (std::size_t r = 0; r < row.runs.size(); ++r) {
    walk.runPending = true;
    walk.runColour = HexColour(row.runs[r].colour);
    walk.Run(row.RunText(r));
  }
  // Newest first, so that the ends nest: with b begun before i, i ends first. They go straight to
  // the visitor, without beginning a last run that had nothing to give.
  for (int s = walk.orderCount - 1; s >= 0; --s) visitor.Style(walk.order[s], false);
  return walk.shown;
}

class RecordedRow::Recorder : public RowVisitor {
 public:
  explicit Recorder(std::vector<Call>& calls) : calls_(calls) {}
  void BeginRun(std::string_view colour) override {
    calls_.push_back(Call{CallKind::kBeginRun, false, TextStyle::kItalic, 0, {}, colour});
  }
  // The bytes are copied because the view may point into the walk's decoding buffer, which does
  // not last until a replay. Four bytes hold the longest UTF-8 character.
  void Character(std::string_view utf8, bool leadingBlank) override {
    Call call{CallKind::kCharacter, leadingBlank, TextStyle::kItalic, 0, {}, {}};
    call.length = static_cast<std::uint8_t>(utf8.size() < 4 ? utf8.size() : 4);
    std::memcpy(call.bytes, utf8.data(), call.length);
    calls_.push_back(call);
  }
  void Text(std::string_view plain) override {
    calls_.push_back(Call{CallKind::kText, false, TextStyle::kItalic, 0, {}, plain});
  }
  void Style(TextStyle style, bool on) override {
    calls_.push_back(Call{CallKind::kStyle, on, style, 0, {}, {}});
  }

 private:
  std::vector<Call>& calls_;
};

void RecordedRow::Record(const RunRow& row, TextEncoding encoding, MarkupNotices& notices) {
  calls_.clear();
  Recorder recorder(calls_);
  shown_ = VisitRow(row, encoding, recorder, notices);
}

bool RecordedRow::Replay(RowVisitor& visitor) const {
  for (const Call& call : calls_) {
    switch (call.kind) {
      case CallKind::kBeginRun:
        visitor.BeginRun(call.text);
        break;
      case CallKind::kCharacter:
        visitor.Character(std::string_view(call.bytes, call.length), call.flag);
        break;
      case CallKind::kText:
        visitor.Text(call.text);
        break;
      case CallKind::kStyle:
        visitor.Style(call.style, call.flag);
        break;
    }
  }
  return shown_;
}

std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}


// The result views value's own characters, so value must outlive it; the digits keep their case.
std::string_view HexColour(const ColourValue& value) {
  std::string_view v = value.view();
  if (v.size() != 6) return {};
  for (char c : v) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return {};
  }
  return v;
}

// With hourDigits 2, separator ',' and fractionDigits 3, 3723045 is 3723 seconds and 45
// milliseconds, written "01:02:03,045". Any fractionDigits other than 3 is taken as centiseconds.
void AppendClockTime(std::string& out, std::int64_t time, int hourDigits,
                     char separator, int fractionDigits) {
  // Every time of the program is a 32-bit number of milliseconds: 32-bit
  // arithmetic, and constant divisors, one per form (every cue's times come
  // through here).
  const std::uint32_t t = time < 0 ? 0
                          : time > UINT32_MAX ? UINT32_MAX
                                              : static_cast<std::uint32_t>(time);
  const bool milliseconds = fractionDigits == 3;
  const std::uint32_t seconds = milliseconds ? t / 1000 : t / 100;
  const unsigned fraction = milliseconds ? t % 1000 : t % 100;
  const std::uint32_t hours = seconds / 3600;
  const unsigned minutes = seconds / 60 % 60;
  const unsigned secs = seconds % 60;
  // Written backwards from the end of the buffer.
  char digits[48];
  char* begin = digits + sizeof digits;
  const auto put = [&begin](unsigned digit) { *--begin = static_cast<char>('0' + digit); };
  put(fraction % 10);
  put(fraction / 10 % 10);
  if (milliseconds) put(fraction / 100);
  *--begin = separator;
  put(secs % 10);
  put(secs / 10);
  *--begin = ':';
  put(minutes % 10);
  put(minutes / 10);
  *--begin = ':';
  std::uint32_t h = hours;
  int width = 0;
  // Runs at least once, so zero hours still give a digit, and hours wider than hourDigits are
  // written whole. The parts after the hours take up to 10 of the 48 bytes, so hourDigits must
  // stay within 38.
  do {
    put(static_cast<unsigned>(h % 10));
    h /= 10;
    ++width;
  } while (h != 0);
  for (; width < hourDigits; ++width) *--begin = '0';
  out.append(begin, digits + sizeof digits);
}

void CueTimes::Append(std::string& out, std::int64_t start, std::string_view between,
                      std::int64_t end) {
  // The start is compared before the kept text is replaced below: after a cue from 1000 to 2000,
  // one from 2000 to 3500 copies the text of 2000 and formats only 3500.
  if (start == lastEnd_) {
    out += lastEndText_;
  } else {
    AppendClockTime(out, start, hourDigits_, separator_, fractionDigits_);
  }
  out += between;
  if (end != lastEnd_) {
    lastEndText_.clear();
    AppendClockTime(lastEndText_, end, hourDigits_, separator_, fractionDigits_);
    lastEnd_ = end;
  }
  out += lastEndText_;
}
