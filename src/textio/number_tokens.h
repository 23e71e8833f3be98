#ifndef VORNA_TEXTIO_NUMBER_TOKENS_H_
#define VORNA_TEXTIO_NUMBER_TOKENS_H_

// Number tokens: runs of bytes above 0x20 read across line ends, and the
// whole numbers they hold.

#include <cstddef>
#include <cstdint>

#include "textio/bounded_string.h"
#include "textio/limits.h"
#include "textio/text_file.h"

// Skips bytes of 0x20 or less (not 0x1A), then takes the run of bytes above
// 0x20 that follows, at most maxBytes of it (the rest stays for the next
// read). Returns false, with an empty token, at the end of the data, at a
// 0x1A or while an error is pending. REQUIRES: maxBytes <= kRateTokenBytes.
bool ReadNumberToken(TextFile& file, std::size_t maxBytes,
                     BoundedString<kRateTokenBytes>& token);

// One number token (at most 32 bytes); error 106 and 0 for an invalid one;
// 0 without an error at the end of the data.
std::int32_t ReadInt32(TextFile& file);

#endif  // VORNA_TEXTIO_NUMBER_TOKENS_H_
