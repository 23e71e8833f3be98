#ifndef VORNA_SAMI_DOCUMENT_FRAME_H_
#define VORNA_SAMI_DOCUMENT_FRAME_H_

#include <optional>
#include <string>
#include <string_view>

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

// Copies every line of "standard.smi" into out (lines cut at 150 bytes).
// With a title (plain text), the text between the template's <TITLE> and
// </TITLE> (in any case, on one line or over several) is that title, as
// SAMI text; a head without a title gets one in front of its </HEAD>.
// A template that is the output (its temporary file or the file at its path)
// is the stop above.
void CopyTemplate(TextFile& out, std::optional<std::string_view> title = std::nullopt);

// A plain text as SAMI text: '&', '<' and '>' as entities and every
// character beyond ASCII as its number (&#232;), so that it reads the same
// in a file of any encoding. A text that is not UTF-8 is read as
// Windows-1252 (on Windows, the code page the command line comes in).
std::string SamiText(std::string_view text);

// Writes one intro block, the lines of entree/<name>.int without blank lines
// or leading blanks between two pairs of empty lines; reports a missing
// intro file on the console and writes nothing then. An intro file that is
// the output is the stop above.
void InsertIntro(TextFile& out, const BoundedString<255>& name);

// Writes an empty line and "</body></sami>".
void CloseDocument(TextFile& out);

#endif  // VORNA_SAMI_DOCUMENT_FRAME_H_
