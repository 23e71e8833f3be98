#ifndef VORNA_SAMI_DOCUMENT_FRAME_H_
#define VORNA_SAMI_DOCUMENT_FRAME_H_

#include "textio/bounded_string.h"
#include "textio/text_file.h"

// Copies every line of "standard.smi" into out (lines cut at 150 bytes).
void CopyTemplate(TextFile& out);

// Writes one intro block, the lines of entree/<name>.int without blank lines
// or leading blanks between two pairs of empty lines; reports a missing
// intro file on the console and writes nothing then.
void InsertIntro(TextFile& out, const BoundedString<255>& name);

// Writes an empty line and "</body></sami>".
void CloseDocument(TextFile& out);

#endif  // VORNA_SAMI_DOCUMENT_FRAME_H_
