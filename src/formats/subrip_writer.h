#ifndef VORNA_FORMATS_SUBRIP_WRITER_H_
#define VORNA_FORMATS_SUBRIP_WRITER_H_

#include <cstdint>

#include "formats/timed_text_writer.h"

// SubRip (.srt), UTF-8: one numbered cue per screen that shows anything,
// the upper row on the cue's first line and the lower row on its second;
// an empty row is a no-break space, so that players keep its line and the
// rows never move. Runs are <font color="#RRGGBB">; <i> <b> <u> <s> are
// SubRip's own, closed and opened again around every run boundary; the
// characters its readers take for mark-up are written as they show as
// text (see SubRipCharacter), leading blanks as no-break spaces.
class SubRipWriter : public TimedTextWriter {
 public:
  using TimedTextWriter::TimedTextWriter;

 protected:
  void WriteHeader(const ColourTable& table) override;
  bool RenderRow(const RecordedRow& row, std::string& out) override;
  void WriteScreen(const ShownScreen& screen) override;

 private:
  std::int64_t cueNumber_ = 0;
  std::string cue_;
  CueTimes cueTimes_{2, ',', 3};
};

#endif  // VORNA_FORMATS_SUBRIP_WRITER_H_
