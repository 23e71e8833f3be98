#ifndef VORNA_TEXTIO_NUMBER_SYNTAX_H_
#define VORNA_TEXTIO_NUMBER_SYNTAX_H_

#include <cstdint>
#include <string_view>

// Parses a whole token: optional sign, then decimal digits in the signed
// 32-bit range, or '$' and up to 32 bits of hexadecimal digits taken as a
// two's-complement pattern (negated after a '-').
bool ParseInt32(std::string_view token, std::int32_t& value);

#endif  // VORNA_TEXTIO_NUMBER_SYNTAX_H_
