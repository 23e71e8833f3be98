#ifndef VORNA_FORMATS_TIMED_TEXT_WRITER_H_
#define VORNA_FORMATS_TIMED_TEXT_WRITER_H_

#include <cstdint>
#include <string>

#include "formats/byte_sink.h"
#include "formats/row_text.h"
#include "karaoke/screen.h"

// The part every subtitle format (ASS, SubRip, WebVTT) shares: each screen
// lasts from its start to the next screen's start; the last one lasts to
// kFarEnd, "to the end of the video". A screen whose time lies before the
// one before it (an intro block timed earlier than what precedes it) starts
// where that one starts, so that the two never overlap: the earlier one is
// then of no length. A format gets every screen of some length, its rows
// already in its own text.
class TimedTextWriter : public ScreenSink {
 public:
  // 99:59:59.99, later than any video the program is used for.
  static constexpr std::int32_t kFarEnd = 359999990;

  // output is open for writing; it and notices outlive the writer.
  TimedTextWriter(ByteSink& output, TextEncoding encoding, MarkupNotices& notices)
      : output_(output), encoding_(encoding), notices_(notices) {}

  void Start(const ColourTable& table) override;
  void ShowScreen(const Screen& screen) override;
  // A screen whose rows were walked already (null for an empty row): what
  // several writers of one screen share, and how an intro file's screens,
  // in that file's own encoding, come in.
  void ShowRecordedScreen(std::int32_t time, const RecordedRow* upper,
                          const RecordedRow* lower);
  // The intro's screens come as screens: nothing to do here.
  void ReachIntroPoint() override {}
  // After the last screen.
  void Finish();

 protected:
  // A row in the format's text, null for an empty row.
  struct ShownScreen {
    std::int32_t start;
    std::int32_t end;  // after start
    const std::string* upper;
    const std::string* lower;
  };
  virtual void WriteHeader(const ColourTable& table) = 0;
  // Renders row into out (emptied first); returns whether it shows
  // anything.
  virtual bool RenderRow(const RecordedRow& row, std::string& out) = 0;
  virtual void WriteScreen(const ShownScreen& screen) = 0;

  // Writes text to the output, checked.
  void Write(std::string_view text);

  ByteSink& output_;
  TextEncoding encoding_;
  MarkupNotices& notices_;

 private:
  void EndPending(std::int32_t end);

  bool pending_ = false;
  std::int32_t pendingStart_ = 0;
  bool upperShown_ = false;
  bool lowerShown_ = false;
  std::string upper_;
  std::string lower_;
  RecordedRow recordedUpper_;
  RecordedRow recordedLower_;
};

#endif  // VORNA_FORMATS_TIMED_TEXT_WRITER_H_
