/*
 * Tests a 48-bit floating-point type, with an 8-bit exponent, a sign and a 39-bit fraction, in
 * conversion, arithmetic, ordering, parsing and printing. Some tests compare with fixed tables;
 * others work out the expected result with RoundExact and RoundToIntegerExact, which use 128-bit
 * integers. A nonzero value is (2^39 + fraction) * 2^(exponent - 168), and exponent 0 is zero;
 * SignificandOf and ScaleOf split a value that way. The random tests use fixed seeds, so a failing
 * token comes up again on the next run.
 */
#include "timing/real48.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "textio/program_stop.h"

namespace {

__extension__ typedef unsigned __int128 U128;

// The leading one bit of the 40-bit significand. It is implied and not stored, so fraction runs
// from 0 to kHidden - 1.
constexpr std::uint64_t kHidden = std::uint64_t{1} << 39;

int BitLength(U128 x) {
  int bits = 0;
  for (; x != 0; x >>= 1) ++bits;
  return bits;
}

U128 PowerOf10(int n) {
  U128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Reference rounding, independent of the code under test: the Real48
// nearest to num / den * 2^power (halves away from zero), found by long
// division and a comparison of twice the remainder with the divisor.
// REQUIRES: num < 2^100, 0 < den < 2^64.
Real48 RoundExact(bool negative, U128 num, U128 den, int power = 0) {
  if (num == 0) return Real48{};
  // value = (a / b) * 2^(power - shift), with a / b in [2^39, 2^40).
  int shift = 40 - (BitLength(num) - BitLength(den));
  // The shift guessed from the bit lengths is off by at most one, which the loop corrects. For 1 /
  // 3 it is 40 - (1 - 2) = 41: 2^41 / 3 gives q = 733007751850, already in range, with remainder
  // 2, so q goes up to 733007751851 and the exponent is 168 - 41 = 127.
  U128 a, b, q;
  for (;;) {
    a = shift >= 0 ? num << shift : num;
    b = shift >= 0 ? den : den << -shift;
    q = a / b;
    if (q >= (U128{1} << 40)) {
      --shift;
    } else if (q < kHidden) {
      ++shift;
    } else {
      break;
    }
  }
  U128 remainder = a - q * b;
  if (2 * remainder >= b) ++q;
  // Rounding up 2^40 - 1 gives 2^40, one bit too wide. Halving it loses nothing, and the smaller
  // shift keeps the value the same.
  if (q == (U128{1} << 40)) {
    q >>= 1;
    --shift;
  }
  int exponent = power - shift + 168;
  // Exponent 0 is kept for zero, so a result too small for exponent 1 underflows to zero.
  if (exponent < 1) return Real48{};
  EXPECT_LE(exponent, 255) << "reference overflow";
  return Real48{static_cast<std::uint8_t>(exponent), negative,
                static_cast<std::uint64_t>(q) - kHidden};
}

// This and ScaleOf hold for nonzero values only: a zero would come out with the hidden bit set.
U128 SignificandOf(Real48 v) { return kHidden | v.fraction; }
int ScaleOf(Real48 v) { return v.exponent - 168; }

// Nearest integer of an exact Real48, halves away from zero.
std::int64_t RoundToIntegerExact(Real48 v) {
  if (v.exponent == 0) return 0;
  U128 m = SignificandOf(v);
  int scale = ScaleOf(v);
  std::int64_t magnitude;
  if (scale >= 0) {
    magnitude = static_cast<std::int64_t>(m << scale);
  } else if (-scale > 100) {
    // The significand, below 2^40, is far under half a unit here. This case also keeps the shift
    // in the next branch inside 128 bits, as the scale can go down to -167.
    magnitude = 0;
  } else {
    // For 2.5 the significand is 5 * 2^37 and the scale -38: whole is 2 and the rest, 2^37, is
    // exactly half a unit, so the result is 3. The sign is put back afterwards, which makes -2.5
    // give -3.
    U128 unit = U128{1} << -scale;
    U128 whole = m / unit;
    if (2 * (m - whole * unit) >= unit) ++whole;
    magnitude = static_cast<std::int64_t>(whole);
  }
  return v.negative ? -magnitude : magnitude;
}

Real48 Parsed(std::string_view token) {
  Real48 value;
  EXPECT_TRUE(ParseReal48(token, value)) << token;
  return value;
}

// Runs the action and returns the exit code of its stop; -1 means that it ended without one.
int StopCode(auto&& action) {
  try {
    action();
  } catch (const ProgramStop& stop) {
    return stop.exitCode;
  }
  return -1;
}

TEST(Real48Test, LayoutOfKnownValues) {
  // 1000 is the six bytes 8A 00 00 00 00 7A.
  EXPECT_EQ(Real48FromInt32(1000), (Real48{0x8A, false, 0x7Aull << 32}));
  EXPECT_EQ(Real48FromInt32(1), (Real48{129, false, 0}));
  EXPECT_EQ(Real48FromInt32(-2147483647 - 1), (Real48{160, true, 0}));
  // The first of the 31 one bits is the hidden one; the other 30 are moved up by 39 - 30 = 9
  // places to the top of the fraction.
  EXPECT_EQ(Real48FromInt32(2147483647),
            (Real48{159, false, ((std::uint64_t{1} << 30) - 1) << 9}));
  EXPECT_EQ(Real48FromInt32(0), Real48{});
  EXPECT_TRUE(Real48IsZero(Real48FromInt32(0)));
}

TEST(Real48Test, ProductsRoundHalvesAwayFromZero) {
  // (2^39 + 1) * m: the dropped bits of the exact product decide.
  const Real48 a{168, false, 1};  // the integer 2^39 + 1
  // For 3 the product 3 * 2^39 + 3 needs 41 bits, so it is halved to 3 * 2^38 + 1.5 and rounded to
  // 3 * 2^38 + 2. Taking off the hidden 2^39 leaves the fraction 2^38 + 2, and the exponent is one
  // higher than that of a.
  struct Case {
    int multiplier;
    std::uint8_t exponent;
    std::uint64_t fraction;
  } cases[] = {
      {3, 169, (std::uint64_t{1} << 38) + 2},  // exactly half: up
      {5, 170, (std::uint64_t{1} << 37) + 1},  // a quarter: down
      {7, 170, (std::uint64_t{3} << 37) + 2},  // three quarters: up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real48Multiply(a, Real48FromInt32(c.multiplier)),
              (Real48{c.exponent, false, c.fraction}))
        << c.multiplier;
    EXPECT_EQ(Real48Multiply(a, Real48FromInt32(-c.multiplier)),
              (Real48{c.exponent, true, c.fraction}))
        << -c.multiplier;
  }
  // 13367 * 164511353 = 2^41 - 1: rounding up carries out of the
  // significand, giving 2^41.
  EXPECT_EQ(Real48Multiply(Real48FromInt32(13367), Real48FromInt32(164511353)),
            (Real48{170, false, 0}));
}

TEST(Real48Test, RoundingToInteger) {
  struct Case {
    int numerator, denominator;
    std::int32_t expected;
  } cases[] = {
      {5, 2, 3},   {-5, 2, -3}, {1, 2, 1},   {-1, 2, -1}, {3, 2, 2},
      {1, 3, 0},   {-1, 3, 0},  {7, 3, 2},   {125, 2, 63}, {0, 7, 0},
  };
  for (const Case& c : cases) {
    Real48 v = Real48Divide(Real48FromInt32(c.numerator),
                            Real48FromInt32(c.denominator));
    EXPECT_EQ(Real48Round(v), c.expected) << c.numerator << "/" << c.denominator;
  }
  EXPECT_EQ(Real48Round(Parsed("2147483647.49")), 2147483647);
  EXPECT_EQ(Real48Round(Parsed("-2147483648.49")), -2147483647 - 1);
  EXPECT_EQ(Real48Round(Parsed("1E-30")), 0);
  // The limits apply after rounding: 2147483647.49 above becomes 2147483647, but 2147483647.5
  // would become 2147483648 and stops with 207.
  for (const char* outside :
       {"2147483647.5", "-2147483648.5", "4294967296", "-1E10", "1E38"}) {
    EXPECT_EQ(StopCode([&] { Real48Round(Parsed(outside)); }), 207) << outside;
  }
}

TEST(Real48Test, ArithmeticStops) {
  Real48 big = Parsed("1E38");
  EXPECT_EQ(StopCode([&] { Real48Multiply(big, Real48FromInt32(10)); }), 205);
  EXPECT_EQ(StopCode([&] { Real48Divide(big, Parsed("0.01")); }), 205);
  EXPECT_EQ(StopCode([] {
              Real48Divide(Real48FromInt32(1000), Real48FromInt32(0));
            }),
            200);
  // A zero divisor stops even when the dividend is zero as well.
  EXPECT_EQ(StopCode([] { Real48Divide(Real48{}, Real48{}); }), 200);
  EXPECT_EQ(Real48Divide(Real48{}, Real48FromInt32(-3)), Real48{});
  // Underflow is 0 without a stop.
  Real48 tiny = Parsed("1E-38");
  EXPECT_EQ(Real48Multiply(tiny, tiny), Real48{});
  EXPECT_EQ(Real48Divide(tiny, big), Real48{});
}

TEST(Real48Test, DigitsAccumulateWithOneRounding) {
  // A number's digits are added one at a time: 2^40 + 1 and 2^40 + 3 are
  // halfway cases, rounded away from zero; an exact sum is kept.
  Real48 twoTo40 = RoundExact(false, U128{1} << 40, 1);
  EXPECT_EQ(Parsed("1099511627776"), twoTo40);
  // From 2^40 on, neighbouring values are 2 apart, so 2^40 + 1 lies midway between 2^40 and 2^40 +
  // 2 and takes the upper one.
  EXPECT_EQ(Parsed("1099511627777"), RoundExact(false, (U128{1} << 40) + 2, 1));
  EXPECT_EQ(Parsed("1099511627779"), RoundExact(false, (U128{1} << 40) + 4, 1));
  EXPECT_EQ(Parsed("25"), Real48FromInt32(25));
  EXPECT_EQ(Parsed("-25"), Real48FromInt32(-25));
}

TEST(Real48Test, Order) {
  const struct {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"0.99", "1", true},      {"1", "1", false},        {"1", "0.99", false},
      {"300", "300.0001", true}, {"300.0001", "300", false},
      {"-1", "0", true},        {"0", "-1", false},       {"-2", "-1", true},
      {"-1", "-2", false},      {"-1", "-1", false},      {"0", "1e-30", true},
      {"1e-30", "0", false},    {"0", "0", false},        {"2", "3", true},
  };
  for (const auto& c : cases) {
    Real48 a;
    Real48 b;
    ASSERT_TRUE(ParseReal48(c.a, a) && ParseReal48(c.b, b));
    EXPECT_EQ(Real48Less(a, b), c.less) << c.a << " < " << c.b;
  }
}

