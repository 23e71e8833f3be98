/*
 * Replaces a decimal comma with a point before ParseReal48 reads the token, accepts only results
 * above 0 as rates, and writes values through FormatReal48.
 */
#include "timing/rate_text.h"

#include "textio/text_write.h"

bool ParseRateToken(std::string_view token, Real48& value) {
  const std::size_t comma = token.find(',');
  if (comma == std::string_view::npos) return ParseReal48(token, value);
  // One comma and no point: the comma is the decimal point.
  if (token.find(',', comma + 1) != std::string_view::npos ||
      token.find('.') != std::string_view::npos) {
    return false;
  }
  BoundedString<kRateTokenBytes> withPoint(token.substr(0, comma));
  withPoint.PushBack('.');
  withPoint.Append(token.substr(comma + 1));
  return ParseReal48(withPoint.view(), value);
}

bool IsFrameRate(std::string_view token, Real48& value) {
  // ParseReal48 clears its output first, so this local keeps the caller's value intact on refusal;
  // "1E-63" underflows to 0 and is refused.
  Real48 rate;
  if (!ParseRateToken(token, rate) || Real48IsZero(rate) || rate.negative) {
    return false;
  }
  value = rate;
  return true;
}

void WriteReal48(TextFile& file, Real48 value, int width) {
  WriteText(file, FormatReal48(value), width);
}
