#ifndef VORNA_SAMI_SAMI_WRITER_H_
#define VORNA_SAMI_SAMI_WRITER_H_

#include "karaoke/screen.h"
#include "textio/bounded_string.h"
#include "textio/text_file.h"

// Writes the screens as the SYNC blocks of the SAMI file, after its head.
// Each block is "<SYNC Start=" time "MS><P Class=KRCC>", the upper row, and
// (but for a clear screen) "<br>" and the lower row; a row is its runs as
// "<font color=#" value ">" text "</font>", back to back, then CR LF, or
// "\n " and CR LF for an empty row. An empty line follows every block but
// a clear one and the singing or pause block of a line that has a next line,
// sung in the upper row without a preview. At an intro point the intro file
// is copied (InsertIntro).
class SamiWriter : public ScreenSink {
 public:
  // output is open for writing, with the head written; name is the base
  // name, for the intro file. Both outlive the writer.
  SamiWriter(TextFile& output, const BoundedString<255>& name)
      : output_(output), baseName_(name) {}

  void Start(const ColourTable& table) override;
  void ShowScreen(const Screen& screen) override;
  void ReachIntroPoint() override;
  // The closing, after the last screen.
  void Finish();

 private:
  TextFile& output_;
  const BoundedString<255>& baseName_;
};

#endif  // VORNA_SAMI_SAMI_WRITER_H_
