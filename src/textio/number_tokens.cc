#include "textio/number_tokens.h"

#include <string_view>

#include "textio/block_reader.h"
#include "textio/io_state.h"
#include "textio/number_syntax.h"
#include "textio/text_file_internal.h"

using namespace text_file_internal;

bool ReadNumberToken(TextFile& file, std::size_t maxBytes,
                     BoundedString<kRateTokenBytes>& token) {
  token.Clear();
  if (!CanRead(file)) return false;
  SkipBlanks(file);
  int b = Peek(file);
  if (b == kNoByte || b == kEndOfFileMark) return false;
  while (token.size() < maxBytes && b > 0x20) {
    token.PushBack(static_cast<char>(b));
    ++StateOf(file).position;
    b = Peek(file);
  }
  return true;
}

std::int32_t ReadInt32(TextFile& file) {
  FileState& state = StateOf(file);
  std::int32_t value = 0;
  if (!CanRead(file)) return 0;
  SkipBlanks(file);
  // The common case, parsed where it lies: a token that ends inside the
  // buffer, in front of a byte of 0x20 or less, and is shorter than the
  // limit. Any other token (cut at the limit, across the block's end, none
  // at all) is collected by ReadNumberToken.
  const char* begin = state.buffer + state.position;
  std::size_t limit = state.fill - state.position;
  if (limit > kNumberTokenBytes) limit = kNumberTokenBytes;
  std::size_t run = 0;
  while (run < limit && static_cast<unsigned char>(begin[run]) > 0x20) ++run;
  std::string_view token(begin, run);
  BoundedString<kRateTokenBytes> collected;
  if (run == 0 || run == limit) {
    if (!ReadNumberToken(file, kNumberTokenBytes, collected)) return 0;
    token = collected.view();
  } else {
    state.position += run;
  }
  if (!ParseInt32(token, value)) {
    StoreTokenError(file, kErrorInvalidNumber, token);
    return 0;
  }
  return value;
}

