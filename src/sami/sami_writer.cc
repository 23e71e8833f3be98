#include "sami/sami_writer.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sami/document_frame.h"
#include "textio/checked_write.h"
#include "textio/text_bytes.h"

namespace {


// A block is laid out straight in the output's buffer when it has room
// for the most the block can take, else gathered here and written in few
// writes: either way the text layer's call overhead stays off the rows' runs.
struct Stage {
  Stage(TextFile& file, std::size_t most) : output(file) {
    if (char* room = WriteRoom(file, most)) {
      bytes = room;
      capacity = most;
      direct = true;
    }
  }

  void Put(std::string_view text) {
    if (text.size() > capacity - fill) {
      Pass();
      if (text.size() > capacity) {
        WriteText(output, text);
        return;
      }
    }
    std::memcpy(bytes + fill, text.data(), text.size());
    fill += text.size();
  }
  void PutNumber(std::int32_t value) {
    if (capacity - fill < 16) Pass();
    fill = static_cast<std::size_t>(
        std::to_chars(bytes + fill, bytes + capacity, value).ptr - bytes);
  }
  // The bytes laid out so far to the output; the stage is local from then on.
  void Pass() {
    if (direct) {
      ClaimWritten(output, fill);
      direct = false;
      bytes = local;
      capacity = sizeof local;
    } else {
      WriteText(output, std::string_view(bytes, fill));
    }
    fill = 0;
  }

  TextFile& output;
  char* bytes = local;
  std::size_t capacity = sizeof local;
  std::size_t fill = 0;
  bool direct = false;
  char local[2048];  // left uninitialised: only the filled bytes are read
};

// The fixed pieces of a run are copied with sizes known here, a few moves
// each instead of a call.
template <std::size_t N>
inline char* CopyConstant(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

// The most bytes a row takes: its text, and for each run a tag of at most
// kTagRoom; with the line end.
constexpr std::size_t kTagRoom = 32;
std::size_t MostBytes(const RunRow* row) {
  return row == nullptr ? 8 : row->text.size() + kTagRoom * (row->runs.size() + 1);
}

std::size_t MostBytes(const Screen& screen) {
  return 64 + MostBytes(screen.upper) + MostBytes(screen.lower);
}

void PutRow(Stage& stage, const RunRow* row) {
  if (row == nullptr) {
    stage.Put("\\n \r\n");
    return;
  }
  // The longest tag, "</font><font color=#", a value, ">", fits kTagRoom.
  for (std::size_t r = 0; r < row->runs.size(); ++r) {
    const std::string_view text = row->RunText(r);
    if (stage.capacity - stage.fill < kTagRoom + text.size()) stage.Pass();
    char* out = stage.bytes + stage.fill;
    out = r == 0 ? CopyConstant(out, "<font color=#")
                 : CopyConstant(out, "</font><font color=#");
    const ColourValue& value = row->runs[r].colour;
    // The value's whole capacity is copied, a fixed size instead of a call;
    // the bytes past its size are overwritten or left unstaged.
    std::memcpy(out, value.view().data(), ColourValue::kCapacity);
    out += value.size();
    *out++ = '>';
    stage.fill = static_cast<std::size_t>(out - stage.bytes);
    stage.Put(text);
  }
  stage.Put("</font>\r\n");
}

}  // namespace

void SamiWriter::Start(const ColourTable&) {
  OpenAppend(output_);
  CheckIo();
}

void SamiWriter::ShowScreen(const Screen& screen) {
  Stage stage(output_, MostBytes(screen));
  stage.Put("<SYNC Start=");
  stage.PutNumber(screen.time);
  stage.Put("MS><P Class=KRCC>");
  PutRow(stage, screen.upper);
  if (screen.kind != ScreenKind::kClear) {
    stage.Put("<br>");
    PutRow(stage, screen.lower);
  }
  const bool upperAlone =
      screen.kind == ScreenKind::kSyllable && screen.lower == nullptr;
  if (!upperAlone) stage.Put(kLineEndBytes);
  stage.Pass();
  CheckIo();
}

void SamiWriter::ReachIntroPoint() { InsertIntro(output_, baseName_); }

void SamiWriter::Finish() { CloseDocument(output_); }
