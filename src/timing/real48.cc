#include "timing/real48.h"

#include <bit>
#include <cassert>
#include <utility>

#include "textio/number_syntax.h"
#include "textio/program_stop.h"

namespace {

__extension__ typedef unsigned __int128 Uint128;

// A Real48 of biased exponent e has the value significand * 2^(e - 168),
// the significand being the 40-bit integer 2^39 + fraction.
constexpr int kScaleBias = 168;
constexpr int kSignificandBits = 40;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 39;
constexpr int kMaxExponent = 255;

// Outcome of the arithmetic core. The core never stops the program: the
// public operations turn a failure into its stop, the token parser into an
// invalid token.
enum class RealStatus { kOk, kOverflow, kDivisionByZero };

std::uint64_t Significand(Real48 v) { return kHiddenBit | v.fraction; }
int Scale(Real48 v) { return v.exponent - kScaleBias; }

int BitLength(Uint128 x) {
  std::uint64_t high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 64 + std::bit_width(high);
  return std::bit_width(static_cast<std::uint64_t>(x));
}

// Rounds magnitude * 2^scale to 40 bits, to nearest, halves away from zero.
// The magnitude is either exact or an exact value truncated below at least
// one bit beyond the 40 kept: rounding halves away from zero only needs the
// first dropped bit (set: the rest is at least a half, round up; clear: it is
// less than a half, round down), never the bits below it.
RealStatus Pack(bool negative, Uint128 magnitude, int scale, Real48& out) {
  out = Real48{};
  if (magnitude == 0) return RealStatus::kOk;
  int bits = BitLength(magnitude);
  std::uint64_t significand;
  if (bits > kSignificandBits) {
    int drop = bits - kSignificandBits;
    bool roundUp = ((magnitude >> (drop - 1)) & 1) != 0;
    significand = static_cast<std::uint64_t>(magnitude >> drop);
    scale += drop;
    if (roundUp && ++significand == (kHiddenBit << 1)) {
      significand >>= 1;
      ++scale;
    }
  } else {
    int lift = kSignificandBits - bits;
    significand = static_cast<std::uint64_t>(magnitude) << lift;
    scale -= lift;
  }
  int exponent = scale + kScaleBias;
  if (exponent < 1) return RealStatus::kOk;  // underflow: 0, no error
  if (exponent > kMaxExponent) return RealStatus::kOverflow;
  out.exponent = static_cast<std::uint8_t>(exponent);
  out.negative = negative;
  out.fraction = significand & (kHiddenBit - 1);
  return RealStatus::kOk;
}

RealStatus Multiply(Real48 a, Real48 b, Real48& out) {
  if (Real48IsZero(a) || Real48IsZero(b)) {
    out = Real48{};
    return RealStatus::kOk;
  }
  Uint128 product = Uint128{Significand(a)} * Significand(b);
  return Pack(a.negative != b.negative, product, Scale(a) + Scale(b), out);
}

RealStatus Divide(Real48 a, Real48 b, Real48& out) {
  out = Real48{};
  if (Real48IsZero(b)) return RealStatus::kDivisionByZero;
  if (Real48IsZero(a)) return RealStatus::kOk;
  // Both significands lie in [2^39, 2^40), so the quotient of the dividend
  // lifted by 41 bits has 41 or 42 bits: at least one beyond the 40 kept.
  constexpr int kLift = kSignificandBits + 1;
  Uint128 quotient = (Uint128{Significand(a)} << kLift) / Significand(b);
  return Pack(a.negative != b.negative, quotient,
              Scale(a) - Scale(b) - kLift, out);
}

RealStatus Add(Real48 a, Real48 b, Real48& out) {
  if (Real48IsZero(a)) {
    out = b;
    return RealStatus::kOk;
  }
  if (Real48IsZero(b)) {
    out = a;
    return RealStatus::kOk;
  }
  assert(a.negative == b.negative);
  if (a.exponent < b.exponent) std::swap(a, b);
  int gap = a.exponent - b.exponent;
  // Beyond 40 bits of gap the smaller term is less than half a unit of the
  // larger one's last place and cannot carry: the sum rounds to the larger.
  if (gap > kSignificandBits) {
    out = a;
    return RealStatus::kOk;
  }
  Uint128 sum = (Uint128{Significand(a)} << gap) + Significand(b);
  return Pack(a.negative, sum, Scale(b), out);
}

// A positive integer below 2^127, rounded.
Real48 FromInteger(Uint128 magnitude) {
  Real48 value;
  RealStatus status = Pack(false, magnitude, 0, value);
  assert(status == RealStatus::kOk);
  (void)status;
  return value;
}

// The stops of the public operations.
Real48 Checked(RealStatus status, Real48 value) {
  if (status == RealStatus::kOverflow) ErrorStop(kErrorRealOverflow);
  if (status == RealStatus::kDivisionByZero) ErrorStop(kErrorDivisionByZero);
  return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// v := v * 10 + digit, each step rounded.
RealStatus AccumulateDigit(Real48& v, char digit) {
  RealStatus status = Multiply(v, Real48FromInt32(10), v);
  if (status != RealStatus::kOk) return status;
  return Add(v, Real48FromInt32(digit - '0'), v);
}

int FloorDiv(int numerator, int denominator) {
  int quotient = numerator / denominator;
  if (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) {
    --quotient;
  }
  return quotient;
}

// floor(|v| * 10^power). REQUIRES: |v| * 10^power < 2^64.
std::uint64_t ScaledFloor(Real48 v, int power) {
  if (Real48IsZero(v)) return 0;
  Uint128 scaled = Significand(v);
  for (int i = 0; i < power; ++i) scaled *= 10;
  int scale = Scale(v);
  if (scale >= 0) return static_cast<std::uint64_t>(scaled << scale);
  if (-scale >= 128) return 0;
  return static_cast<std::uint64_t>(scaled >> -scale);
}

}  // namespace

Real48 Real48FromInt32(std::int32_t value) {
  std::int64_t wide = value;
  Real48 result;
  Pack(wide < 0, static_cast<Uint128>(wide < 0 ? -wide : wide), 0, result);
  return result;
}

bool Real48IsZero(Real48 value) { return value.exponent == 0; }

bool Real48Less(Real48 a, Real48 b) {
  if (a.negative != b.negative) return a.negative;
  // Zero has the exponent 0, below every other magnitude.
  bool magnitudeLess = a.exponent != b.exponent ? a.exponent < b.exponent
                                                : a.fraction < b.fraction;
  bool magnitudeEqual = a.exponent == b.exponent && a.fraction == b.fraction;
  return a.negative ? !magnitudeLess && !magnitudeEqual : magnitudeLess;
}

Real48 Real48Multiply(Real48 a, Real48 b) {
  Real48 result;
  return Checked(Multiply(a, b, result), result);
}

Real48 Real48Divide(Real48 a, Real48 b) {
  Real48 result;
  return Checked(Divide(a, b, result), result);
}

std::int32_t Real48Round(Real48 value) {
  if (Real48IsZero(value)) return 0;
  int scale = Scale(value);
  // From 2^32 on the value is out of range whatever its sign; below 2^-1
  // it rounds to 0.
  if (scale > 32 - kSignificandBits) ErrorStop(kErrorInvalidRealOperation);
  if (scale < -kSignificandBits) return 0;
  std::uint64_t significand = Significand(value);
  std::uint64_t magnitude;
  if (scale >= 0) {
    magnitude = significand << scale;
  } else {
    magnitude = (significand + (std::uint64_t{1} << (-scale - 1))) >> -scale;
  }
  std::uint64_t limit = value.negative ? std::uint64_t{1} << 31
                                       : (std::uint64_t{1} << 31) - 1;
  if (magnitude > limit) ErrorStop(kErrorInvalidRealOperation);
  std::int64_t wide = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value.negative ? -wide : wide);
}

