#ifndef VORNA_FORMATS_TIMED_TEXT_WRITER_H_
#define VORNA_FORMATS_TIMED_TEXT_WRITER_H_

#include <cstdint>
#include <string>

#include "formats/byte_sink.h"
#include "formats/row_text.h"
#include "colour/colour_table.h"

// A screen whose rows were walked already (RecordedRow; null for an empty
// row): the rows are walked once for every format of a run.
struct RecordedScreen {
  std::int32_t time = 0;  // milliseconds
  const RecordedRow* upper = nullptr;
  const RecordedRow* lower = nullptr;
};

// The part every subtitle format (ASS, SubRip, WebVTT) shares: each screen
// lasts from its start to the next screen's start; the last one lasts to
// kFarEnd, "to the end of the video". A screen whose time lies before the
// one before it (an intro block timed earlier than what precedes it) starts
// where that one starts, so that the two never overlap: the earlier one is
// then of no length. A format gets every screen of some length, its rows
// already in its own text.
class TimedTextWriter {
 public:
  // 99:59:59.99, later than any video the program is used for.
  static constexpr std::int32_t kFarEnd = 359999990;

  // output outlives the writer.
  explicit TimedTextWriter(ByteSink& output) : output_(output) {}
  virtual ~TimedTextWriter() = default;

  // Once, before the first screen.
  void Start(const ColourTable& table);
  void Show(const RecordedScreen& screen);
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

 private:
  void EndPending(std::int32_t end);

  bool pending_ = false;
  std::int32_t pendingStart_ = 0;
  bool upperShown_ = false;
  bool lowerShown_ = false;
  std::string upper_;
  std::string lower_;
};

#endif  // VORNA_FORMATS_TIMED_TEXT_WRITER_H_
