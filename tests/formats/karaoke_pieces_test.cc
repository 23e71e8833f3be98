#include "formats/karaoke_pieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ColourEntry Entry(std::string_view name, std::string_view unsung, std::string_view singing,
                  std::string_view sung, ColourEntry* next) {
  ColourEntry entry;
  entry.name = name;
  entry.unsung = unsung;
  entry.singing = singing;
  entry.sung = sung;
  entry.next = next;
  return entry;
}

// A piece as text: "text[unsung/singing/sung]", its styles in front.
std::string Shown(const std::vector<KaraokePiece>& pieces) {
  std::string out;
  for (const KaraokePiece& piece : pieces) {
    for (auto [style, on] : piece.styles) {
      out += "<" + std::string(on ? "" : "/") + "ibus"[static_cast<int>(style)] + ">";
    }
    out += piece.text + "[" + piece.unsung + "/" + piece.singing + "/" + piece.sung + "]";
  }
  return out;
}

class KaraokePiecesTest : public ::testing::Test {
 protected:
  LinePieces Cut(std::string_view line, std::int16_t marks) {
    return CutLinePieces(line, marks, "\xC2\xA7", table_, current_, TextEncoding::kUtf8,
                         notices_);
  }

  ColourEntry odd_ = Entry("x&y", "101010", "202020", "303030", nullptr);
  ColourEntry c2_ = Entry("c2", "C0C0C0", "FF4040", "FF8000", &odd_);
  ColourEntry c1_ = Entry("c1", "FFFFFF", "FFFF00", "00C0FF", &c2_);
  ColourTable table_ = &c1_;
  ColourEntry current_ = c1_;
  MarkupNotices notices_;
};

TEST_F(KaraokePiecesTest, LeadSyllablesSwitchesAndStyles) {
  const LinePieces pieces =
      Cut("Oh &Fr\xC3\xA8&re \xC2\xA7" "c2\xC2\xA7<i>Ja</i>c&&ques <x>\xC2\xA7x&y\xC2\xA7!\xC2\xA7", 5);
  EXPECT_EQ(Shown(pieces.lead), "Oh [FFFFFF/00C0FF/00C0FF]");
  ASSERT_EQ(pieces.syllables.size(), 5u);
  EXPECT_EQ(Shown(pieces.syllables[0]), "Fr\xC3\xA8[FFFFFF/FFFF00/00C0FF]");
  // A switch inside a syllable cuts it; a style after text too.
  EXPECT_EQ(Shown(pieces.syllables[1]),
            "re [FFFFFF/FFFF00/00C0FF]<i>Ja[C0C0C0/FF4040/FF8000]</i>c[C0C0C0/FF4040/FF8000]");
  EXPECT_EQ(Shown(pieces.syllables[2]), "");
  // The other tag is left out and noted; a marker that closes no switch is
  // text; the mark in a switch's name opens no syllable that shows.
  EXPECT_EQ(Shown(pieces.syllables[3]),
            "ques [C0C0C0/FF4040/FF8000]!\xC2\xA7[101010/202020/303030]");
  EXPECT_EQ(Shown(pieces.syllables[4]), "");
  EXPECT_EQ(notices_.firstOtherTag, "<x>");
}

TEST_F(KaraokePiecesTest, APersistentSwitchHoldsForTheLinesAfter) {
  Cut("&a\xC2\xA7+c2\xC2\xA7&b", 2);
  EXPECT_EQ(std::string(current_.name.view()), "c2");
  const LinePieces pieces = Cut("&next", 1);
  EXPECT_EQ(Shown(pieces.syllables[0]), "next[C0C0C0/FF4040/FF8000]");
  EXPECT_EQ(Shown(Cut("no marks", 0).lead), "no marks[C0C0C0/FF8000/FF8000]");
}

}  // namespace
