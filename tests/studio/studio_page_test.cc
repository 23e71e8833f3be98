/*
 * Checks the pieces that turn a song into the studio page, from the bottom up: Base64, then the
 * binary song image, then the song's JSON, then the page itself. SampleImage supplies the image
 * that the round-trip and refusal tests share, so a field added to SongImage needs a value there
 * and a comparison in the round trip. The JSON test pins the exact text, key order included. The
 * page test builds its expected value from Base64 and StudioSongJson, so it relies on the tests
 * before it for those two.
 */
#include "studio/studio_page.h"

#include <gtest/gtest.h>

#include <string>

#include "studio/song_image.h"

namespace {

// Lengths 0 to 4 cover no padding, "==" and "=". The bytes FF FE 00 split into the six-bit values
// 63, 63, 56 and 0, which give "//4A"; that case and the closing '+' of the last one pin the two
// signs of the standard alphabet.
TEST(Base64Test, EncodesEveryTailLength) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {std::string("\xff\xfe\x00", 3), "//4A"},
      {"</script>", "PC9zY3JpcHQ+"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64(c.bytes), c.text) << c.bytes;
}

SongImage SampleImage() {
  SongImage image;
  image.leadIn = -300;
  image.pauseThreshold = 400;
  image.clearAfter = 1500;
  image.utf8 = false;
  image.colours = {{"c1", "FFFFFF", "FFFF00", "00C0FF"}, {"", "", "", ""}};
  // The texts hold a lone E8 byte, which is not valid UTF-8, an empty string and a NUL. The third
  // needs its explicit length 3, as a plain literal would end at the NUL.
  image.lines = {{"&Fr\xe8&re", 7, 2, true}, {"", 0, 0, false},
                 {std::string("a\0b", 3), -3, 0, false}};
  image.intro = "<SYNC Start=0><P>x";
  return image;
}

TEST(SongImageTest, ReadsBackWhatItWrote) {
  for (SongImage image : {SongImage{}, SampleImage()}) {
    SongImage read;
    ASSERT_TRUE(ReadSongImage(WriteSongImage(image), read));
    EXPECT_EQ(read.leadIn, image.leadIn);
    EXPECT_EQ(read.pauseThreshold, image.pauseThreshold);
    EXPECT_EQ(read.clearAfter, image.clearAfter);
    EXPECT_EQ(read.utf8, image.utf8);
    // The sizes are asserted, not just expected, because the loop below indexes both vectors.
    ASSERT_EQ(read.colours.size(), image.colours.size());
    for (std::size_t i = 0; i < image.colours.size(); ++i) {
      EXPECT_EQ(read.colours[i].name, image.colours[i].name);
      EXPECT_EQ(read.colours[i].sung, image.colours[i].sung);
    }
    ASSERT_EQ(read.lines.size(), image.lines.size());
    for (std::size_t i = 0; i < image.lines.size(); ++i) {
      EXPECT_EQ(read.lines[i].text, image.lines[i].text);
      EXPECT_EQ(read.lines[i].charCount, image.lines[i].charCount);
      EXPECT_EQ(read.lines[i].markCount, image.lines[i].markCount);
      EXPECT_EQ(read.lines[i].introBefore, image.lines[i].introBefore);
    }
    EXPECT_EQ(read.intro, image.intro);
  }
}

// The page's core reads whatever bytes it is given: every cut of a good
// image, and one with a byte more, is refused, and so are counts that the
// bytes cannot hold.
TEST(SongImageTest, RefusesEveryCutAndEveryOverlongCount) {
  const std::string bytes = WriteSongImage(SampleImage());
  SongImage read;
  // Starts at 0, so empty input is refused too, and stops one byte short of the whole image, which
  // is valid.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(ReadSongImage(bytes.substr(0, length), read)) << length;
  }
  EXPECT_FALSE(ReadSongImage(bytes + "x", read));
  std::string flag = WriteSongImage(SongImage{});
  // The length stays right here, so the refusal can come from the value 2 alone.
  flag[12] = '\2';  // the clear-after flag
  EXPECT_FALSE(ReadSongImage(flag, read));
  std::string huge = WriteSongImage(SongImage{});
  // An empty image ends with the colour count, the line count and one more byte, hence the offsets
  // 9 and 5 from the end. Counts are stored low byte first: these bytes read 2147483647, and the
  // line count below reads 1.
  huge.replace(huge.size() - 9, 4, "\xff\xff\xff\x7f");  // the colour count
  EXPECT_FALSE(ReadSongImage(huge, read));
  huge = WriteSongImage(SongImage{});
  huge.replace(huge.size() - 5, 4, "\x01\x00\x00\x00");  // a line the bytes do not hold
  EXPECT_FALSE(ReadSongImage(huge, read));
}

TEST(StudioPageTest, SongJsonEscapesTextAndKeepsItUtf8) {
  StudioSong song;
  song.name = "d\"e\\mo";
  song.rate = 29.97;
  song.leadIn = 500;
  song.pauseThreshold = 400;
  song.lines = {{0, 2}};
  song.syllables = {{"Fr\xc3\xa8", 0, true}, {"</script>\t\x01", 0}};
  song.entries = {{1, 400}, {401, 800}};
  song.neededEntries = 2;
  song.image = "VKS1";
  EXPECT_EQ(StudioSongJson(song),
            "{\"name\":\"d\\\"e\\\\mo\",\"rate\":29.97,\"leadIn\":500,\"pause\":400,"
            "\"needed\":2,\"lines\":[{\"first\":0,\"count\":2}],"
            "\"syllables\":[{\"text\":\"Fr\xc3\xa8\",\"line\":0,\"sp\":1},"
            "{\"text\":\"</script>\\u0009\\u0001\",\"line\":0}],"
            "\"entries\":[[1,400],[401,800]],\"core\":\"VktTMQ==\"}");
}

// The song and the core reach the page in base64 only: no byte of the
// caption text stands in the page as it is.
TEST(StudioPageTest, PageHoldsSongAndCoreInBase64) {
  StudioSong song;
  song.name = "x";
  song.syllables = {{"<script>alert(1)</script>", 0}};
  song.lines = {{0, 1}};
  // The two core bytes 01 02 give the six-bit values 0, 16 and 8 and one pad sign: "AQI=".
  const std::string page = StudioPage(song, "<a>@@SONG@@</a><b>@@CORE@@</b>", "\x01\x02");
  EXPECT_EQ(page, "<a>" + Base64(StudioSongJson(song)) + "</a><b>AQI=</b>");
  EXPECT_EQ(page.find("script"), std::string::npos);
}

// StudioPage fills the SONG and CORE marks, so the template must still have them; the SCRIPT and
// STYLE marks must be gone by the time it is handed out.
TEST(StudioPageTest, BuiltInTemplateHasItsMarks) {
  const std::string_view page = StudioPageTemplate();
  EXPECT_NE(page.find("@@SONG@@"), std::string_view::npos);
  EXPECT_NE(page.find("@@CORE@@"), std::string_view::npos);
  EXPECT_EQ(page.find("@@SCRIPT@@"), std::string_view::npos);
  EXPECT_EQ(page.find("@@STYLE@@"), std::string_view::npos);
}

}  // namespace