Real48 PowerOfTen(int n) {
  assert(n >= 0 && n <= 38);
  Uint128 base = 1;
  for (int i = 0; i < n / 4 * 4; ++i) base *= 10;
  Real48 power = FromInteger(base);
  for (int i = 0; i < n % 4; ++i) {
    RealStatus status = Multiply(power, Real48FromInt32(10), power);
    assert(status == RealStatus::kOk);
    (void)status;
  }
  return power;
}

bool ParseReal48(std::string_view token, Real48& value) {
  value = Real48{};
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  Real48 v;
  bool anyIntegerDigit = false;
  for (; i < token.size() && IsDigit(token[i]); ++i) {
    if (AccumulateDigit(v, token[i]) != RealStatus::kOk) return false;
    anyIntegerDigit = true;
  }
  int fractionDigits = 0;
  bool point = i < token.size() && token[i] == '.';
  if (point) {
    for (++i; i < token.size() && IsDigit(token[i]); ++i) {
      if (AccumulateDigit(v, token[i]) != RealStatus::kOk) return false;
      ++fractionDigits;
    }
  }
  if (!anyIntegerDigit && !point) return false;
  std::int32_t exponent = 0;
  if (i < token.size() && (token[i] == 'E' || token[i] == 'e')) {
    if (!ParseInt32(token.substr(i + 1), exponent)) return false;
    if (exponent < -63 || exponent > 63) return false;
    i = token.size();
  }
  if (i != token.size()) return false;

  int k = exponent - fractionDigits;
  if (k < -36) {
    if (Divide(v, PowerOfTen(36), v) != RealStatus::kOk) return false;
    k += 36;
  }
  if (k > 38 || k < -38) return false;
  RealStatus status = k >= 0 ? Multiply(v, PowerOfTen(k), v)
                             : Divide(v, PowerOfTen(-k), v);
  if (status != RealStatus::kOk) return false;
  if (!Real48IsZero(v)) v.negative = negative;
  value = v;
  return true;
}

std::string FormatReal48(Real48 value) {
  int decimalExponent = FloorDiv((value.exponent - 128) * 77 + 5, 256);
  if (decimalExponent < -38) decimalExponent = -38;
  Real48 x = value;
  x.negative = false;
  // The exponent stays within +-38, so neither step can fail.
  if (decimalExponent > 0) {
    Divide(x, PowerOfTen(decimalExponent), x);
  } else if (decimalExponent < 0) {
    Multiply(x, PowerOfTen(-decimalExponent), x);
  }
  if (ScaledFloor(x, 0) < 1) {
    Multiply(x, Real48FromInt32(10), x);
    --decimalExponent;
  }
  // Now 1 <= x < 10 (x is 0 only for the value 0). Its first 12 digits, cut
  // off, are rounded to 11 on the 12th; a carry through the first digit
  // gives 1.0000000000 and a larger exponent.
  std::uint64_t digits = ScaledFloor(x, 11);
  std::uint64_t kept = digits / 10;
  if (digits % 10 >= 5 && ++kept == 100'000'000'000) {
    kept = 10'000'000'000;
    ++decimalExponent;
  }
  std::string text(17, ' ');
  text[0] = value.negative ? '-' : ' ';
  for (int place = 12; place >= 1; --place) {
    if (place == 2) continue;
    text[place] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }
  text[2] = '.';
  text[13] = 'E';
  text[14] = decimalExponent < 0 ? '-' : '+';
  int magnitude = decimalExponent < 0 ? -decimalExponent : decimalExponent;
  text[15] = static_cast<char>('0' + magnitude / 10);
  text[16] = static_cast<char>('0' + magnitude % 10);
  return text;
}
