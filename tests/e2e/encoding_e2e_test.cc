// Line ends, marks and encodings of the files the program reads, through the
// built program: one song in its Latin-1, UTF-8 and marked UTF-8 forms, a
// UTF-8 text with a stray byte, and UTF-16 files.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/work_folder.h"

namespace {

// The exit code of the handled stops (missing frame list, unknown colour).
constexpr int kHandledStopExit = 1;

constexpr std::string_view kMark = "\xEF\xBB\xBF";

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  for (char c : latin1) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | b >> 6);
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

std::string WithCrLf(std::string_view lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The song, in Latin-1 with LF line ends: "\xE7" (c cedilla) right before an
// opening marker, right after a closing one and in a colour name, and
// "\xA7" the colour marker.
struct Song {
  std::string caption =
      "25\n<intro>\n&Le &gar&\xE7on \xA7+fa\xE7" "ade\xA7&chan&te\n"
      "&\xE7" "a \xA7" "c1\xA7&va, &gar&\xE7\xA7" "c1\xA7&on !\n";
  std::string frames = "10 20\n21 30\n31 40\n41 50\n51 60\n"
                       "70 80\n81 90\n91 100\n101 110\n111 120\n";
  std::string colours =
      "500\n400\nc1\nFFFFFF\nFFFF00\n00C0FF\n"
      "fa\xE7" "ade\nABCDEF\n123456\n654321\nEnd\n";
  std::string intro = "<SYNC Start=0><P Class=KRCC>Gar\xE7on\n";
  std::string head = "<SAMI>\n<HEAD>\n<TITLE>Gar\xE7on</TITLE>\n</HEAD>\n<BODY>\n";
};

struct Form {
  const char* name;
  std::string (*file)(std::string_view latin1);
};

const Form kForms[] = {
    {"Latin-1, CR LF", [](std::string_view s) { return WithCrLf(s); }},
    {"UTF-8, LF", [](std::string_view s) { return Latin1ToUtf8(s); }},
    {"UTF-8 with the mark, CR LF",
     [](std::string_view s) { return std::string(kMark) + WithCrLf(Latin1ToUtf8(s)); }},
};

struct SongRun {
  ProgramRun run;
  std::string output;
};

SongRun RunSong(const Song& song, const Form& form) {
  WorkFolder folder;
  WriteSongFolder(folder,
                  {form.file(song.caption), form.file(song.frames),
                   form.file(song.colours), form.file(song.intro).c_str()},
                  form.file(song.head));
  SongRun result{RunProgramIn(folder, "k\r\n\r\n"), ""};
  result.output = folder.Read("sortie/k.smi");
  return result;
}

// The three forms give one output once decoded, and one transcript.
TEST(EncodingTest, ThreeFormsOfOneSong) {
  const Song song;
  SongRun latin1 = RunSong(song, kForms[0]);
  SongRun utf8 = RunSong(song, kForms[1]);
  SongRun marked = RunSong(song, kForms[2]);
  for (const SongRun* r : {&latin1, &utf8, &marked}) {
    EXPECT_EQ(r->run.exitCode, 0) << r->run.console;
  }
  EXPECT_EQ(Latin1ToUtf8(latin1.output), utf8.output);
  EXPECT_EQ(marked.output, std::string(kMark) + utf8.output);
  EXPECT_EQ(utf8.run.console, latin1.run.console);
  EXPECT_EQ(marked.run.console, latin1.run.console);
  EXPECT_EQ(latin1.run.console.find("Attention"), std::string::npos);

  // No byte of a marker in the UTF-8 output; the switch to the colour whose
  // name holds the cedilla works next to the cedillas of the text.
  EXPECT_EQ(utf8.output.find("\xC2\xA7"), std::string::npos);
  for (const char* piece : {
           "<font color=#FFFFFF>Le gar\xC3\xA7on </font><font color=#ABCDEF>chante</font>",
           "<SYNC Start=0><P Class=KRCC>Gar\xC3\xA7on\r\n",
           "<font color=#ABCDEF>\xC3\xA7" "a </font><font color=#FFFFFF>va, gar\xC3\xA7"
           "</font><font color=#FFFFFF>on !</font>"}) {
    EXPECT_NE(utf8.output.find(piece), std::string::npos) << piece << "\n" << utf8.output;
  }
}

// A UTF-8 text with one stray Latin-1 byte is read by the single-byte rule:
// A7 alone is the marker, so "\xC2\xA7" "c2\xC2\xA7" switches to the colour
// "c2\xC2" and leaves the C2 before it as text. The notice names the line.
TEST(EncodingTest, StrayByteKeepsTheSingleByteRule) {
  WorkFolder folder;
  WriteSongFolder(folder,
                  {"25\n&a\xC2\xA7" "c2\xC2\xA7&b\n&\xE9t\xC3\xA9\n", "10 20\n30 40\n50 60\n",
                   "500\n400\nc1\nFFFFFF\nFFFF00\n00C0FF\nc2\xC2\nABCDEF\n123456\n654321\nEnd\n"},
                  "<SAMI>\n<BODY>\n");
  ProgramRun run = RunProgramIn(folder, "k\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_NE(run.console.find("--- generation du fichier \"smi\" ---\r\n\r\n"
                             " ** Attention : la ligne 3 du fichier \".txt\" n'est pas en"
                             " UTF-8 : seul l'octet A7 marque les couleurs\r\n& =    2 : "),
            std::string::npos)
      << run.console;
  EXPECT_NE(folder.Read("sortie/k.smi")
                .find("<font color=#FFFFFF>a\xC2</font><font color=#ABCDEF>b</font>"),
            std::string::npos);
}

