// The rate token reader: ParseReal48 on the input's first 64 bytes as one
// token, rate tokens read from the input as a file, and the rate echo.
//
// Properties:
//  - a token outside the rate syntax is invalid; a token in it whose digits,
//    scale and value stay well inside the 6-byte range is valid, and its
//    value lies within a small relative error of the decimal value;
//  - a token of at most 12 significant digits with a scale within -17..17
//    gives its exact decimal value rounded once to 40 bits, halves away
//    from zero, computed here with integers;
//  - the echo of every valid value has the 17-character form, and parsed
//    again gives a value within one unit of the echo's last digit;
//  - the tokens of a file (at most 64 bytes each) read as rate tokens give
//    what ParseReal48 gives for the token, or, for a token with one comma
//    and no point, for the token with the comma made a point; a token with
//    more commas, or a comma and a point, is invalid.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textio/io_state.h"
#include "textio/number_tokens.h"
#include "textio/text_file.h"
#include "timing/rate_text.h"
#include "timing/real48.h"

namespace {

long double ToLongDouble(Real48 value) {
  if (value.exponent == 0) return 0.0L;
  long double significand =
      1.0L + std::ldexp(static_cast<long double>(value.fraction), -39);
  long double magnitude = std::ldexp(significand, value.exponent - 129);
  return value.negative ? -magnitude : magnitude;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The exponent after 'E': the integer number form, value within -63..63.
bool ExponentValue(std::string_view text, int& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::int64_t magnitude = 0;
  if (text[0] == '$') {
    text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
      if (HexDigit(c) < 0) return false;
      magnitude = magnitude * 16 + HexDigit(c);
      if (magnitude > 0xFFFFFFFFLL) return false;
    }
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    if (negative) pattern = 0u - pattern;
    magnitude = static_cast<std::int32_t>(pattern);
  } else {
    for (char c : text) {
      if (!IsDigit(c)) return false;
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > 2147483648LL) return false;
    }
    if (negative) magnitude = -magnitude;
    if (magnitude > 2147483647LL) return false;
  }
  if (magnitude < -63 || magnitude > 63) return false;
  value = static_cast<int>(magnitude);
  return true;
}

struct RateSyntax {
  bool valid = false;       // in the syntax
  long double digits = 0;   // all digits as one integer, the point ignored
  std::string significant;  // the same digits without leading zeros
  int fractionDigits = 0;
  int exponent = 0;
  bool negative = false;
};

RateSyntax ReadSyntax(std::string_view token) {
  RateSyntax syntax;
  std::size_t at = 0;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
    syntax.negative = token[at] == '-';
    ++at;
  }
  std::size_t integerDigits = 0;
  while (at < token.size() && IsDigit(token[at])) {
    syntax.digits = syntax.digits * 10 + (token[at] - '0');
    if (!syntax.significant.empty() || token[at] != '0') syntax.significant += token[at];
    ++integerDigits;
    ++at;
  }
  bool point = at < token.size() && token[at] == '.';
  if (point) {
    ++at;
    while (at < token.size() && IsDigit(token[at])) {
      syntax.digits = syntax.digits * 10 + (token[at] - '0');
      if (!syntax.significant.empty() || token[at] != '0') syntax.significant += token[at];
      ++syntax.fractionDigits;
      ++at;
    }
  }
  if (integerDigits == 0 && !point) return syntax;
  if (at < token.size()) {
    if (token[at] != 'E' && token[at] != 'e') return syntax;
    if (!ExponentValue(token.substr(at + 1), syntax.exponent)) return syntax;
  }
  syntax.valid = true;
  return syntax;
}

__extension__ typedef unsigned __int128 Uint128;

int BitLength(Uint128 x) {
  int bits = 0;
  while (x != 0) {
    x >>= 1;
    ++bits;
  }
  return bits;
}

// digits * 10^scale rounded to a 40-bit significand, halves away from zero.
// The first bit below the 40 kept decides: set, the rest is at least a half.
// REQUIRES: digits < 10^12, -17 <= scale <= 17.
Real48 ExactReal48(std::uint64_t digits, int scale, bool negative) {
  Real48 value;
  if (digits == 0) return value;
  Uint128 power = 1;
  for (int i = 0; i < (scale < 0 ? -scale : scale); ++i) power *= 10;
  Uint128 kept;   // 41 bits: the significand and the rounding bit
  int binaryScale;  // value = kept * 2^binaryScale, before rounding
  if (scale >= 0) {
    Uint128 exact = digits * power;
    int shift = BitLength(exact) - 41;
    kept = shift >= 0 ? exact >> shift : exact << -shift;
    binaryScale = shift;
  } else {
    int shift = 41 + BitLength(power) - BitLength(digits);
    kept = (static_cast<Uint128>(digits) << shift) / power;
    while (BitLength(kept) > 41) kept = (static_cast<Uint128>(digits) << --shift) / power;
    while (BitLength(kept) < 41) kept = (static_cast<Uint128>(digits) << ++shift) / power;
    binaryScale = -shift;
  }
  std::uint64_t significand = static_cast<std::uint64_t>(kept >> 1);
  binaryScale += 1;
  if ((kept & 1) != 0 && ++significand == (std::uint64_t{1} << 40)) {
    significand >>= 1;
    ++binaryScale;
  }
  // significand * 2^binaryScale = 2^(e - 129) * significand / 2^39.
  value.exponent = static_cast<std::uint8_t>(binaryScale + 168);
  value.fraction = significand - (std::uint64_t{1} << 39);
  value.negative = negative;
  return value;
}

