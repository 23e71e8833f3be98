#include "timing/rate_text.h"

Real48 ReadReal48(TextFile& file) {
  BoundedString<64> token;
  if (!ReadNumberToken(file, 64, token)) return Real48{};
  Real48 value;
  if (!ParseReal48(token.view(), value)) {
    StoreInvalidNumber(file, token.view());
    return Real48{};
  }
  return value;
}

void WriteReal48(TextFile& file, Real48 value, int width) {
  WriteText(file, FormatReal48(value), width);
}
