#ifndef VORNA_TIMING_RATE_TEXT_H_
#define VORNA_TIMING_RATE_TEXT_H_

// The frame rate as text: read as a rate token, and shown as the
// 17-character rate echo.

#include <string_view>

#include "textio/text_file.h"
#include "timing/real48.h"

// A rate token as people write it: ParseReal48's syntax, with a decimal
// comma in the place of the point ("29,97" is "29.97", the same value to
// the last bit). False for a token that is no number.
bool ParseRateToken(std::string_view token, Real48& value);

// A frame rate is a number above 0: a token that is no number, 0 or a
// negative number is no rate. The value is set when it is one.
bool IsFrameRate(std::string_view token, Real48& value);

// The line that says what a rate looks like, shown when an answer is none.
constexpr std::string_view kRateHint =
    " ** une vitesse est un nombre au-dessus de 0, par exemple 25, 29.97 ou 29,97";

// The rate echo (FormatReal48), right-aligned in width.
void WriteReal48(TextFile& file, Real48 value, int width);

#endif  // VORNA_TIMING_RATE_TEXT_H_
