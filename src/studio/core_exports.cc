// The karaoke core as the studio page calls it, built for WebAssembly only:
// C functions over the core's memory. The page copies the song's image in
// once (studio_load), then for every set of times copies them in and reads
// the screens out (studio_screens, studio_result).
//
// The screens, integers little-endian: their count (uint32); per screen its
// time (int32), its kind (a byte: 0 a line shown whole before it is sung,
// 1 a syllable singing, 2 a line sung up to a syllable, 3 both rows empty,
// 4 an intro screen), then the upper and the lower row, each a byte 0 for
// an empty row or 1 and its pieces: their count (uint16), per piece its
// colour (a length byte and "RRGGBB", or nothing), its styles (a byte:
// 1 italic, 2 bold, 4 underline, 8 struck out) and its UTF-8 text (length
// uint32, bytes). After a fault the result is the fault's detail as text:
// the unknown colour's name.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/intro_screens.h"
#include "formats/row_text.h"
#include "karaoke/caption_line.h"
#include "karaoke/caption_writers.h"
#include "karaoke/colour_table.h"
#include "karaoke/screen_generator.h"
#include "studio/song_image.h"

namespace {

// What studio_load and studio_screens return.
enum CoreAnswer : int {
  kDone = 0,
  kUnknownColour = 1,
  kTimesShort = 2,
  kTimeOutOfRange = 3,
  kNoSong = 4,
};

SongImage song;
bool loaded = false;
std::vector<ColourEntry> colours;
std::vector<CaptionLine> lines;
std::optional<IntroScreens> intro;
std::string result;

void PutUint32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) result += static_cast<char>((value >> shift) & 0xFF);
}

// A row's pieces: a new piece at every run and at every change of style,
// leading blanks as no-break spaces (the page keeps them), as the text
// formats take a row's mark-up.
class PieceWriter : public RowVisitor {
 public:
  void BeginRun(std::string_view colour) override {
    colour_ = std::string(colour);
    Open();
  }
  void Character(std::string_view utf8, bool leadingBlank) override {
    Current().text += leadingBlank ? std::string_view("\xC2\xA0") : utf8;
  }
  void Text(std::string_view plain) override { Current().text += plain; }
  void Style(TextStyle style, bool on) override {
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(style));
    styles_ = static_cast<std::uint8_t>(on ? (styles_ | bit) : (styles_ & ~bit));
    Open();
  }

  // Appends the row to the result: its pieces with text, in order.
  void Write() const {
    std::uint16_t count = 0;
    for (const Piece& piece : pieces_) count += piece.text.empty() ? 0 : 1;
    result += static_cast<char>(count & 0xFF);
    result += static_cast<char>(count >> 8);
    for (const Piece& piece : pieces_) {
      if (piece.text.empty()) continue;
      result += static_cast<char>(piece.colour.size());
      result += piece.colour;
      result += static_cast<char>(piece.styles);
      PutUint32(static_cast<std::uint32_t>(piece.text.size()));
      result += piece.text;
    }
  }

 private:
  struct Piece {
    std::string colour;
    std::uint8_t styles = 0;
    std::string text;
  };
  void Open() { pieces_.push_back({colour_, styles_, {}}); }
  Piece& Current() {
    if (pieces_.empty()) Open();
    return pieces_.back();
  }

  std::string colour_;
  std::uint8_t styles_ = 0;
  std::vector<Piece> pieces_;
};

// The page's screen kinds.
enum class PageKind : char { kPreview, kSinging, kSung, kClear, kIntro };

void PutRow(const RunRow* row, TextEncoding encoding) {
  if (row == nullptr) {
    result += '\0';
    return;
  }
  result += '\1';
  PieceWriter pieces;
  MarkupNotices notices;
  VisitRow(*row, encoding, pieces, notices);
  pieces.Write();
}

// Collects the core's screens into the result, each row walked as the text
// formats walk it, and the intro file's blocks at the intro points.
class ScreenCollector : public ScreenSink {
 public:
  ScreenCollector(TextEncoding encoding, const std::vector<std::int32_t>& starts)
      : encoding_(encoding), starts_(starts) {}

  void Start(const KaraokeSong&, const ColourTable&) override {}
  void ShowScreen(const Screen& screen) override {
    Put(screen.time, KindOf(screen), screen.upper, screen.lower, encoding_);
  }
  void ReachIntroPoint() override {
    if (!intro) return;
    for (const IntroScreen& block : intro->screens) {
      Put(block.time, PageKind::kIntro, block.hasUpper ? &block.upper : nullptr,
          block.hasLower ? &block.lower : nullptr, intro->encoding);
    }
  }

  std::uint32_t count = 0;

 private:
  // A syllable's screen at a syllable's start shows it singing; at any other
  // time (a pause, the end, a spare entry) it shows the line sung so far.
  PageKind KindOf(const Screen& screen) const {
    switch (screen.kind) {
      case ScreenKind::kOpening:
      case ScreenKind::kShow:
        return PageKind::kPreview;
      case ScreenKind::kClear:
        return PageKind::kClear;
      case ScreenKind::kSinging:
        break;
    }
    return std::binary_search(starts_.begin(), starts_.end(), screen.time) ? PageKind::kSinging
                                                                           : PageKind::kSung;
  }

