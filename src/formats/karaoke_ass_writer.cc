#include "formats/karaoke_ass_writer.h"

#include <algorithm>
#include <utility>

namespace {

// 99:59:59.99: the last line stays to the end of the video, as in the
// screens' formats.
constexpr std::int32_t kFarEnd = 359999990;

// An intro row's runs as pieces, each in its one colour.
class IntroPieces : public RowVisitor {
 public:
  explicit IntroPieces(std::vector<KaraokePiece>& pieces) : pieces_(pieces) {}

  void BeginRun(std::string_view colour) override {
    pieces_.push_back({"", std::string(colour), std::string(colour), std::string(colour), {}});
  }
  void Character(std::string_view utf8, bool) override { Last().text += utf8; }
  void Text(std::string_view plain) override { Last().text += plain; }
  void Style(TextStyle style, bool on) override {
    if (!Last().text.empty()) {
      const std::string colour = Last().unsung;
      pieces_.push_back({"", colour, colour, colour, {}});
    }
    Last().styles.emplace_back(style, on);
  }

 private:
  KaraokePiece& Last() {
    if (pieces_.empty()) pieces_.emplace_back();
    return pieces_.back();
  }
  std::vector<KaraokePiece>& pieces_;
};

}  // namespace

KaraokeAssWriter::KaraokeAssWriter(ByteSink& output, TextEncoding encoding,
                                   MarkupNotices& notices, TemplateStyle style,
                                   int playWidth, int playHeight)
    : output_(output),
      encoding_(encoding),
      notices_(notices),
      style_(std::move(style)),
      playWidth_(playWidth),
      playHeight_(playHeight) {}

void KaraokeAssWriter::Start(const KaraokeSong& song, const ColourTable& table) {
  song_ = song;
  colours_.emplace(table);
  if (const ColourEntry* first = LookUpColour(table, "c1")) currentColour_ = *first;
  // Each line's times, as the generator takes them: one per mark.
  std::size_t time = 0;
  for (const CaptionLine& line : song_.lines) {
    firstTime_.push_back(time);
    time += static_cast<std::size_t>(std::max<std::int16_t>(line.markCount, 0));
  }
  // The times left over after the last line's are written at Finish, when
  // the song is gone: they are kept.
  if (time < song.times.size()) spareTimes_.assign(song.times.begin() + time, song.times.end());
  output_.Write(KaraokeAssHeader(style_, playWidth_, playHeight_));
}

// The number of the caption line a row shows, -1 for an empty row.
std::int32_t KaraokeAssWriter::LineShown(const RunRow* row, std::size_t line) {
  if (row == nullptr || line == Screen::kNoLine) return -1;
  return static_cast<std::int32_t>(line);
}

std::int32_t KaraokeAssWriter::ScreenTime(std::int32_t time) {
  // A screen timed before the one before it (an intro block) starts with it.
  lastTime_ = std::max(lastTime_, time);
  return lastTime_;
}

void KaraokeAssWriter::ShowScreen(const Screen& screen) {
  const std::int32_t time = ScreenTime(screen.time);
  ShowOnRow(0, time, LineShown(screen.upper, screen.upperLine));
  ShowOnRow(1, time, LineShown(screen.lower, screen.lowerLine));
}

void KaraokeAssWriter::ShowIntroScreen(std::int32_t time, const RecordedRow* upper,
                                       const RecordedRow* lower) {
  time = ScreenTime(time);
  const RecordedRow* rows[2] = {upper, lower};
  for (int r = 0; r < 2; ++r) {
    ShowOnRow(r, time, -1);
    if (rows[r] != nullptr) OpenIntroEvent(r, time, *rows[r]);
  }
}

void KaraokeAssWriter::ShowOnRow(int r, std::int32_t time, std::int32_t shown) {
  if (shown == shown_[r] && shown >= 0) return;
  if (shown_[r] != -1) {
    Event& event = events_[event_[r]];
    event.line.clear = time;
    event.open = false;
    WriteClosedEvents();
  }
  shown_[r] = -1;
  if (shown >= 0 && static_cast<std::size_t>(shown) < song_.lines.size()) {
    OpenLineEvent(r, time, shown);
  }
}

void KaraokeAssWriter::OpenLineEvent(int r, std::int32_t time, std::int32_t index) {
  // The lines are cut in order, so that persistent switches hold as the
  // caption text has them.
  while (pieces_.size() <= static_cast<std::size_t>(index)) {
    const CaptionLine& line = song_.lines[pieces_.size()];
    pieces_.push_back(CutLinePieces(line.text, line.markCount, song_.colourMarker, *colours_,
                                    currentColour_, encoding_, notices_));
  }
  // A line shows on one row once: its pieces go to its event.
  LinePieces& pieces = pieces_[static_cast<std::size_t>(index)];
  Event event;
  event.line.lowerRow = r == 1;
  event.line.appear = time;
  event.line.lead = std::move(pieces.lead);
  std::size_t next = firstTime_[static_cast<std::size_t>(index)];
  for (std::vector<KaraokePiece>& syllable : pieces.syllables) {
    if (next >= song_.times.size()) break;
    const SyllableTime& times = song_.times[next++];
    event.line.syllables.push_back({times.start, times.finish, std::move(syllable)});
  }
  pieces = LinePieces();
  shown_[r] = index;
  event_[r] = events_.size();
  events_.push_back(std::move(event));
}

void KaraokeAssWriter::OpenIntroEvent(int r, std::int32_t time, const RecordedRow& row) {
  Event event;
  event.line.lowerRow = r == 1;
  event.line.appear = time;
  IntroPieces pieces(event.line.lead);
  row.Replay(pieces);
  shown_[r] = -2 - introCount_++;
  event_[r] = events_.size();
  events_.push_back(std::move(event));
}

void KaraokeAssWriter::Finish() {
  for (std::size_t e = written_; e < events_.size(); ++e) {
    if (!events_[e].open) continue;
    events_[e].line.clear = kFarEnd;
    events_[e].open = false;
  }
  if (!spareTimes_.empty()) {
    Event event;
    event.line.layer = 1;
    event.line.appear = spareTimes_.front().start;
    for (const SyllableTime& spare : spareTimes_) {
      event.line.syllables.push_back({spare.start, spare.finish, {}});
      event.line.clear = spare.finish;
    }
    event.open = false;
    events_.push_back(std::move(event));
  }
  WriteClosedEvents();
}

void KaraokeAssWriter::WriteClosedEvents() {
  // Events begin in the order they are made: written from the first on as
  // soon as each one ends, they come in the order of their starts, and only
  // the events still on screen are held.
  std::string out;
  for (; written_ < events_.size() && !events_[written_].open; ++written_) {
    out.clear();
    AppendKaraokeEvent(events_[written_].line, out);
    output_.Write(out);
    events_[written_].line = KaraokeRowLine();
  }
}
