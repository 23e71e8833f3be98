#ifndef VORNA_SAMI_DOCUMENT_FRAME_H_
#define VORNA_SAMI_DOCUMENT_FRAME_H_

#include <string>
#include <string_view>

#include "formats/byte_sink.h"
#include "sami/sami_writer.h"
#include "textio/bounded_string.h"
#include "textio/text_file.h"

// The head of every output, in the working folder.
constexpr std::string_view kTemplatePath = "standard.smi";

// The intro file of a base name: "entree/" + name + ".int".
BoundedString<255> IntroPath(const BoundedString<255>& name);

// The stop for an output that is one of the run's inputs (writing it would
// destroy the input, or copy the output into itself): StopKind
// kOutputIsInput, carrying both paths, exit code 1.
[[noreturn]] void StopOnOutputIsInput(std::string_view output,
                                      std::string_view input);

// The template, read once for every format that needs it.
struct TemplateText {
  bool read = false;
  bool utf8Mark = false;  // it begins with the UTF-8 mark
  // Its bytes up to the end of its data, without the mark.
  std::string bytes;
};

// Reads "standard.smi" into text and copies every line of it into out
// (lines cut at 150 bytes), with the console's lines before and after. A
// template that is the output (its temporary file or the file at its path)
// is the stop above.
void CopyTemplate(TextFile& out, TemplateText& text);

// The template's bytes: read now when CopyTemplate has not read them.
// Checked: an I/O error is the error report.
const std::string& TemplateBytes(TemplateText& text);

// At every intro point, one intro block: the lines of entree/<name>.int
// without blank lines or leading blanks between two pairs of empty lines;
// a missing intro file is reported on the console and nothing is written
// then. An intro file that is the output is the stop above.
class IntroFileCopy : public SamiIntro {
 public:
  // output is the SAMI file, name the base name; both outlive the copy.
  IntroFileCopy(const TextFile& output, const BoundedString<255>& name)
      : output_(output), name_(name) {}
  void CopyInto(ByteSink& out) override;

 private:
  const TextFile& output_;
  const BoundedString<255>& name_;
};

#endif  // VORNA_SAMI_DOCUMENT_FRAME_H_
