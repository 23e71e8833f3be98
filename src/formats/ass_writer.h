#ifndef VORNA_FORMATS_ASS_WRITER_H_
#define VORNA_FORMATS_ASS_WRITER_H_

#include <string>

#include "formats/template_style.h"
#include "formats/timed_text_writer.h"

// Advanced SubStation Alpha v4+ (.ass), UTF-8. The script's title is the
// template's; two styles, Upper and Lower, bottom-centred at fixed margins,
// so that a row never moves, in the template's font family, size, weight,
// text colour and background (an opaque box) where it gives them. Every row
// that shows anything is an event of its own style; a run's colour is an
// override {\c&HBBGGRR&}; <i> <b> <u> <s> become \i \b \u \s. Times are
// centiseconds: a screen that rounds to no length is left out, and the
// events of one row never overlap. '{', '}' are written \{ \}, a '\' is
// followed by a word joiner so that it starts no escape, leading blanks are
// \h.
class AssWriter : public TimedTextWriter {
 public:
  AssWriter(ByteSink& output, TemplateStyle style)
      : TimedTextWriter(output), style_(std::move(style)) {}

 protected:
  void WriteHeader(const ColourTable& table) override;
  bool RenderRow(const RecordedRow& row, std::string& out) override;
  void WriteScreen(const ShownScreen& screen) override;

 private:
  TemplateStyle style_;
  std::string events_;
  std::string times_;
  CueTimes cueTimes_{1, '.', 2};  // in centiseconds
};

#endif  // VORNA_FORMATS_ASS_WRITER_H_
