#ifndef VORNA_SAMI_DOCUMENT_FRAME_H_
#define VORNA_SAMI_DOCUMENT_FRAME_H_

#include <string>
#include <string_view>

#include "formats/byte_sink.h"
#include "formats/sami_writer.h"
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

// The intro file entree/<name>.int, read once, at the first intro point
// that needs it, for every format.
class IntroText {
 public:
  // samiOutput is the SAMI file when one is written (an intro file that is
  // it is the stop above), else null; both outlive the intro.
  IntroText(const BoundedString<255>& name, const TextFile* samiOutput)
      : name_(name), samiOutput_(samiOutput) {}

  // Whether the intro file exists; reads it on the first call. Stops: an
  // intro file that is the SAMI file, one in UTF-16, an I/O error (the
  // error report).
  bool Exists();
  // Its bytes to the end of its data, without a UTF-8 mark. REQUIRES:
  // Exists().
  const std::string& bytes() const { return bytes_; }

 private:
  const BoundedString<255>& name_;
  const TextFile* samiOutput_;
  bool looked_ = false;
  bool exists_ = false;
  std::string bytes_;
};

// Shows the console's lines for an intro point without an intro file.
void ShowIntroMissing();

// At every intro point, one intro block: the lines of the intro file
// without blank lines or leading blanks (each cut at 255 bytes) between two
// pairs of empty lines; a missing intro file is shown on the console and
// nothing is written then.
class IntroFileCopy : public SamiIntro {
 public:
  // intro outlives the copy.
  explicit IntroFileCopy(IntroText& intro) : intro_(intro) {}
  void CopyInto(ByteSink& out) override;

 private:
  IntroText& intro_;
};

#endif  // VORNA_SAMI_DOCUMENT_FRAME_H_
