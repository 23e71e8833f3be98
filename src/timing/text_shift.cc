#include "timing/text_shift.h"

#include <cstdint>

#include "textio/text_bytes.h"

namespace {

// Whether a character counts for a singer: letters (of every script) and
// digits. Punctuation, symbols, spaces and the spacing accents are left
// out; the combining accents of a decomposed text stay, as precomposed ones
// do.
bool IsSung(char32_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;  // ª µ º
  if (c == 0xD7 || c == 0xF7) return false;                   // × ÷
  if (c >= 0x2B0 && c < 0x300) return false;                  // spacing modifiers
  if (c >= 0x2000 && c < 0x2C00) return false;  // punctuation, currency, symbols
  if (c >= 0x3000 && c < 0x3040) return false;  // CJK punctuation
  if (c >= 0xFE30 && c < 0xFE70) return false;  // compatibility forms
  if (c >= 0xFF00 && c < 0xFF10) return false;  // fullwidth punctuation
  if (c >= 0xFFF0 && c < 0x10000) return false;  // specials
  if (c >= 0x1F000 && c < 0x1FB00) return false;  // emoji and pictographs
  return true;
}

// Lower case for the scripts a song is written in: Latin, Greek, Cyrillic.
char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c == 0x178) return 0xFF;  // Ÿ
  // Latin Extended-A pairs its capitals with the small letter after them;
  // the dotted and dotless i (0x130, 0x131) are no such pair.
  if ((c >= 0x100 && c < 0x130) || (c >= 0x132 && c < 0x138) ||
      (c >= 0x14A && c < 0x178)) {
    return c % 2 == 0 ? c + 1 : c;
  }
  if ((c >= 0x139 && c < 0x149) || (c >= 0x179 && c < 0x17F)) {
    return c % 2 == 1 ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // final sigma
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x400 && c < 0x410) return c + 0x50;
  if (c >= 0x410 && c < 0x430) return c + 0x20;
  return c;
}

char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t length) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  if (length == 1) return first;
  char32_t c = first & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// How well the texts agree from a pairing on: among the next few entries
// that have a text, how many match their syllable and how many do not.
// Reaching the end of either side is no disagreement.
struct Agreement {
  int matches = 0;
  int mismatches = 0;

  int Balance() const { return matches - mismatches; }
};

constexpr int kComparedAhead = 6;
// Entries without a text are passed over, but only so far: a long run of
// them says nothing about the shift.
constexpr std::size_t kLookedAhead = 24;

Agreement AgreementFrom(std::span<const std::string> timing,
                        std::span<const std::string> syllables, std::size_t i,
                        std::size_t j) {
  Agreement a;
  for (std::size_t step = 0; step < kLookedAhead && a.matches + a.mismatches < kComparedAhead;
       ++step, ++i, ++j) {
    if (i >= timing.size() || j >= syllables.size()) break;
    if (timing[i].empty()) continue;
    if (timing[i] == syllables[j]) {
      ++a.matches;
    } else {
      ++a.mismatches;
    }
  }
  return a;
}

std::string Joined(std::span<const std::string> texts, std::size_t from, std::size_t count) {
  std::string joined;
  for (std::size_t k = from; k < from + count && k < texts.size(); ++k) joined += texts[k];
  return joined;
}

// One reading of a difference at (i, j): what it is, where the comparison
// goes on, and how well the texts agree there.
struct Reading {
  TextDifference difference;
  std::size_t nextTiming = 0;
  std::size_t nextSyllable = 0;
  Agreement after;
};

// A shift is believed only when what follows agrees clearly, and better
// than it does without the shift.
bool Convincing(const Agreement& a) {
  return a.matches > 0 && a.matches >= 2 * a.mismatches + (a.mismatches > 0 ? 2 : 0);
}

// The readings of a difference at (i, j) with the timing `shift` entries
// ahead of or behind the syllables, the ones that join texts first.
void AddShiftReadings(std::span<const std::string> timing,
                      std::span<const std::string> syllables, std::size_t i,
                      std::size_t j, std::size_t shift, std::vector<Reading>& readings) {
  using Kind = TextDifferenceKind;
  // Syllable j timed by the entries i .. i + shift together.
  Reading merged{{Kind::kExtraEntries, i, j, shift}, i + shift + 1, j + 1,
                 AgreementFrom(timing, syllables, i + shift + 1, j + 1)};
  if (i + shift < timing.size() && Joined(timing, i, shift + 1) == syllables[j]) {
    merged.difference.kind = Kind::kMissingMark;
    ++merged.after.matches;
  }
  // Entry i timing the syllables j .. j + shift together.
  Reading split{{Kind::kMissingEntries, i, j, shift}, i + 1, j + shift + 1,
                AgreementFrom(timing, syllables, i + 1, j + shift + 1)};
  if (j + shift < syllables.size() && Joined(syllables, j, shift + 1) == timing[i]) {
    split.difference.kind = Kind::kExtraMark;
    ++split.after.matches;
  }
  readings.push_back(merged);
  readings.push_back(split);
  // Entries i .. i + shift - 1 timing nothing; syllables j .. j + shift - 1
  // without an entry.
  readings.push_back({{Kind::kExtraEntries, i, j, shift}, i + shift, j,
                      AgreementFrom(timing, syllables, i + shift, j)});
  readings.push_back({{Kind::kMissingEntries, i, j, shift}, i, j + shift,
                      AgreementFrom(timing, syllables, i, j + shift)});
}

// What the difference at (i, j) is: a typo unless a shift makes the texts
// after it agree clearly better.
Reading ReadDifference(std::span<const std::string> timing,
                       std::span<const std::string> syllables, std::size_t i,
                       std::size_t j) {
  Reading best{{TextDifferenceKind::kTypo, i, j, 1}, i + 1, j + 1,
               AgreementFrom(timing, syllables, i + 1, j + 1)};
  if (best.after.mismatches == 0 && best.after.matches > 0) return best;
  std::vector<Reading> readings;
  for (std::size_t shift = 1; shift <= kMaxTextShift; ++shift) {
    AddShiftReadings(timing, syllables, i, j, shift, readings);
  }
  const int typoBalance = best.after.Balance();
  for (const Reading& r : readings) {
    if (Convincing(r.after) && r.after.Balance() > typoBalance &&
        (best.difference.kind == TextDifferenceKind::kTypo ||
         r.after.Balance() > best.after.Balance())) {
      best = r;
    }
  }
  return best;
}

}  // namespace

std::string SungForm(std::string_view utf8) {
  std::string sung;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = Utf8CharLength(utf8, at);
    if (length == 0) {
      ++at;
      continue;
    }
    const char32_t c = DecodeUtf8(utf8, at, length);
    at += length;
    if (IsSung(c)) AppendUtf8(Lower(c), sung);
  }
  return sung;
}

std::vector<TextDifference> FindTextDifferences(std::span<const std::string> timing,
                                                std::span<const std::string> syllables) {
  std::vector<TextDifference> differences;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < timing.size() && j < syllables.size()) {
    if (timing[i].empty() || timing[i] == syllables[j]) {
      ++i;
      ++j;
      continue;
    }
    const Reading reading = ReadDifference(timing, syllables, i, j);
    differences.push_back(reading.difference);
    i = reading.nextTiming;
    j = reading.nextSyllable;
  }
  return differences;
}
