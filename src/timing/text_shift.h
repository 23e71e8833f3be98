#ifndef VORNA_TIMING_TEXT_SHIFT_H_
#define VORNA_TIMING_TEXT_SHIFT_H_

// Where the texts a timing carries (a label's text, the text after a frame
// list line's two numbers) part from the syllables they time. The k-th
// entry of the timing times the k-th syllable, so one '&' missing or too
// many, or one entry missing or too many, moves every later syllable onto
// its neighbour's entry: what a person needs is the place where that
// begins, not the list of every text that no longer matches.
//
// Pure: texts in, differences out.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text as a singer reads it, for comparing: its letters and digits only
// (blanks, punctuation and symbols dropped), in lower case, accents kept
// ("Tin," and "tin" are one text, "é" and "e" are not). UTF-8 in and out;
// bytes that are no UTF-8 are dropped.
std::string SungForm(std::string_view utf8);

enum class TextDifferenceKind {
  // Entry `timing` has another text than syllable `syllable`; no shift.
  kTypo,
  // Syllable `syllable` is the entries timing .. timing + count joined: it
  // lacks `count` '&', and the later syllables take the entry after theirs.
  kMissingMark,
  // Entry `timing` is the syllables syllable .. syllable + count joined:
  // `count` '&' too many, and the later syllables take the entry before
  // theirs.
  kExtraMark,
  // The `count` entries from `timing` time no syllable: syllable
  // `syllable` and the later ones take an entry `count` further on.
  kExtraEntries,
  // The `count` syllables from `syllable` have no entry of their own:
  // entry `timing` times syllable + count, and so on.
  kMissingEntries,
};

struct TextDifference {
  TextDifferenceKind kind = TextDifferenceKind::kTypo;
  std::size_t timing = 0;    // index in the timing's texts
  std::size_t syllable = 0;  // index in the syllables
  std::size_t count = 1;     // entries or marks missing or too many

  bool operator==(const TextDifference&) const = default;
};

inline bool IsShift(const TextDifference& d) { return d.kind != TextDifferenceKind::kTypo; }

// Every difference between the timing's texts and the syllables, in their
// order. Both are sung forms (SungForm); an empty timing text is an entry
// without a text, which times any syllable. Entries beyond the last
// syllable, and syllables beyond the last entry, are not compared. A shift
// is taken where the texts after it agree again; a difference after which
// they agree as they stand is a typo. Shifts of up to kMaxTextShift are
// found; a longer one shows as typos.
constexpr std::size_t kMaxTextShift = 3;
std::vector<TextDifference> FindTextDifferences(std::span<const std::string> timing,
                                                std::span<const std::string> syllables);

#endif  // VORNA_TIMING_TEXT_SHIFT_H_
