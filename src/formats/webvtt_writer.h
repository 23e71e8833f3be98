#ifndef VORNA_FORMATS_WEBVTT_WRITER_H_
#define VORNA_FORMATS_WEBVTT_WRITER_H_

#include <string>

#include "formats/timed_text_writer.h"

// WebVTT (.vtt), UTF-8: every row that shows anything is a cue of its own,
// the upper row on the video's last line but one ("line:-2"), the lower row
// on its last line ("line:-1") and written first, so a row never moves
// whatever the other shows. Runs are <c.cRRGGBB> with one ::cue(.cRRGGBB)
// rule per colour of the colour table in the file's STYLE block, so that a
// browser shows the colours with no CSS from the page (see WriteHeader for
// the header's line ends). <i> <b> <u> are WebVTT's own, strike-through the
// class "strike" of the STYLE block; '<', '&' and '>' are entities, a
// backslash is followed by a word joiner, leading blanks are no-break
// spaces.
class WebVttWriter : public TimedTextWriter {
 public:
  using TimedTextWriter::TimedTextWriter;

 protected:
  void WriteHeader(const ColourTable& table) override;
  bool RenderRow(const RecordedRow& row, std::string& out) override;
  void WriteScreen(const ShownScreen& screen) override;

 private:
  std::string cue_;
  std::string times_;
  CueTimes cueTimes_{2, '.', 3};
};

#endif  // VORNA_FORMATS_WEBVTT_WRITER_H_