TEST(Real48Test, PowersOfTen) {
  Real48 ten = Real48FromInt32(10);
  for (int n = 0; n <= 38; ++n) {
    // The expected value starts from a power rounded once at a multiple of 4 and takes up to three
    // products by ten, each rounded. For n = 38 that is 10^36 * 10 * 10, which may differ in the
    // last bit from 10^38 rounded once.
    Real48 expected = RoundExact(false, PowerOf10(n / 4 * 4), 1);
    for (int i = 0; i < n % 4; ++i) {
      expected = RoundExact(false, SignificandOf(expected) * SignificandOf(ten),
                            1, ScaleOf(expected) + ScaleOf(ten));
    }
    EXPECT_EQ(PowerOfTen(n), expected) << n;
    // Powers up to 10^17 are exact, as 5^17 = 762939453125 is below 2^40, so both ways must agree.
    if (n <= 17) {
      EXPECT_EQ(PowerOfTen(n), RoundExact(false, PowerOf10(n), 1));
    }
  }
}

TEST(Real48Test, MillisecondsOfKnownRates) {
  struct Case {
    const char* rate;
    std::int32_t frame;
    std::int32_t ms;
  } cases[] = {
      {"25", 10, 400},    {"25", 100, 4000}, {"29.97", 1, 33},
      {"29.97", 30, 1001}, {"29.97", 1000, 33367}, {"16", 1, 63},
      {"48", 195, 4063},  {"48", 200, 4167}, {"-25", 10, -400},
  };
  // At 16 fps one frame is 62.5 ms and gives 63. At 48 fps frame 195 is at 195 * 1000 / 48 =
  // 4062.5 ms and gives 4063.
  for (const Case& c : cases) {
    Real48 msPerFrame = Real48Divide(Real48FromInt32(1000), Parsed(c.rate));
    EXPECT_EQ(Real48Round(Real48Multiply(Real48FromInt32(c.frame), msPerFrame)),
              c.ms)
        << c.rate << " fps, frame " << c.frame;
  }
}

