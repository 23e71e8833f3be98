#include "textio/nul_bytes.h"

NulBytes ClassifyNulBytes(std::string_view bytes) {
  if (bytes.find('\0') == std::string_view::npos) return NulBytes::kNone;
  std::size_t even = 0;  // NULs at the first byte of a pair (UTF-16BE's side)
  std::size_t odd = 0;   // at the second (UTF-16LE's side)
  const std::size_t pairs = bytes.size() / 2;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    even += bytes[i] == '\0';
    odd += bytes[i + 1] == '\0';
  }
  // A character whose other byte is 0 (U+0100, U+4E00) puts a NUL on the
  // other side now and then.
  const std::size_t side = even > odd ? even : odd;
  const std::size_t other = even > odd ? odd : even;
  if (pairs > 0 && 4 * side >= pairs && side >= 4 * other) return NulBytes::kUtf16;
  return NulBytes::kStray;
}
