#ifndef VORNA_SAMI_SAMI_WRITER_H_
#define VORNA_SAMI_SAMI_WRITER_H_

#include <cstddef>

#include "formats/byte_sink.h"
#include "karaoke/screen.h"

// What a SAMI file holds at an intro point: the intro file's block
// (IntroFileCopy in document_frame.h), or whatever a test gives.
class SamiIntro {
 public:
  virtual ~SamiIntro() = default;
  virtual void CopyInto(ByteSink& out) = 0;
};

// Writes the screens as the SYNC blocks of the SAMI file, after its head.
// Each block is "<SYNC Start=" time "MS><P Class=KRCC>", the upper row, and
// (but for a clear screen) "<br>" and the lower row; a row is its runs as
// "<font color=#" value ">" text "</font>", back to back, then CR LF, or
// "\n " and CR LF for an empty row. An empty line follows every block but
// the singing or pause block of a line that has a next line, sung in the
// upper row without a preview. At an intro point the intro is copied.
class SamiWriter : public ScreenSink {
 public:
  // output has the head written; output and intro outlive the writer.
  SamiWriter(ByteSink& output, SamiIntro& intro) : output_(output), intro_(intro) {}

  void Start(const KaraokeSong& song, const ColourTable& table) override;
  void ShowScreen(const Screen& screen) override;
  void ReachIntroPoint() override;
  // The closing, after the last screen: an empty line and "</body></sami>".
  void Finish();

 private:
  ByteSink& output_;
  SamiIntro& intro_;
  std::size_t lineCount_ = 0;
};

#endif  // VORNA_SAMI_SAMI_WRITER_H_
