/*
 * Tests the search for places where timing entries and syllables stop lining up. SungForm first
 * drops punctuation, blanks and emoji from a text and folds its capitals, so that these do not
 * count as differences; FindTextDifferences then compares two lists of such forms and reports
 * typos and shifts. The tests make the lists with Words, or directly when the texts need no
 * folding.
 */
#include "timing/text_shift.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = TextDifferenceKind;

TEST(TextShiftTest, TextsAsASingerReadsThem) {
  struct Case {
    const char* text;
    // Written as UTF-8 bytes. A final sigma folds to the ordinary one, and a combining accent is
    // kept as it is, not merged with its letter.
    const char* sung;
  } cases[] = {
      {"Tin,", "tin"},
      {"  J'ai -- \"faim\" !?", "jaifaim"},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},        // ÉTÉ: été, accents kept
      {"\xC5\x92uf \xC5\xB8", "\xC5\x93uf\xC3\xBF"},       // Œuf Ÿ
      {"\xC2\xAB\xC2\xA0oui\xE2\x80\xA6\xC2\xBB", "oui"},  // « oui… », no-break space
      {"l\xE2\x80\x99" "eau", "leau"},                     // a typographic apostrophe
      {"e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"},        // a combining accent stays
      {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},  // ПРИ
      {"\xCE\xA3\xCE\x91\xCF\x82", "\xCF\x83\xCE\xB1\xCF\x83"},  // ΣΑς
      {"4 ever \xF0\x9F\x8E\xB5", "4ever"},                // an emoji goes
      {"a\xFF" "b", "ab"},                                 // no UTF-8: dropped
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SungForm(c.text), c.sung) << c.text;
}

// Words split at blanks, each as its sung form; "_" is an entry without text.
std::vector<std::string> Words(const char* words) {
  // Splitting at blanks cannot yield an empty word, which is why "_" stands for one.
  std::vector<std::string> out;
  std::istringstream in(words);
  for (std::string word; in >> word;) out.push_back(word == "_" ? "" : SungForm(word));
  return out;
}

TEST(TextShiftTest, FindsWhereTheEntriesShift) {
  struct Case {
    const char* name;
    const char* timing;
    const char* syllables;
    // A difference is its kind, the index in timing and the index in syllables, both from 0, and
    // for a shift how many. After a shift the two indexes part: with "ques" missing, the typo
    // "mex" is entry 4 but syllable 5.
    std::vector<TextDifference> found;
  } cases[] = {
      {"all match", "Fre re Jac ques dor mez vous", "Fre re Jac ques dor mez vous", {}},
      {"punctuation and case only", "fre re jac ques dor mez", "Fre re Jac ques, Dor mez-",
       {}},
      {"entries without text time anything", "_ _ Jac _ _ mez", "Fre re Jac ques dor mez",
       {}},
      {"typos only", "Fre ra Jac ques dar mez vous son", "Fre re Jac ques dor mez vous son",
       {{Kind::kTypo, 1, 1}, {Kind::kTypo, 4, 4}}},
      {"an accent is no typo to pass over", "e te o se", "\xC3\xA9 te o se",
       {{Kind::kTypo, 0, 0}}},
      {"missing label", "Fre re Jac dor mez vous son nez les", "Fre re Jac ques dor mez vous son nez les",
       {{Kind::kMissingEntries, 3, 3, 1}}},
      {"extra label", "Fre re Jac oops ques dor mez vous son nez", "Fre re Jac ques dor mez vous son nez",
       {{Kind::kExtraEntries, 3, 3, 1}}},
      {"missing '&'", "Fre re Jac ques dor mez vous son nez", "Fre re Jacques dor mez vous son nez",
       {{Kind::kMissingMark, 2, 2, 1}}},
      {"extra '&'", "Fre re Jacques dor mez vous son nez", "Fre re Jac ques dor mez vous son nez",
       {{Kind::kExtraMark, 2, 2, 1}}},
      {"two labels missing", "Fre re mez vous son nez les ma", "Fre re Jac ques mez vous son nez les ma",
       {{Kind::kMissingEntries, 2, 2, 2}}},
      {"two shifts that undo each other",
       "Fre re Jac dor mez vous son nez x les ma ti nes",
       "Fre re Jac ques dor mez vous son nez les ma ti nes",
       {{Kind::kMissingEntries, 3, 3, 1}, {Kind::kExtraEntries, 8, 9, 1}}},
      {"a shift with a typo just after", "Fre re Jac dor mex vous son nez les",
       "Fre re Jac ques dor mez vous son nez les",
       {{Kind::kMissingEntries, 3, 3, 1}, {Kind::kTypo, 4, 5}}},
      {"repeated texts: a typo, not a shift", "la la lo la la la", "la la la la la la",
       {{Kind::kTypo, 2, 2}}},
      {"a missing '&' in the last syllable", "Fre re Jac ques", "Fre re Jacques",
       {{Kind::kMissingMark, 2, 2, 1}}},
      {"spare entries after the last syllable", "Fre re Jac x y", "Fre re Jac", {}},
  };
  // A missing '&' shows as two entries that together spell one syllable: "Jac" and "ques" against
  // "Jacques", reported at index 2. An extra '&' is the reverse. Where texts repeat, equal list
  // lengths and a single odd text, "lo", make a typo and not a shift.
  for (const Case& c : cases) {
    const std::vector<std::string> timing = Words(c.timing);
    const std::vector<std::string> syllables = Words(c.syllables);
    EXPECT_EQ(FindTextDifferences(timing, syllables), c.found) << c.name;
  }
}

// A long song with one label missing far in: one shift, found where it
// starts, and no list of every later text.
TEST(TextShiftTest, OneShiftInALongSong) {
  std::vector<std::string> syllables;
  // The numbered texts are all different, so only one alignment fits.
  for (int k = 0; k < 5000; ++k) syllables.push_back("s" + std::to_string(k));
  std::vector<std::string> timing = syllables;
  // From here on timing[k] matches syllables[k + 1], so a plain entry-by-entry comparison would
  // find 1999 differences in place of one.
  timing.erase(timing.begin() + 3000);
  EXPECT_EQ(FindTextDifferences(timing, syllables),
            (std::vector<TextDifference>{{Kind::kMissingEntries, 3000, 3000, 1}}));
}

}  // namespace
