/*
 * Turns one token into a signed 32-bit value in a single pass and, separately, tells whether a
 * token has the shape of a number whatever its size. The two functions share no state but walk the
 * same grammar, so a change to the signs, the '$' or the digits taken by one has to be made in the
 * other too.
 */
#include "textio/number_syntax.h"

#include <cstdint>

bool ParseInt32(std::string_view token, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  std::uint64_t magnitude = 0;
  if (i < token.size() && token[i] == '$') {
    ++i;
    if (i == token.size()) return false;
    for (; i < token.size(); ++i) {
      char c = token[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      // Tested after each digit, so the magnitude is within 32 bits before the next multiplication
      // and cannot overflow 64.
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    // A hexadecimal value is a 32-bit two's-complement pattern.
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    // The negation wraps modulo 2^32: "-$1" gives the pattern FFFFFFFF, which is -1, just as
    // "$FFFFFFFF" does.
    if (negative) pattern = 0u - pattern;
    value = static_cast<std::int32_t>(pattern);
    return true;
  }
  if (i == token.size()) return false;
  if (token.size() - i <= 9) {
    // Nine digits and fewer cannot pass the limit: the common case of the
    // frame list, with no limit test in its loop.
    std::uint32_t small = 0;
    for (; i < token.size(); ++i) {
      // The unsigned subtraction wraps for a byte below '0', so one comparison refuses both sides.
      unsigned digit = static_cast<unsigned char>(token[i]) - unsigned{'0'};
      if (digit > 9) return false;
      small = small * 10 + digit;
    }
    magnitude = small;
  }
  // The negative side reaches one further: "-2147483648" passes, "2147483648" does not. A short
  // token arrives with i at its end and skips the loop.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  for (; i < token.size(); ++i) {
    char c = token[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit) return false;
  }
  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  value = static_cast<std::int32_t>(pattern);
  return true;
}

bool HasInt32Form(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  const bool hex = i < token.size() && token[i] == '$';
  if (hex) ++i;
  if (i == token.size()) return false;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    const bool digit = c >= '0' && c <= '9';
    const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hexDigit)) return false;
  }
  return true;
}
