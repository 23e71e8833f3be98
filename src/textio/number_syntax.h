#ifndef VORNA_TEXTIO_NUMBER_SYNTAX_H_
#define VORNA_TEXTIO_NUMBER_SYNTAX_H_

#include <cstdint>
#include <string_view>

// Parses a whole token: optional sign, then decimal digits in the signed
// 32-bit range, or '$' and up to 32 bits of hexadecimal digits taken as a
// two's-complement pattern (negated after a '-').
bool ParseInt32(std::string_view token, std::int32_t& value);

// Whether a token has the form ParseInt32 takes (a sign, then decimal
// digits, or '$' and hexadecimal digits), whatever its value: a token of
// that form that ParseInt32 refuses is a number out of range, not a typo.
bool HasInt32Form(std::string_view token);

#endif  // VORNA_TEXTIO_NUMBER_SYNTAX_H_
