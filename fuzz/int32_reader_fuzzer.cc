// ParseInt32 on the input as one token, ReadInt32 on the input as a file,
// and the decimal and hexadecimal forms of a value made from the input read
// back to that value.
//
// The reference below is the number form itself: an optional sign, then
// decimal digits in the signed 32-bit range, or '$' and hexadecimal digits
// whose value fits 32 bits (leading zeros allowed), taken as a two's-
// complement pattern and negated after a '-'.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textio/block_reader.h"
#include "textio/io_state.h"
#include "textio/number_syntax.h"
#include "textio/number_tokens.h"
#include "textio/text_file.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ReferenceInt32(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  if (token[0] == '$') {
    token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : token) {
      int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    std::uint32_t pattern = static_cast<std::uint32_t>(value);
    if (negative) pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
  }
  std::int64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void CheckParse(std::string_view token) {
  std::int32_t value = 12345;
  bool valid = ParseInt32(token, value);
  std::optional<std::int32_t> expected = ReferenceInt32(token);
  if (valid != expected.has_value()) {
    FuzzFailure(valid ? "ParseInt32 accepts an invalid token"
                      : "ParseInt32 rejects a valid token",
                token);
  }
  if (valid && value != *expected) {
    FuzzFailure("ParseInt32 value " + std::to_string(value) + ", expected " +
                    std::to_string(*expected),
                token);
  }
}

void CheckRoundTrip(std::int32_t value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%X", static_cast<std::uint32_t>(value));
  char negatedHex[16];
  std::snprintf(negatedHex, sizeof negatedHex, "-$%x",
                0u - static_cast<std::uint32_t>(value));
  for (const std::string& form : {std::to_string(value), std::string(hex),
                                  std::string(negatedHex), "+" + std::to_string(value)}) {
    if (form.rfind("+-", 0) == 0) continue;
    std::int32_t read = 0;
    if (!ParseInt32(form, read) || read != value) {
      FuzzFailure("ParseInt32 does not read back " + std::to_string(value), form);
    }
  }
}

// ReadInt32 over the whole file against the token rule: bytes of 0x20 or
// less (not 0x1A) separate tokens, 0x1A and the end of the data end them,
// a token is at most 32 bytes and a longer run goes on as the next token.
void CheckFileReads(std::string_view bytes) {
  TextFile file;
  OpenScratchForReading("numbers", bytes, file);

  // A UTF-8 mark at the start is no part of the data.
  std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (std::size_t reads = 0; reads <= bytes.size() + 1; ++reads) {
    while (at < bytes.size() && IsTokenSeparator(static_cast<unsigned char>(bytes[at]))) ++at;
    bool referenceEnd = at == bytes.size() || bytes[at] == '\x1A';
    std::string_view token;
    if (!referenceEnd) {
      std::size_t begin = at;
      while (at < bytes.size() && at - begin < 32 &&
             static_cast<unsigned char>(bytes[at]) > 0x20) {
        ++at;
      }
      token = bytes.substr(begin, at - begin);
    }

    bool end = SeekEndOfData(file);
    if (TakeIoError() != 0) FuzzFailure("SeekEndOfData raised an error", bytes);
    if (end != referenceEnd) {
      FuzzFailure(end ? "SeekEndOfData ends before a token" : "SeekEndOfData misses the end",
                  bytes.substr(0, at));
    }
    if (end) {
      if (ReadInt32(file) != 0 || TakeIoError() != 0) {
        FuzzFailure("ReadInt32 at the end is not 0 without an error", bytes);
      }
      return;
    }
    std::int32_t value = ReadInt32(file);
    unsigned error = TakeIoError();
    std::optional<std::int32_t> expected = ReferenceInt32(token);
    if (!expected) {
      if (error != kErrorInvalidNumber || value != 0) {
        FuzzFailure("ReadInt32 on an invalid token: no error 106 and 0", token);
      }
      return;
    }
    if (error != 0 || value != *expected) {
      FuzzFailure("ReadInt32 gives " + std::to_string(value) + " (error " +
                      std::to_string(error) + "), expected " + std::to_string(*expected),
                  token);
    }
  }
  FuzzFailure("ReadInt32 never reaches the end of the data", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckParse(bytes);
  if (size >= 4) {
    CheckRoundTrip(static_cast<std::int32_t>(
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24));
  }
  CheckFileReads(bytes);
  return 0;
}
