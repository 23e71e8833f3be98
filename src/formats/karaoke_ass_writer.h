#ifndef VORNA_FORMATS_KARAOKE_ASS_WRITER_H_
#define VORNA_FORMATS_KARAOKE_ASS_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/karaoke_ass.h"
#include "formats/karaoke_pieces.h"
#include "formats/row_text.h"
#include "formats/template_style.h"
#include "karaoke/screen.h"
#include "karaoke/screen_generator.h"

// The \kf form of the karaoke (.k.ass), made from the screens: a caption
// line's event on a row lasts from the first screen that shows it there to
// the first that shows something else there; its syllables are the song's
// times for its marks. An intro screen's rows are events of their own, to
// the next screen. The times left over after the last line's are written
// last, as one event of syllables without text on the upper row's style
// and a layer of its own (they show nothing, and push no row aside), so
// that the file read back as the timing gives the same times.
class KaraokeAssWriter : public ScreenSink {
 public:
  // output and notices outlive the writer.
  KaraokeAssWriter(ByteSink& output, TextEncoding encoding, MarkupNotices& notices,
                   TemplateStyle style, int playWidth = 640, int playHeight = 480);

  // song is the one the screens are made from; what it views lives until
  // the last screen (Finish comes after it).
  void Start(const KaraokeSong& song, const ColourTable& table) override;
  void ShowScreen(const Screen& screen) override;
  void ReachIntroPoint() override {}
  // An intro screen, its rows walked already (null for an empty row).
  void ShowIntroScreen(std::int32_t time, const RecordedRow* upper, const RecordedRow* lower);
  // After the last screen: writes every event.
  void Finish();

 private:
  struct Event {
    KaraokeRowLine line;
    bool open = true;
  };

  // Row r (0 upper, 1 lower) shows what is numbered shown from time on
  // (-1: nothing); the event it showed before ends there.
  void ShowOnRow(int r, std::int32_t time, std::int32_t shown);
  void OpenLineEvent(int r, std::int32_t time, std::int32_t index);
  void OpenIntroEvent(int r, std::int32_t time, const RecordedRow& row);
  static std::int32_t LineShown(const RunRow* row, std::size_t line);
  std::int32_t ScreenTime(std::int32_t time);
  void WriteClosedEvents();

  ByteSink& output_;
  TextEncoding encoding_;
  MarkupNotices& notices_;
  TemplateStyle style_;
  int playWidth_;
  int playHeight_;
  KaraokeSong song_;  // valid until the last screen
  std::optional<ColourIndex> colours_;  // the colour table's names, made at Start
  ColourEntry currentColour_;
  std::vector<std::size_t> firstTime_;  // per line: the index of its first time
  std::vector<LinePieces> pieces_;      // the lines cut so far, in order
  std::vector<SyllableTime> spareTimes_;  // the times after the last line's
  std::vector<Event> events_;  // those before written_ are in the file
  std::size_t written_ = 0;
  // Per row: the number of what it shows (an intro row: below -1), and the
  // event showing it.
  std::int32_t shown_[2] = {-1, -1};
  std::size_t event_[2] = {0, 0};
  std::int32_t introCount_ = 0;
  std::int32_t lastTime_ = 0;
};

#endif  // VORNA_FORMATS_KARAOKE_ASS_WRITER_H_
