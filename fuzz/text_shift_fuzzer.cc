// FindTextDifferences on two lists of texts from the input: its first line
// the timing's texts, the rest the syllables', split at blanks ("_" is an
// entry without a text); and SungForm on the whole input.
//
// What must always hold:
//  - the differences come in the order of the texts, each past the one
//    before it, with indices inside both lists and a count of 1 to
//    kMaxTextShift (1 for a typo);
//  - a list compared with itself has no difference;
//  - SungForm gives UTF-8, and the sung form of a sung form is itself;
//  - no crash and no read outside the input (ASan, UBSan).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "textio/text_bytes.h"
#include "timing/text_shift.h"

namespace {

std::vector<std::string> SungWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsTokenSeparator(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsTokenSeparator(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    if (end > at) {
      const std::string_view word = text.substr(at, end - at);
      words.push_back(word == "_" ? std::string() : SungForm(word));
    }
    at = end;
  }
  return words;
}

void CheckDifferences(const std::vector<TextDifference>& found, std::size_t timing,
                      std::size_t syllables, std::string_view bytes) {
  std::size_t nextTiming = 0;
  std::size_t nextSyllable = 0;
  for (const TextDifference& d : found) {
    if (d.timing < nextTiming || d.syllable < nextSyllable || d.timing >= timing ||
        d.syllable >= syllables) {
      FuzzFailure("a difference out of order or outside the texts", bytes);
    }
    if (d.count < 1 || d.count > kMaxTextShift ||
        (d.kind == TextDifferenceKind::kTypo && d.count != 1)) {
      FuzzFailure("a difference with a bad count", bytes);
    }
    nextTiming = d.timing + 1;
    nextSyllable = d.syllable + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = bytes.find('\n');
  const std::string_view first = bytes.substr(0, lineEnd);
  const std::string_view rest =
      lineEnd == std::string_view::npos ? std::string_view() : bytes.substr(lineEnd + 1);
  const std::vector<std::string> timing = SungWords(first);
  const std::vector<std::string> syllables = SungWords(rest);
  CheckDifferences(FindTextDifferences(timing, syllables), timing.size(), syllables.size(),
                   bytes);
  if (!FindTextDifferences(syllables, syllables).empty()) {
    FuzzFailure("texts differ from themselves", bytes);
  }
  const std::string sung = SungForm(bytes);
  if (FirstInvalidUtf8(sung) != std::string_view::npos) {
    FuzzFailure("a sung form that is no UTF-8", bytes);
  }
  if (SungForm(sung) != sung) FuzzFailure("a sung form that changes again", bytes);
  return 0;
}