bool RelativelyClose(long double a, long double b, long double tolerance) {
  return std::fabs(a - b) <= tolerance * std::fabs(b);
}

void CheckEcho(Real48 value) {
  std::string echo = FormatReal48(value);
  bool shaped = echo.size() == 17 && (echo[0] == ' ' || echo[0] == '-') &&
                IsDigit(echo[1]) && echo[2] == '.' && echo[13] == 'E' &&
                (echo[14] == '+' || echo[14] == '-') && IsDigit(echo[15]) &&
                IsDigit(echo[16]);
  for (int i = 3; shaped && i < 13; ++i) shaped = IsDigit(echo[i]);
  if (!shaped) FuzzFailure("the rate echo is not in its 17-character form", echo);
  if (Real48IsZero(value)) return;
  if (echo[1] == '0') FuzzFailure("the echo of a non-zero rate begins with 0", echo);
  if ((echo[0] == '-') != value.negative) FuzzFailure("the echo has the wrong sign", echo);

  std::string_view again = echo;
  if (again[0] == ' ') again.remove_prefix(1);
  Real48 reread;
  if (!ParseReal48(again, reread)) FuzzFailure("the echo does not parse as a rate", echo);
  int decimalExponent = (echo[15] - '0') * 10 + (echo[16] - '0');
  if (echo[14] == '-') decimalExponent = -decimalExponent;
  // One unit of the last digit shown, with room for the roundings of the
  // 6-byte arithmetic on both ways.
  long double unit = std::pow(10.0L, decimalExponent - 10);
  long double difference = std::fabs(ToLongDouble(reread) - ToLongDouble(value));
  if (difference > unit * 1.001L) {
    FuzzFailure("the echo read again is more than one unit off", echo);
  }
}

void CheckParse(std::string_view token) {
  Real48 value;
  bool valid = ParseReal48(token, value);
  RateSyntax syntax = ReadSyntax(token);
  if (valid && !syntax.valid) FuzzFailure("ParseReal48 accepts a token outside the syntax", token);
  if (syntax.valid) {
    long double expected = syntax.digits * std::pow(10.0L, syntax.exponent - syntax.fractionDigits);
    if (syntax.negative) expected = -expected;
    // Digits that fit without overflow, a scale within the reader's bounds
    // and a value far inside the range: such a token must read.
    int scale = syntax.exponent - syntax.fractionDigits;
    bool safe = syntax.digits < 1e37L && scale >= -70 && scale <= 36 &&
                (expected == 0 || (std::fabs(expected) > 1e-35L && std::fabs(expected) < 1e37L));
    if (safe && !valid) FuzzFailure("ParseReal48 rejects a valid token", token);
    if (valid && std::fabs(expected) > 1e-35L && std::fabs(expected) < 1e37L &&
        syntax.digits < 1e37L && !RelativelyClose(ToLongDouble(value), expected, 1e-9L)) {
      FuzzFailure("ParseReal48 value is far from the token's value", token);
    }
    if (syntax.significant.size() <= 12 && scale >= -17 && scale <= 17) {
      Real48 exact = ExactReal48(
          syntax.significant.empty() ? 0 : std::stoull(syntax.significant), scale,
          syntax.negative);
      if (!valid || !(value == exact)) {
        FuzzFailure("ParseReal48 is not the decimal value rounded once", token);
      }
    }
    if (valid && expected == 0 && !Real48IsZero(value)) {
      FuzzFailure("ParseReal48 gives a non-zero value for zero", token);
    }
  }
  if (valid) {
    if (Real48IsZero(value) && (value.negative || value.fraction != 0)) {
      FuzzFailure("zero is not the all-zero value", token);
    }
    CheckEcho(value);
  }
}

// What a rate token gives: ParseReal48 on the token, its one comma made the
// decimal point when it has no point.
bool ExpectedRate(std::string_view token, Real48& value) {
  std::size_t comma = token.find(',');
  if (comma == std::string_view::npos) return ParseReal48(token, value);
  if (token.find(',', comma + 1) != std::string_view::npos ||
      token.find('.') != std::string_view::npos) {
    return false;
  }
  std::string pointed(token);
  pointed[comma] = '.';
  return ParseReal48(pointed, value);
}

void CheckFileReads(std::string_view bytes) {
  TextFile file;
  OpenScratchForReading("rates", bytes, file);

  // A UTF-8 mark at the start is no part of the data.
  std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (std::size_t reads = 0; reads <= bytes.size() + 1; ++reads) {
    while (at < bytes.size() && IsTokenSeparator(static_cast<unsigned char>(bytes[at]))) ++at;
    BoundedString<64> read;
    bool got = ReadNumberToken(file, 64, read);
    if (at == bytes.size() || bytes[at] == '\x1A') {
      if (got || TakeIoError() != 0) {
        FuzzFailure("a token read at the end of the data", bytes);
      }
      return;
    }
    std::size_t begin = at;
    while (at < bytes.size() && at - begin < 64 &&
           static_cast<unsigned char>(bytes[at]) > 0x20) {
      ++at;
    }
    std::string_view token = bytes.substr(begin, at - begin);
    if (!got || read.view() != token) {
      FuzzFailure("the token read is not the file's next token", token);
    }
    Real48 expected;
    bool valid = ExpectedRate(token, expected);
    Real48 value;
    if (ParseRateToken(read.view(), value) != valid || (valid && !(value == expected))) {
      FuzzFailure("ParseRateToken differs from ParseReal48 on the same token", token);
    }
  }
  FuzzFailure("the reads never reach the end of the data", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckParse(bytes.substr(0, 64));
  CheckFileReads(bytes);
  return 0;
}