TEST(Real48Test, TokenSyntax) {
  struct Case {
    const char* token;
    std::int32_t numerator, denominator;  // the value read
  } valid[] = {
      {"25", 25, 1},      {"+25", 25, 1},     {"-25", -25, 1},
      {"00025", 25, 1},   {"29.97", 2997, 100}, {".5", 1, 2},
      {"5.", 5, 1},       {".", 0, 1},        {"+.", 0, 1},
      {"-0", 0, 1},       {"-0.0", 0, 1},     {"1e2", 100, 1},
      {"1E+2", 100, 1},   {"2.5E1", 25, 1},   {"1E$2", 100, 1},
      {"1E-$2", 1, 100},  {"1e-2", 1, 100},   {".E5", 0, 1},
      {"1E-63", 0, 1},    {"1E-39", 0, 1},    {"25E0", 25, 1},
  };
  for (const Case& c : valid) {
    Real48 expected = Real48Divide(Real48FromInt32(c.numerator),
                                   Real48FromInt32(c.denominator));
    EXPECT_EQ(Parsed(c.token), expected) << c.token;
  }
  EXPECT_FALSE(Parsed("-0").negative);

  // An exponent beyond 63 is refused even where the value would be zero: 1E-63 reads as 0, 1E-64
  // does not read. $40 is hexadecimal for 64, so 1E$40 fails as 1E64 does.
  const char* invalid[] = {
      "",      "+",      "-",       "29,97",  "25fps", "E5",    "e5",
      "1E",    "1E+",    "1E64",    "1E-64",  "1E$40", "1.2.3", "1e2.5",
      "$10",   "0x10",   "1E1E1",   "++1",    "1e 2",  "1E39",  "2E38",
      "1.000000000000E-63",  // scale -75: still below -38 after one step
      "1000000000000000000000000000000000000000",  // 10^39 overflows
  };
  for (const char* token : invalid) {
    Real48 value = Real48FromInt32(1);
    EXPECT_FALSE(ParseReal48(token, value)) << token;
  }
  EXPECT_EQ(Parsed("1E38"), PowerOfTen(38));
}