  void Put(std::int32_t time, PageKind kind, const RunRow* upper, const RunRow* lower,
           TextEncoding encoding) {
    ++count;
    PutUint32(static_cast<std::uint32_t>(time));
    result += static_cast<char>(kind);
    PutRow(upper, encoding);
    PutRow(lower, encoding);
  }

  TextEncoding encoding_;
  const std::vector<std::int32_t>& starts_;
};

class NoProgress : public KaraokeProgress {
 public:
  void StartLine(std::int16_t) override {}
  void SyllableDone() override {}
  void EndLine() override {}
};

// The times as the program reads a label track: each raised to one more
// than the time before it when it does not exceed it (kept inside 32 bits;
// a time that reaches the end is the core's to refuse).
std::vector<SyllableTime> RaisedTimes(const std::int32_t* times, std::uint32_t pairs) {
  std::vector<SyllableTime> raised(pairs);
  std::int64_t previous = 0;
  for (std::uint32_t i = 0; i < 2 * pairs; ++i) {
    std::int64_t t = times[i];
    if (t <= previous) t = std::min<std::int64_t>(previous + 1, INT32_MAX);
    previous = t;
    std::int32_t& field = i % 2 == 0 ? raised[i / 2].start : raised[i / 2].finish;
    field = static_cast<std::int32_t>(t);
  }
  return raised;
}

// The colour table and the caption lines the core reads, made once from
// the image; they view its bytes.
void MakeSongParts() {
  colours.assign(song.colours.size(), ColourEntry{});
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i].name = song.colours[i].name;
    colours[i].unsung = song.colours[i].unsung;
    colours[i].singing = song.colours[i].singing;
    colours[i].sung = song.colours[i].sung;
    colours[i].next = i + 1 < colours.size() ? &colours[i + 1] : nullptr;
  }
  lines.clear();
  for (const ImageLine& line : song.lines) {
    lines.push_back({line.text, line.charCount, line.markCount, line.introBefore});
  }
  intro.reset();
  if (song.intro) intro = ParseIntroScreens(*song.intro);
}

int MakeScreens(const std::int32_t* times, std::uint32_t pairs) {
  result.clear();
  const ColourTable table = colours.empty() ? nullptr : &colours[0];
  const ColourEntry* first = LookUpColour(table, "c1");
  if (first == nullptr) {
    result = "c1";
    return kUnknownColour;
  }
  KaraokeSettings settings;
  settings.leadIn = song.leadIn;
  settings.pauseThreshold = song.pauseThreshold;
  settings.clearAfter = song.clearAfter;
  settings.firstColour = *first;

  const std::vector<SyllableTime> raised = RaisedTimes(times, pairs);
  std::vector<std::int32_t> starts;
  for (const SyllableTime& time : raised) starts.push_back(time.start);
  KaraokeSong karaoke;
  karaoke.lines = lines;
  karaoke.colourMarker = song.utf8 ? kColourMarkerUtf8 : kColourMarkerSingleByte;
  karaoke.times = raised;

  PutUint32(0);  // the count, set once known
  ScreenCollector collector(song.utf8 ? TextEncoding::kUtf8 : TextEncoding::kWindows1252, starts);
  NoProgress progress;
  const KaraokeOutcome outcome = GenerateScreens(karaoke, table, settings, collector, progress);
  switch (outcome.fault) {
    case KaraokeFault::kNone:
      break;
    case KaraokeFault::kUnknownColour:
      result = std::string(outcome.colourName);
      return kUnknownColour;
    case KaraokeFault::kTimesShort:
      result.clear();
      return kTimesShort;
    case KaraokeFault::kTimeOutOfRange:
    case KaraokeFault::kClearTimeOutOfRange:
      result.clear();
      return kTimeOutOfRange;
  }
  for (int b = 0; b < 4; ++b) {
    result[static_cast<std::size_t>(b)] = static_cast<char>((collector.count >> (8 * b)) & 0xFF);
  }
  return kDone;
}

}  // namespace

extern "C" {

__attribute__((export_name("studio_alloc"))) void* StudioAlloc(std::uint32_t size) {
  return std::malloc(size);
}

__attribute__((export_name("studio_free"))) void StudioFree(void* block) { std::free(block); }

__attribute__((export_name("studio_load"))) int StudioLoad(const char* bytes,
                                                            std::uint32_t size) {
  loaded = ReadSongImage(std::string_view(bytes, size), song);
  if (!loaded) return kNoSong;
  MakeSongParts();
  return kDone;
}

__attribute__((export_name("studio_screens"))) int StudioScreens(const std::int32_t* times,
                                                                  std::uint32_t pairs) {
  if (!loaded) return kNoSong;
  return MakeScreens(times, pairs);
}

__attribute__((export_name("studio_result"))) const char* StudioResult() { return result.data(); }

__attribute__((export_name("studio_result_size"))) std::uint32_t StudioResultSize() {
  return static_cast<std::uint32_t>(result.size());
}
}
