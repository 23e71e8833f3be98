// The document frame's refusal to copy the output into itself: an intro
// file or a template that is the output (its temporary file, or the file at
// its path) is the handled stop, named on the console, with nothing copied.

#include "sami/document_frame.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/scoped_console.h"
#include "support/work_folder.h"
#include "textio/file_commit.h"
#include "textio/io_state.h"
#include "stops/handled_stop.h"
#include "textio/text_write.h"

namespace {

class DocumentFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(savedFolder_, sizeof savedFolder_), nullptr);
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    folder_.MakeStandardFolders();
  }
  void TearDown() override { EXPECT_EQ(chdir(savedFolder_), 0); }

  // Links path to the temporary file of the output being written (it may
  // have no name of its own).
  static bool LinkToTemporary(const TextFile& out, const char* path) {
    const std::string open = "/proc/self/fd/" + std::to_string(out.native().handle);
    return linkat(AT_FDCWD, open.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0;
  }

  WorkFolder folder_;
  ScopedConsole console_{"enter\r\n"};
  char savedFolder_[4096];
};

TEST_F(DocumentFrameTest, InputThatIsTheOutputIsRefused) {
  struct Case {
    const char* input;
    bool toTemporary;  // linked to the temporary file, else to sortie/k.smi
    std::function<void(TextFile&)> copy;
  } cases[] = {
      {"entree/k.int", true, [](TextFile& out) { InsertIntro(out, BoundedString<255>("k")); }},
      {"entree/k.int", false, [](TextFile& out) { InsertIntro(out, BoundedString<255>("k")); }},
      {"standard.smi", true, [](TextFile& out) { CopyTemplate(out); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + (c.toTemporary ? " to the temporary file" : ""));
    console_.Rebind("enter\r\n");
    unlink(c.input);
    folder_.Write("sortie/k.smi", "<SAMI>previous</SAMI>\r\n");
    TextFile out;
    AssignPath(out, "sortie/k.smi");
    OpenReplacement(out);
    ASSERT_EQ(TakeIoError(), 0u);
    WriteText(out, "written so far");
    if (c.toTemporary) {
      ASSERT_TRUE(LinkToTemporary(out, c.input));
    } else {
      ASSERT_EQ(link("sortie/k.smi", c.input), 0);
    }
    int exitCode = -1;
    try {
      c.copy(out);
    } catch (const HandledProgramStop& stop) {
      exitCode = stop.exitCode;
      EXPECT_EQ(stop.handledKind, StopKind::kOutputIsInput);
      EXPECT_EQ(stop.context.file.view(), "sortie/k.smi");
      EXPECT_EQ(stop.detail.other.view(), c.input);
    }
    EXPECT_EQ(exitCode, 1);
    CloseFile(out);
    TakeIoError();
    EXPECT_EQ(folder_.Read("sortie/k.smi"), "<SAMI>previous</SAMI>\r\n");
    unlink(c.input);
  }
}

}  // namespace