TEST(Real48Test, Echo) {
  struct Case {
    const char* token;
    // One sign column, blank for positive values, then eleven digits and a two-digit exponent, 17
    // characters in all. 9.99999999999 has twelve digits, so rounding carries over to 10 and the
    // exponent goes up by one.
    const char* echo;
  } cases[] = {
      {"25", " 2.5000000000E+01"},     {"29.97", " 2.9970000000E+01"},
      {"-25", "-2.5000000000E+01"},    {"23.976", " 2.3976000000E+01"},
      {"1", " 1.0000000000E+00"},      {"0.5", " 5.0000000000E-01"},
      {"1000", " 1.0000000000E+03"},   {"9.99999999999", " 1.0000000000E+01"},
      {"59.94", " 5.9940000000E+01"},  {"1E38", " 1.0000000000E+38"},
      {"1E-38", " 1.0000000000E-38"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReal48(Parsed(c.token)), c.echo) << c.token;
  }
  Real48 third = Real48Divide(Real48FromInt32(1), Real48FromInt32(3));
  EXPECT_EQ(FormatReal48(third), " 3.3333333333E-01");
  EXPECT_EQ(FormatReal48(Real48Divide(Real48FromInt32(2), Real48FromInt32(3))),
            " 6.6666666667E-01");
  // The ends of the range.
  EXPECT_EQ(FormatReal48(Real48{1, false, 0}), " 2.9387358771E-39");
  EXPECT_EQ(FormatReal48(Real48{255, true, kHidden - 1}), "-1.7014118346E+38");
}