std::string Utf16Le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string Utf16Be(std::string_view ascii) {
  std::string out = "\xFE\xFF";
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

// A UTF-16 file is the handled stop, before anything is written for it.
TEST(EncodingTest, Utf16FileStops) {
  const std::string caption = "25\r\n<intro>\r\n&a&b\r\n";
  const std::string frames = "10 20\r\n30 40\r\n";
  const std::string colours = "500\r\n400\r\nc1\r\nFFFFFF\r\nFFFF00\r\n00C0FF\r\nEnd\r\n";
  const std::string intro = "<SYNC Start=0><P Class=KRCC>intro\r\n";
  const std::string head = "<SAMI>\r\n<BODY>\r\n";
  const struct {
    const char* file;
    SongSources sources;
    std::string head;
  } cases[] = {
      {"entree/k.txt", {Utf16Le(caption), frames, colours, intro.c_str()}, head},
      {"entree/k.frm", {caption, Utf16Be(frames), colours, intro.c_str()}, head},
      {"color.ini", {caption, frames, Utf16Be(colours), intro.c_str()}, head},
      {"standard.smi", {caption, frames, colours, intro.c_str()}, Utf16Le(head)},
      {"entree/k.int", {caption, frames, colours, nullptr}, head},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WorkFolder folder;
    WriteSongFolder(folder, c.sources, c.head);
    if (c.sources.intro == nullptr) folder.Write("entree/k.int", Utf16Le(intro));
    // sortie/ is left as it was, without and over a previous output.
    ProgramRun run = RunStopIn(folder, "k\r\n\r\n", "sortie/k.smi");
    EXPECT_EQ(run.exitCode, kHandledStopExit);
    const std::string message = std::string(" ** Erreur : le fichier \"") + c.file +
                                "\" est en UTF-16\r\n    enregistrez-le en UTF-8\r\n"
                                "\r\n";  // the Enter waited for
    ASSERT_GE(run.console.size(), message.size());
    EXPECT_EQ(run.console.substr(run.console.size() - message.size()), message) << run.console;
  }
}

}  // namespace
