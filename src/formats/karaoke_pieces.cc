#include "formats/karaoke_pieces.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "karaoke/caption_line.h"

namespace {

// Where each syllable begins in the rendered text: the writers' walk of the
// line, counting the bytes they copy ('&', '|' and closed switches copy
// none).
std::vector<std::size_t> SyllableStarts(std::string_view line, std::string_view marker) {
  std::vector<std::size_t> starts;
  std::size_t written = 0;
  for (std::size_t at = 0; at < line.size();) {
    if (line.compare(at, marker.size(), marker) == 0) {
      const std::size_t close = ClosingColourMarker(line, at, marker);
      if (close != std::string_view::npos) {
        at = close + marker.size();
        continue;
      }
    }
    if (line[at] == kSyllableMark) {
      starts.push_back(written);
    } else if (line[at] != '|') {
      ++written;
    }
    ++at;
  }
  return starts;
}

// The colour of the run that holds byte at of a row.
std::string ColourAt(const RunRow& row, std::size_t at) {
  std::string colour;
  for (std::size_t r = 0; r < row.runs.size() && row.runs[r].begin <= at; ++r) {
    colour = HexColour(row.runs[r].colour);
  }
  return colour;
}

void AddRunBegins(const RunRow& row, std::size_t from, std::size_t to,
                  std::vector<std::size_t>& cuts) {
  for (const ColourRun& run : row.runs) {
    if (run.begin > from && run.begin < to) cuts.push_back(run.begin);
  }
}

// One segment of the rendered text, between two cuts.
struct Segment {
  std::size_t begin = 0;
  std::size_t part = 0;  // 0: before the first syllable; j: syllable j
  KaraokePiece colours;
};

// Gathers VisitRow's calls into pieces: a run is a segment (its colour
// field holds the segment's number); a style after text starts a piece.
class PieceCollector : public RowVisitor {
 public:
  PieceCollector(const std::vector<Segment>& segments, LinePieces& pieces)
      : segments_(segments), pieces_(pieces) {}

  void BeginRun(std::string_view colour) override {
    segment_ = static_cast<std::size_t>(std::stoul(std::string(colour), nullptr, 16));
    NewPiece();
  }
  void Character(std::string_view utf8, bool) override { current_->text += utf8; }
  void Text(std::string_view plain) override { current_->text += plain; }
  void Style(TextStyle style, bool on) override {
    if (current_ == nullptr) return;
    if (!current_->text.empty()) NewPiece();
    current_->styles.emplace_back(style, on);
  }

 private:
  void NewPiece() {
    const Segment& segment = segments_[segment_];
    std::vector<KaraokePiece>& list =
        segment.part == 0 ? pieces_.lead : pieces_.syllables[segment.part - 1];
    list.push_back(segment.colours);
    current_ = &list.back();
  }

  const std::vector<Segment>& segments_;
  LinePieces& pieces_;
  std::size_t segment_ = 0;
  KaraokePiece* current_ = nullptr;
};

}  // namespace

LinePieces CutLinePieces(std::string_view line, std::int16_t markCount,
                         std::string_view marker, const ColourTable& table,
                         ColourEntry& currentColour, TextEncoding encoding,
                         MarkupNotices& notices) {
  LinePieces pieces;
  pieces.syllables.resize(static_cast<std::size_t>(std::max<std::int16_t>(markCount, 0)));
  const ColourEntry start = currentColour;
  RunRow plain;
  // The screens met any unknown colour first: here it only stops a rendering.
  static_cast<void>(WritePlainLine(plain, line, marker, table, currentColour));
  RunRow sung;
  ColourEntry colour = start;
  static_cast<void>(WriteSungLine(sung, line, marker, markCount, table, colour));

  std::vector<std::size_t> starts = SyllableStarts(line, marker);
  starts.resize(std::min(starts.size(), pieces.syllables.size()));
  std::vector<std::size_t> cuts = {0};
  cuts.insert(cuts.end(), starts.begin(), starts.end());
  AddRunBegins(plain, 0, plain.text.size(), cuts);
  AddRunBegins(sung, 0, plain.text.size(), cuts);
  std::vector<RunRow> singing(starts.size());
  for (std::size_t j = 0; j < starts.size(); ++j) {
    colour = start;
    static_cast<void>(WriteSingingLine(singing[j], line, marker,
                                       static_cast<std::int16_t>(j + 1), table, colour));
    const std::size_t end = j + 1 < starts.size() ? starts[j + 1] : plain.text.size();
    AddRunBegins(singing[j], starts[j], end, cuts);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  // The rendered text again, one run per segment, its colour field the
  // segment's number in hexadecimal digits.
  std::vector<Segment> segments;
  RunRow numbered;
  numbered.text = plain.text;
  for (std::size_t at : cuts) {
    Segment segment;
    segment.begin = at;
    segment.part = static_cast<std::size_t>(
        std::upper_bound(starts.begin(), starts.end(), at) - starts.begin());
    segment.colours.unsung = ColourAt(plain, at);
    segment.colours.sung = ColourAt(sung, at);
    segment.colours.singing =
        segment.part == 0 ? segment.colours.sung : ColourAt(singing[segment.part - 1], at);
    static constexpr char kHex[] = "0123456789ABCDEF";
    char number[6];
    for (int d = 5, n = static_cast<int>(segments.size()); d >= 0; --d, n >>= 4) {
      number[d] = kHex[n & 0xF];
    }
    numbered.runs.push_back({at, ColourValue(std::string_view(number, sizeof number))});
    segments.push_back(segment);
  }
  PieceCollector collector(segments, pieces);
  VisitRow(numbered, encoding, collector, notices);
  return pieces;
}