// Every binade, at its lower end, middle and upper end: the echo read back
// lies within one unit of its 11th digit of the value.
TEST(Real48Test, EchoReadsBackCloseToTheValue) {
  for (int e = 1; e <= 255; ++e) {
    for (std::uint64_t fraction : {std::uint64_t{0}, kHidden / 2, kHidden - 1}) {
      Real48 v{static_cast<std::uint8_t>(e), false, fraction};
      std::string echo = FormatReal48(v);
      ASSERT_EQ(echo.size(), 17u);
      ASSERT_NE(echo[1], '0') << echo;
      Real48 back;
      if (!ParseReal48(echo.substr(1), back)) {
        ADD_FAILURE() << echo;  // only past the top of the range
        continue;
      }
      // |back - v| <= v * 10^-10, compared on exact integers.
      U128 mv = SignificandOf(v), mb = SignificandOf(back);
      int sv = ScaleOf(v), sb = ScaleOf(back);
      int common = std::min(sv, sb);
      // Two close values have scales that are equal or one apart. The limit of 20 also keeps the
      // product below inside 128 bits: 40 + 20 bits for the difference and 34 for 10^10 make 94.
      if (sv - common > 20 || sb - common > 20) {
        ADD_FAILURE() << echo;
        continue;
      }
      U128 xv = mv << (sv - common), xb = mb << (sb - common);
      U128 difference = xv > xb ? xv - xb : xb - xv;
      EXPECT_LE(difference * PowerOf10(10), xv) << "e=" << e << " " << echo;
    }
  }
}

// Tokens of at most 12 digits with scales within +-17 read as their exact
// decimal value rounded once.
TEST(Real48Test, ReadingIsRoundedOnce) {
  std::mt19937_64 random(20240611);
  // Twelve digits stay below 2^40 and powers of ten up to 10^17 are exact, so both operands are
  // exact and only the final multiplication or division has to round.
  for (int round = 0; round < 20000; ++round) {
    int digitCount = 1 + static_cast<int>(random() % 12);
    std::string digits;
    std::uint64_t n = 0;
    for (int i = 0; i < digitCount; ++i) {
      int d = static_cast<int>(random() % 10);
      digits.push_back(static_cast<char>('0' + d));
      n = n * 10 + static_cast<std::uint64_t>(d);
    }
    int fractionDigits = static_cast<int>(random() % (digitCount + 1));
    int scale = static_cast<int>(random() % 35) - 17;
    // Moving the point left by fractionDigits is made up for in the exponent. With digits 12345,
    // two of them after the point and scale 3, the token is 123.45E5, which is 12345 * 10^3.
    int exponent = scale + fractionDigits;
    std::string token;
    bool negative = random() % 4 == 0;
    if (negative) token += '-';
    else if (random() % 8 == 0) token += '+';
    if (random() % 4 == 0) token += "000";  // leading zeros are not counted
    token += digits.substr(0, digitCount - fractionDigits);
    if (fractionDigits > 0 || random() % 2 == 0) {
      token += '.';
      token += digits.substr(digitCount - fractionDigits);
    }
    if (exponent != 0 || random() % 2 == 0) {
      token += random() % 2 == 0 ? 'E' : 'e';
      if (random() % 3 == 0) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s$%X", exponent < 0 ? "-" : "",
                      exponent < 0 ? -exponent : exponent);
        token += hex;
      } else {
        token += std::to_string(exponent);
      }
    }
    // Stays inside the limits of RoundExact: the numerator is below 10^12 * 10^17 = 10^29, under
    // 2^100, and the divisor is at most 10^17, under 2^64.
    Real48 expected =
        scale >= 0 ? RoundExact(negative, n * PowerOf10(scale), 1)
                   : RoundExact(negative, n, PowerOf10(-scale));
    if (n == 0) expected = Real48{};
    Real48 value;
    ASSERT_TRUE(ParseReal48(token, value)) << token;
    ASSERT_EQ(value, expected) << token;
  }
}

