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
// uint32, bytes).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "colour/caption_writers.h"
#include "formats/row_text.h"
#include "studio/song_image.h"

namespace {

SongImage song;
bool loaded = false;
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
    current().text += leadingBlank ? std::string_view("\xC2\xA0") : utf8;
  }
  void Text(std::string_view plain) override { current().text += plain; }
  void Style(TextStyle style, bool on) override {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << static_cast<int>(style));
    styles_ = on ? (styles_ | bit) : (styles_ & ~bit);
    Open();
  }

  // Appends the row to the result: its pieces with text, in order.
  void Write() {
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
  Piece& current() {
    if (pieces_.empty()) Open();
    return pieces_.back();
  }

  std::string colour_;
  std::uint8_t styles_ = 0;
  std::vector<Piece> pieces_;
};

// The page's screen kinds.
enum class PageKind : char { kPreview, kSinging, kSung, kClear, kIntro };

void WriteRow(const RunRow* row, TextEncoding encoding) {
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

// A stand-in until the core is wired: each syllable's start shows its line
// with the syllables' marks taken out, in the first colour's singing value.
void MakeScreens(const std::int32_t* times, std::uint32_t pairs) {
  result.clear();
  std::vector<RunRow> rows;
  std::vector<std::int32_t> starts;
  std::uint32_t entry = 0;
  const std::string colour = song.colours.empty() ? "" : song.colours[0].singing;
  for (const ImageLine& image : song.lines) {
    const std::string& line = image.text;
    RunRow row;
    for (char c : line) {
      if (c != '&') row.text += c;
    }
    row.runs.push_back({0, ColourValue(colour)});
    for (char c : line) {
      if (c == '&' && entry < pairs) {
        starts.push_back(times[2 * entry++]);
        rows.push_back(row);
      }
    }
  }
  PutUint32(static_cast<std::uint32_t>(rows.size()));
  const TextEncoding encoding = song.utf8 ? TextEncoding::kUtf8 : TextEncoding::kWindows1252;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PutUint32(static_cast<std::uint32_t>(starts[i]));
    result += static_cast<char>(PageKind::kSinging);
    WriteRow(&rows[i], encoding);
    WriteRow(nullptr, encoding);
  }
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
  return loaded ? 0 : 4;
}

__attribute__((export_name("studio_screens"))) int StudioScreens(const std::int32_t* times,
                                                                  std::uint32_t pairs) {
  if (!loaded) return 4;
  MakeScreens(times, pairs);
  return 0;
}

__attribute__((export_name("studio_result"))) const char* StudioResult() { return result.data(); }

__attribute__((export_name("studio_result_size"))) std::uint32_t StudioResultSize() {
  return static_cast<std::uint32_t>(result.size());
}
}
