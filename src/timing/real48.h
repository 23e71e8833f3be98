#ifndef VORNA_TIMING_REAL48_H_
#define VORNA_TIMING_REAL48_H_

#include <cstdint>
#include <string>
#include <string_view>

// The 6-byte real: sign, 8-bit biased exponent (0 means the value 0) and a
// 39-bit fraction below an implicit leading one, a 40-bit significand.
// value = (-1)^negative * 2^(exponent - 129) * (1 + fraction / 2^39).
// Zero is always the all-zero value (exponent 0, fraction 0, not negative).
// All arithmetic is done on integers; no result ever passes through a double.
struct Real48 {
  std::uint8_t exponent = 0;
  bool negative = false;
  std::uint64_t fraction = 0;  // 39 bits

  friend bool operator==(const Real48&, const Real48&) = default;
};

Real48 Real48FromInt32(std::int32_t value);  // exact
bool Real48IsZero(Real48 value);
// Exact order: true when a is less than b.
bool Real48Less(Real48 a, Real48 b);
// Exact results rounded once to 40 bits, halves away from zero; underflow
// gives 0; overflow stops with 205; division by zero stops with 200.
Real48 Real48Multiply(Real48 a, Real48 b);
Real48 Real48Divide(Real48 a, Real48 b);
// Nearest integer, halves away from zero; 207 outside the signed 32-bit range
// (from 2147483647.5 upwards, from -2147483648.5 downwards).
std::int32_t Real48Round(Real48 value);
// 10^n: 10^(4*(n/4)) rounded, then times 10 (n mod 4) times,
// each product rounded. Exactly 10^n up to n = 17.
// REQUIRES: 0 <= n <= 38.
Real48 PowerOfTen(int n);

// Parses a whole rate token: [sign] digits [. digits] [E|e integer], the
// integer in ReadInt32's form and within -63..63; "." alone is 0. False for
// an invalid token (error 106 for the caller). Never stops the program: an
// overflow inside, or a scale beyond +-38, makes the token invalid; an
// underflow gives 0.
bool ParseReal48(std::string_view token, Real48& value);
// The 17-character rate echo: sign (blank or '-'), one digit, '.', ten
// digits, 'E', exponent sign and two exponent digits: " 2.5000000000E+01".
std::string FormatReal48(Real48 value);

#endif  // VORNA_TIMING_REAL48_H_
