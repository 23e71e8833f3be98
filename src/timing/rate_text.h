#ifndef VORNA_TIMING_RATE_TEXT_H_
#define VORNA_TIMING_RATE_TEXT_H_

// The frame rate as text: read as a rate token from a TextFile, and shown as
// the 17-character rate echo.

#include "textio/text_file.h"
#include "timing/real48.h"

// One number token of at most 64 bytes, read as a rate token; error 106 and 0
// for an invalid token, 0 without an error at the end of the data or while an
// error is pending.
Real48 ReadReal48(TextFile& file);

// The rate echo (FormatReal48), right-aligned in width.
void WriteReal48(TextFile& file, Real48 value, int width);

#endif  // VORNA_TIMING_RATE_TEXT_H_