// Rates written with at most 11 significant digits echo exactly those
// digits, over the whole range of the format.
TEST(Real48Test, EchoShowsTheDigitsWritten) {
  std::mt19937_64 random(1975);
  for (int round = 0; round < 20000; ++round) {
    int digitCount = 1 + static_cast<int>(random() % 11);
    std::string digits(1, static_cast<char>('1' + random() % 9));
    for (int i = 1; i < digitCount; ++i) {
      digits.push_back(static_cast<char>('0' + random() % 10));
    }
    // Runs from -37 to 37: with one digit before the point the value stays below 10^38 and above
    // the smallest nonzero value, about 2.9E-39.
    int decimalExponent = static_cast<int>(random() % 75) - 37;
    bool negative = random() % 5 == 0;
    // d.ddd written with its point moved: "12.345E-3" and the like.
    int pointAfter = 1 + static_cast<int>(random() % digitCount);
    // For digits 12345, the point after two of them and a decimal exponent of -2, this gives
    // 12.345E-3, and the expected echo is 1.2345000000E-02 after the sign column.
    std::string token = (negative ? "-" : "") + digits.substr(0, pointAfter) +
                        "." + digits.substr(pointAfter) + "E" +
                        std::to_string(decimalExponent - (pointAfter - 1));
    Real48 value;
    ASSERT_TRUE(ParseReal48(token, value)) << token;
    std::string mantissa = digits + std::string(11 - digitCount, '0');
    char exponentText[8];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d",
                  decimalExponent < 0 ? '-' : '+',
                  decimalExponent < 0 ? -decimalExponent : decimalExponent);
    std::string expected = std::string(negative ? "-" : " ") + mantissa[0] +
                           "." + mantissa.substr(1) + exponentText;
    ASSERT_EQ(FormatReal48(value), expected) << token;
  }
}

// A frame's time in milliseconds, for random frames and rates: 1000 / rate
// rounded once, the product with the frame rounded once, then the nearest
// integer.
TEST(Real48Test, FrameMillisecondsRoundOnceAtEachStep) {
  std::mt19937_64 random(48);
  for (int round = 0; round < 20000; ++round) {
    // A rate of up to 7 significant digits between 0.1 and 999.
    std::uint64_t rateDigits = 1 + random() % 9'999'999;
    int rateDecimals = static_cast<int>(random() % 5);
    U128 rateNumerator = rateDigits, rateDenominator = PowerOf10(rateDecimals);
    if (rateNumerator * 10 < rateDenominator ||
        rateNumerator >= 1000 * rateDenominator) {
      continue;
    }
    std::string token = std::to_string(rateDigits) + "E-" +
                        std::to_string(rateDecimals);
    Real48 rate = Parsed(token);
    // With at most 1000 / 0.1 = 10000 ms per frame, 200000 frames give 2000000000 ms, which still
    // fits in 32 bits, so no round runs into the 207 stop.
    std::int32_t frame = static_cast<std::int32_t>(random() % 400'001) -
                         200'000;

    // msPerFrame = 1000 / rate, with rate = M * 2^scale.
    int rateScale = ScaleOf(rate);
    // Divides by the rate as it was read, already rounded to 40 bits, because Real48Divide gets
    // that one too. For 25, M is 25 * 2^35 and the scale -35, so the quotient is 1000 * 2^35 / (25
    // * 2^35) = 40.
    Real48 msPerFrame =
        rateScale <= 0
            ? RoundExact(false, U128{1000} << -rateScale, SignificandOf(rate))
            : RoundExact(false, 1000, SignificandOf(rate), -rateScale);
    std::uint64_t frameMagnitude =
        static_cast<std::uint64_t>(frame < 0 ? -std::int64_t{frame} : frame);
    Real48 product = RoundExact(frame < 0, frameMagnitude * SignificandOf(msPerFrame),
                                1, ScaleOf(msPerFrame));
    std::int64_t expected = RoundToIntegerExact(product);

    Real48 actualMs = Real48Divide(Real48FromInt32(1000), rate);
    // Checked by itself, so that a wrong quotient is told apart from a wrong product or final
    // rounding.
    ASSERT_EQ(actualMs, msPerFrame) << token;
    ASSERT_EQ(Real48Round(Real48Multiply(Real48FromInt32(frame), actualMs)),
              expected)
        << token << " fps, frame " << frame;
  }
}

}  // namespace
